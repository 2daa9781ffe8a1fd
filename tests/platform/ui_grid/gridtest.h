#pragma once
// Fixture of the grid tests: a small keyed database in a temporary folder,
// the test window with its grid shown and active, and helpers that type and
// press keys where the keyboard focus is, as a user would.
#include "gridwindow.h"
#include "platform/db/database.h"
#include "platform/ui/ui_test.h"
#include "support/tempdir.h"

#include <QDateTime>
#include <QSignalSpy>

class GridTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        db = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        makeTables();
        w = ui::form<fgrilla>();
        g = w->DBGrid1;
        g->setDatabase(db.get());
        w->show();
        ASSERT_TRUE(activate(w));
        g->setFocus();
        settle();
    }

    void TearDown() override
    {
        // A test's hooks may hold its locals, which are gone by now, and
        // unloading the window may still call them (a line left being
        // edited is written or refused): the grid unloads without them.
        if (g) {
            g->setBeforeColUpdate({});
            g->setBeforeUpdate({});
            g->setBeforeDelete({});
            g->setErrorHandler({});
            g->setKeyHook({});
        }
        UiTest::TearDown();
        Module1::reset();
    }

    // The payments of one student in one course, line by line, as the
    // class-day window keeps them: four shown cells, the course, student and
    // user hidden; new lines get the date, course and student.
    void paymentsGrid()
    {
        g->setSql(QStringLiteral("select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos"
                                 " where alu = ? and curso = ? order by fechahora"),
                  {7, 101});
        g->setWriteTarget(QStringLiteral("pagos"));
        g->setKeepsEnter(true);
        g->setAllowUpdate(true);
        g->setAllowAddNew(true);
        g->setAllowDelete(true);
        g->setColumnFormat(0, QStringLiteral("dd/mm/yy hh:mm:ss"));
        g->setColumnFormat(3, QStringLiteral("0.00"));
        for (int c = 4; c <= 6; ++c)
            g->setColumnVisible(c, false);
        QObject::connect(g, &ui::DataGrid::onAddNew, g, [this] {
            g->setCellValue(0, QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
            g->setCellValue(4, 101);
            g->setCellValue(5, 7);
        });
    }

    // cursos: 30 course instances, nrocur 101..130; pagos with its PrimaryKey;
    // the roll: basasi joined with maealu in the view Consulta1, whose
    // INSTEAD OF UPDATE trigger writes asiste back to basasi.
    void makeTables()
    {
        db->createTable(db::TableDef(
            QStringLiteral("cursos"),
            {db::Field(QStringLiteral("nrocur"), db::FieldType::Long),
             db::Field(QStringLiteral("codcur"), db::FieldType::Integer),
             db::Field(QStringLiteral("descri"), db::FieldType::Text, 30),
             db::Field(QStringLiteral("fecini"), db::FieldType::Date),
             db::Field(QStringLiteral("importe"), db::FieldType::Double)},
            {db::Index(QStringLiteral("PrimaryKey"), {QStringLiteral("nrocur")}, true)}));
        db->begin();
        for (int i = 1; i <= 30; ++i)
            db->execute(QStringLiteral("INSERT INTO cursos VALUES (?, ?, ?, ?, ?)"),
                        {100 + i, i % 7, QStringLiteral("CURSO %1").arg(i, 2, 10, QLatin1Char('0')),
                         QDate(2024, 3, i % 28 + 1), 1000.0 + i * 0.5});
        db->commit();

        db->createTable(db::TableDef(
            QStringLiteral("pagos"),
            {db::Field(QStringLiteral("fechahora"), db::FieldType::Date),
             db::Field(QStringLiteral("curso"), db::FieldType::Long, 0, 0),
             db::Field(QStringLiteral("alu"), db::FieldType::Long, 0, 0),
             db::Field(QStringLiteral("codpag"), db::FieldType::Byte, 0, 0),
             db::Field(QStringLiteral("descrip"), db::FieldType::Text, 30),
             db::Field(QStringLiteral("importe"), db::FieldType::Double, 0, 0),
             db::Field(QStringLiteral("aux1"), db::FieldType::Text, 30)},
            {db::Index(QStringLiteral("PrimaryKey"),
                       {QStringLiteral("fechahora"), QStringLiteral("curso"), QStringLiteral("alu")},
                       true)}));
        db->execute(QStringLiteral(
            "INSERT INTO pagos VALUES ('2024-03-01 10:00:00', 101, 7, 1, 'CUOTA', 500, 'ana'),"
            " ('2024-03-02 11:30:00', 101, 7, 80, 'BONIF', 100, 'ana'),"
            " ('2024-03-02 11:30:00', 101, 8, 1, 'OTRO ALUMNO', 300, 'ana')"));

        db->execute(QStringLiteral("CREATE TABLE basasi (nrocur LONG INTEGER, codalu LONG INTEGER,"
                                   " feccla DATETIME TEXT, asiste SHORT INTEGER)"));
        db->execute(QStringLiteral("CREATE TABLE maealu (codalu LONG INTEGER,"
                                   " apellido TEXT(30) COLLATE NOCASE, nombres TEXT(30) COLLATE NOCASE)"));
        db->execute(QStringLiteral(
            "INSERT INTO maealu VALUES (1, 'GARCIA', 'ANA'), (2, 'PEREZ', 'LUIS'), (3, 'ALVAREZ', 'EVA')"));
        db->execute(QStringLiteral(
            "INSERT INTO basasi VALUES (101, 1, '2024-03-05 00:00:00', 1), (101, 2, '2024-03-05 00:00:00', 1),"
            " (101, 3, '2024-03-05 00:00:00', 0), (101, 1, '2024-03-12 00:00:00', 1)"));
        db->createView(QStringLiteral("Consulta1"),
                       QStringLiteral("SELECT b.codalu, b.nrocur, a.apellido, a.nombres, b.asiste, b.feccla"
                                      " FROM basasi b INNER JOIN maealu a ON b.codalu = a.codalu"));
        db->execute(QStringLiteral(
            "CREATE TRIGGER Consulta1_update INSTEAD OF UPDATE ON Consulta1 BEGIN"
            " UPDATE basasi SET asiste = new.asiste"
            " WHERE nrocur = old.nrocur AND codalu = old.codalu AND feccla = old.feccla; END"));
    }

    static QWidget *focus() { return QApplication::focusWidget(); }

    // Keys go where the keyboard focus is, through the window's key handling.
    void type(const QString &text)
    {
        for (QChar c : text) {
            QWidget *to = focus() ? focus() : static_cast<QWidget *>(g);
            if (c.unicode() < 128)
                QTest::keyClick(to, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focus() ? focus() : static_cast<QWidget *>(g), k, mods);
    }
    void clickCell(int row, int col)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(row, col).center());
    }
    void clickHeader(int col)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->headerRect(col).center());
    }
    void clickSelector(int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->selectorRect(row).center());
    }

    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return db->scalar(sql, params);
    }

    TestDir dir;
    std::unique_ptr<db::Database> db;
    fgrilla *w = nullptr;
    ui::DataGrid *g = nullptr;
};
