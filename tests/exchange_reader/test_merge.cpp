// The keyed merge of the master-file readers, on a tiny table: new codes
// inserted, stored ones overwritten, bad records told in line order with
// nothing of them stored, the counts.
#include "database/shipped_tables.h"
#include "exchange/lectura.h"
#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

// Teachers: code (3), name (40), state (1).
lectura::Registro teacher(const lectura::Linea &l)
{
    // The first list holds the key and the second the other values, in the same order as the
    // column lists of the table in merge(). A code that isn't a number throws from entero here,
    // before there is a record to store.
    return {{l.entero(1, 3, lectura::Entero::Corto)},
            {lectura::conEnie(l.recortado(4, 40)), l.texto(44, 1)}};
}

QByteArray line(const char *code, const char *name, const char *state)
{
    // Padding the name to 40 bytes puts the state at position 44, where teacher() reads it. The
    // code isn't padded, so it must be given with exactly three bytes.
    return QByteArray(code) + QByteArray(name).leftJustified(40) + QByteArray(state);
}

class KeyedMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        base->createTable(datamodel::maepro());
        // Code 2 is stored beforehand, so a merge of it takes the overwrite path and any other
        // code the insert path.
        base->execute(QStringLiteral("insert into maepro (codigo, nombre, estado) values (2, 'VIEJO', 'I')"));
    }

    void merge(const QList<QByteArray> &lines)
    {
        // Key column first, then the value columns; their order must match the lists that
        // teacher() returns, since values carry no column names.
        const lectura::TablaPorClave table{QStringLiteral("maepro"), {QStringLiteral("codigo")},
                                           {QStringLiteral("nombre"), QStringLiteral("estado")},
                                           {}};
        // The callback gets the line number of a bad record. It must be called with no transaction
        // open, which the depth check holds for each bad record reported.
        lectura::mezclaPorClave(*base, cp1252::joinLines(lines), table, teacher, counts, [this](int n) {
            EXPECT_EQ(base->transactionDepth(), 0);
            bad << n;
        });
    }

    QString name(int code)
    {
        return base->scalar(QStringLiteral("select nombre from maepro where codigo = ?"), {code}).toString();
    }

    TestDir dir;
    std::unique_ptr<db::Database> base;
    lectura::Cuentas counts;
    QList<int> bad;
};

} // namespace

TEST_F(KeyedMerge, InsertsNewCodesAndOverwritesStoredOnes)
{
    // The literal is split after \xA5 because a hex escape takes every hex digit that follows, and
    // the "A" of the name would become part of it.
    merge({line("001", "GOMEZ MARIA", "A"), line("002", "PE\xA5" "A JUAN", "A")});
    EXPECT_EQ(name(1), QStringLiteral("GOMEZ MARIA"));
    EXPECT_EQ(name(2), QStringLiteral("PEÑA JUAN"));
    EXPECT_EQ(base->scalar(QStringLiteral("select estado from maepro where codigo = 2")).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(counts.leidos, 2);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 1);
    EXPECT_TRUE(bad.isEmpty());
}

TEST_F(KeyedMerge, ABadRecordIsToldAndNothingOfItStored)
{
    merge({"001UNO", "0X2DOS", "   TRES", "004CUATRO"});
    EXPECT_EQ(bad, (QList<int>{2, 3}));
    EXPECT_EQ(counts.leidos, 4);
    EXPECT_EQ(counts.errores, 2);
    EXPECT_EQ(counts.altas, 2);
    EXPECT_EQ(name(2), QStringLiteral("VIEJO"));
    EXPECT_EQ(base->scalar(QStringLiteral("select count(*) from maepro")).toInt(), 3);
}

TEST_F(KeyedMerge, AnEmptyFileChangesNothing)
{
    merge({});
    EXPECT_EQ(counts.leidos, 0);
    EXPECT_EQ(name(2), QStringLiteral("VIEJO"));
}

TEST_F(KeyedMerge, ACodeTwiceInTheFileIsInsertedThenOverwritten)
{
    // The second line must find the row that the first one inserted, so the merge can't decide
    // between insert and overwrite from the codes stored before it began. The last line wins.
    merge({line("005", "PRIMERO", "A"), line("005", "SEGUNDO", "I")});
    EXPECT_EQ(name(5), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 1);
}
