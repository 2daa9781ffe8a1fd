// The availability listing on a shared file: its course counts kept in this
// workstation's own tablati, and its listing read by key, with the same rows,
// order and values as a full read of the listing.
#include "flistaint_test.h"
#include "support/wait_limits.h"

#include <QElapsedTimer>

using namespace flistaint_consulta;

namespace {

// The listing as a full read gives it: the 76 columns, no key.
QString listadoCompleto()
{
    QStringList marcas;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        marcas << QStringLiteral("case when %1 = '1' then 'I' else '' end as %2")
                      .arg(disponibilidad::columna(n), disponibilidad::nombreListado(n));
    return QStringLiteral("select nomint, telint, ") + marcas.join(QStringLiteral(", "))
        + QStringLiteral(", emaint, memo from intcur where estado = 'A'");
}

// The courses named by the active prospects with their counts, straight from
// intcur, as the course list shows them.
QList<EntradaCurso> cursosDirectos(db::Database &base)
{
    QStringList partes;
    for (int c = 1; c <= 6; ++c)
        partes << QStringLiteral("select codcur%1 as codcur from intcur where estado = 'A' and codcur%1 <> 0").arg(c);
    db::Snapshot s = base.snapshot(QStringLiteral("select maecur.codcur, descri, count(*) from (")
                                   + partes.join(QStringLiteral(" union all "))
                                   + QStringLiteral(") t, maecur where t.codcur = maecur.codcur"
                                                    " group by maecur.codcur, descri order by count(*) desc, descri"));
    QList<EntradaCurso> entradas;
    for (; !s.eof(); s.moveNext())
        entradas.append({textoEntrada(s.value(2).toInt(), s.value(1).toString(), s.value(0).toInt()), s.value(0).toInt()});
    return entradas;
}

class FlistaintSharedFile : public FlistaintTest
{
protected:
    void addData(db::Database &database) override
    {
        FlistaintTest::addData(database);
        // More prospects, with equal names, equal telephones and equal marks,
        // so every order has ties; some inactive, some without course.
        for (int i = 0; i < 40; ++i) {
            QMap<int, char> marcas;
            for (int n = 1; n <= disponibilidad::kCantidad; ++n)
                if ((i + n) % 3 == 0)
                    marcas.insert(n, (i + n) % 7 == 0 ? 'N' : '1');
            addProspect(database, 100 + i, i % 2 ? "GOMEZ ANA" : "PEREZ LUIS", i % 9 == 0 ? "I" : "A",
                        {i % 4 ? 101 + i % 3 : 0, 0, i % 5 == 0 ? 104 : 0, 0, 0, i % 6 == 0 ? 102 : 0},
                        i % 3 ? "555" : "111", slotValues('0', marcas));
        }
        // Courses named equally often, two of them under one description.
        for (int c : {201, 202, 203})
            database.execute(QStringLiteral("insert into maecur (codcur, descri, estado) values (?, ?, 'A')"),
                             {c, c == 203 ? QStringLiteral("BARBERIA") : QStringLiteral("MAQUILLAJE")});
        for (int i = 0; i < 6; ++i)
            addProspect(database, 200 + i, "ROJAS EVA", "A", {0, 0, 0, 201 + i % 3, 0, 0}, "777",
                        slotValues('0', {{i + 1, '1'}}));
        // What an older version left in the shared file.
        database.execute(QStringLiteral("create table tablati (codcur SHORT INTEGER)"));
        database.execute(QStringLiteral("insert into tablati (codcur) values (777)"));
    }

    // Every value of every row of the grid.
    QList<QVariantList> grid() const
    {
        QList<QVariantList> rows;
        for (int r = 0; r < w->DBGrid1->recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < w->DBGrid1->fieldCount(); ++c)
                row << w->DBGrid1->value(r, c);
            rows << row;
        }
        return rows;
    }

    // Every value of every row of the full read of the listing.
    static QList<QVariantList> full(const Filtro &filtro, const QString &orden)
    {
        db::Snapshot s = Module1::baseDatos->snapshot(listadoCompleto() + filtro.condicion + orden, filtro.valores);
        QList<QVariantList> rows;
        for (; !s.eof(); s.moveNext()) {
            QVariantList row;
            for (int c = 0; c < s.fieldCount(); ++c)
                row << s.value(c);
            rows << row;
        }
        return rows;
    }
};

TEST_F(FlistaintSharedFile, TheListingShowsTheRowsOfAFullReadInEveryOrder)
{
    open();
    const struct
    {
        int curso;   // 0 every course
        Filtro filtro;
    } elecciones[] = {{0, filtroTodos()}, {102, filtroCurso(102)}, {101, filtroCurso(101)}};
    for (const auto &e : elecciones) {
        ASSERT_TRUE(w->Combo1[0]->selectData(e.curso));
        settle();
        ASSERT_EQ(w->filtroAplicado, e.filtro);
        ASSERT_EQ(w->DBGrid1->fieldCount(), 76);
        const QList<QVariantList> inicial = full(e.filtro, ordenInicial());
        ASSERT_GT(inicial.size(), 5);
        EXPECT_EQ(grid(), inicial) << e.curso;
        EXPECT_EQ(w->Label1[0]->text(), total(int(inicial.size())));
        for (int columna : {1, 0, 2, 3, 13, 25, 73}) {
            clickHeader(columna);
            EXPECT_EQ(grid(), full(e.filtro, orden(columna))) << e.curso << " column " << columna;
        }
    }
}

TEST_F(FlistaintSharedFile, TheCourseCountsAreTheProspectsOwn)
{
    open();
    const QList<EntradaCurso> esperadas = cursosDirectos(*Module1::baseDatos);
    ASSERT_EQ(esperadas.size(), 7);
    QStringList textos{res(588)};
    for (const EntradaCurso &e : esperadas)
        textos << e.texto;
    EXPECT_EQ(comboEntries(), textos);

    // The counts by code joined with the courses are the join grouped by
    // code and description, in the same order, ties included.
    auto lee = [](const QString &sql) {
        QStringList filas;
        for (db::Snapshot s = Module1::baseDatos->snapshot(sql); !s.eof(); s.moveNext())
            filas << QStringLiteral("%1|%2|%3").arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString());
        return filas;
    };
    const QStringList agrupadaDespues = lee(QStringLiteral(
        "select maecur.codcur as cur, descri, count(tablati.codcur) as tots from tablati, maecur"
        " where tablati.codcur = maecur.codcur group by maecur.codcur, descri"
        " order by count(tablati.codcur) desc, descri"));
    EXPECT_EQ(lee(consultaCursos()), agrupadaDespues);
    EXPECT_EQ(agrupadaDespues.mid(4, 3), (QStringList{QStringLiteral("203|BARBERIA|2"),
                                                     QStringLiteral("201|MAQUILLAJE|2"),
                                                     QStringLiteral("202|MAQUILLAJE|2")}));
}

TEST_F(FlistaintSharedFile, TheWorkTableIsThisWorkstationsOwn)
{
    std::unique_ptr<db::Database> otra = db::Database::open(base1(), kKey);
    const QVariant version = otra->scalar(QStringLiteral("pragma data_version"));
    // Another workstation is writing while this one opens the listing: the
    // opening takes no write lock on the shared file, so it does not wait.
    otra->begin();
    otra->execute(QStringLiteral("update intcur set memo = 'X' where nrodni = 5"));
    {
        WaitsTold esperas;
        open();
        EXPECT_TRUE(esperas.seen.empty()) << "it waited for the other workstation";
    }
    otra->rollback();
    EXPECT_EQ(comboEntries().size(), cursosDirectos(*Module1::baseDatos).size() + 1);

    // Nothing of the shared file changed; the table an older version left
    // there keeps its row, hidden by this connection's own.
    EXPECT_EQ(otra->scalar(QStringLiteral("pragma data_version")), version);
    EXPECT_EQ(otra->scalar(QStringLiteral("select group_concat(codcur) from tablati")).toString(), QStringLiteral("777"));
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from main.tablati")).toInt(), 1);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from tablati where codcur = 777")).toInt(), 0);
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);

    // The other workstation's listing counts from its own table.
    otra->execute(QStringLiteral("update intcur set estado = 'I' where nrodni = 2"));
    EXPECT_EQ(preparaCursos(*otra), cursosDirectos(*otra));
    EXPECT_EQ(otra->scalar(QStringLiteral("select count(*) from main.tablati")).toInt(), 1);
    EXPECT_NE(Module1::baseDatos->scalar(QStringLiteral("select count(*) from tablati")),
              otra->scalar(QStringLiteral("select count(*) from tablati")));
}

TEST_F(FlistaintSharedFile, InsideATransactionTheCoursesAreCountedInIt)
{
    Module1::baseDatos->begin();
    EXPECT_EQ(preparaCursos(*Module1::baseDatos), cursosDirectos(*Module1::baseDatos));
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 1);
    Module1::baseDatos->commit();
}

} // namespace
