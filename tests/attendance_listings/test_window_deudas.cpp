// The listings window's debts and document search driven as a user drives
// them: a student found by document (or by F1) becomes the listing's
// student and, in the debts mode, gets his debts at once; "&Actualizar
// Listado" computes; "E&xportar" writes the whole listing.
#include "listings_test.h"
#include "attendance/fpag_grilla.h"
#include "platform/ui/controls.h"
#include "platform/fs/cp1252.h"
#include "shell/fBusqRapida.h"
#include "support/layout_check.h"
#include "support/locale_guard.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QLineEdit>

using namespace listings_test;

namespace {

class FpagDebtsTest : public ListingsTest
{
protected:
    void addData(db::Database &database) override
    {
        ListingsTest::addData(database);
        // Two students share a document number; the first stored is found.
        database.execute(QStringLiteral("update maealu set nrodocumento = 35123456, obs1 = '  DEBE CARPETA  ' "
                                        "where codalu = 2"));
    }
    void open()
    {
        w = showLoggedIn<fpag>(QStringLiteral("ADMIN"), 1);
        settle();
    }
    void clickMode(int mode)
    {
        QTest::mouseClick(w->Option1[mode], Qt::LeftButton);
        settle();
    }
    // The window opened in debts mode, the debts computed from 1 January 2024.
    void debtsSince2024()
    {
        open();
        clickMode(2);
        w->MaskEdBox1[0]->setDate(QDate(2024, 1, 1));
        QTest::mouseClick(w->command1[3], Qt::LeftButton);
        settle();
    }
    // Types `text` into the document box and leaves it.
    void searchDocument(const QString &text)
    {
        w->text1[4]->setFocus();
        settle();
        w->text1[4]->selectAll();
        QTest::keyClick(w->text1[4], Qt::Key_Backspace);
        QTest::keyClicks(w->text1[4], text);
        leaveDocument();
    }
    void leaveDocument()
    {
        QTest::keyClick(w->text1[4], Qt::Key_Tab);
        settle();
    }
    QColor documentColour() const { return w->text1[4]->palette().color(QPalette::Base); }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < w->DBGrid1->recordCount(); ++r)
            out << QStringLiteral("%1/%2 %3")
                       .arg(w->DBGrid1->value(r, 0).toLongLong())
                       .arg(w->DBGrid1->value(r, 9).toLongLong())
                       .arg(w->DBGrid1->value(r, 10).toString());
        return out;
    }
    QString total() const
    {
        return fpag_grilla::dosDecimales(
            Module1::baseDatos->scalar(QStringLiteral("select sum(DEUDAS_TOTAL) from temp.deudas")).toDouble());
    }

    fpag *w = nullptr;
};

} // namespace

TEST_F(FpagDebtsTest, DocumentSearchInTheDebtsModeComputesAtOnce)
{
    Module1::cursoSeleccionado = QStringLiteral("102");
    Module1::seleccion = QStringLiteral("1002");
    open();
    clickMode(2);
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    w->MaskEdBox1[0]->clearDate();   // every start

    searchDocument(QStringLiteral("30111222"));
    EXPECT_EQ(documentColour(), QColor(0, 255, 0));
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
    EXPECT_EQ(w->Combo1[5]->listIndex(), 0);
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000001-GARCIA ANA"));
    EXPECT_TRUE(w->command1[2]->isEnabled());
    EXPECT_EQ(w->alumnoBuscado, -1);
    // Her two enrolments, by course number, without "&Actualizar Listado".
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1001/1 GARCIA ANA"), QStringLiteral("1003/1 GARCIA ANA")}));
    EXPECT_EQ(w->Label1[5]->text(), res(583) + QStringLiteral("2"));
    EXPECT_FALSE(w->Label1[5]->isHidden());
    EXPECT_EQ(w->Label1[16]->text(), total());
    EXPECT_FALSE(w->Label1[16]->text().isEmpty());
    // Course 1001: a quota bonus of 10.
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("-") + fpag_grilla::dosDecimales(10));
    EXPECT_EQ(w->DBGrid1->columnCaption(1), QStringLiteral("Descripción"));
}

TEST_F(FpagDebtsTest, DocumentBoxColoursAndReadsTheWholeText)
{
    open();
    // The first stored student of the number; leading zeros go.
    w->text1[4]->setFocus();
    settle();
    w->text1[4]->setText(QStringLiteral("000035123456"));   // pasted
    leaveDocument();
    EXPECT_EQ(w->text1[4]->text(), QStringLiteral("35123456"));
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("DEBE CARPETA"));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000002-PEREZ JOSE LUIS"));
    // A click shows the whole remark.
    QTest::mouseClick(w->text1[0], Qt::LeftButton);
    EXPECT_EQ(w->text1[0]->toolTip(), QStringLiteral("DEBE CARPETA"));

    // No student of that number: red, code and remark emptied, the listing kept.
    searchDocument(QStringLiteral("99"));
    EXPECT_EQ(documentColour(), QColor(255, 0, 0));
    EXPECT_TRUE(w->text1[1]->text().isEmpty());
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000002-PEREZ JOSE LUIS"));

    // 0, a blank box and a pasted text that is no number: white.
    for (const QString &text : {QStringLiteral("0"), QString(), QStringLiteral("12a4")}) {
        w->text1[4]->setFocus();
        settle();
        w->text1[4]->setText(text);
        leaveDocument();
        EXPECT_EQ(documentColour(), QColor(Qt::white)) << text.toStdString();
        EXPECT_TRUE(w->text1[1]->text().isEmpty());
    }

    // Letters cannot be typed.
    searchDocument(QStringLiteral("3a0-1.1"));
    EXPECT_EQ(w->text1[4]->text(), QStringLiteral("3011"));
}

TEST_F(FpagDebtsTest, F1FindsAStudentByName)
{
    open();
    w->text1[4]->setFocus();
    settle();
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        Module1::busqCodigo = QString();
        f.unload();
    });
    QTest::keyClick(w->text1[4], Qt::Key_F1);
    settle();
    EXPECT_TRUE(w->text1[1]->text().isEmpty());
    EXPECT_EQ(w->alumnoBuscado, 0);

    Module1::baseDatos->execute(QStringLiteral("update maealu set nrodocumento = null where codalu = 3"));
    QString sql;
    script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
        sql = fBusqRapida::sql;
        Module1::busqCodigo = QStringLiteral("3");
        f.unload();
    });
    QTest::keyClick(w->text1[4], Qt::Key_F1);
    settle();
    EXPECT_EQ(sql, QStringLiteral("select codalu, apellido, nombres from maealu"));
    EXPECT_TRUE(w->text1[4]->text().isEmpty());
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("3"));
    EXPECT_EQ(documentColour(), QColor(0, 255, 0));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000003-MUÑOZ MARIA"));
    EXPECT_EQ(w->alumnoBuscado, -1);
    EXPECT_EQ(QApplication::focusWidget(), w->text1[4]);
}

TEST_F(FpagDebtsTest, SwitchingToDebtsWithAFoundStudentComputesHisDebts)
{
    open();
    w->MaskEdBox1[0]->clearDate();
    searchDocument(QStringLiteral("30111222"));
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("1"));
    clickMode(2);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1001/1 GARCIA ANA"), QStringLiteral("1003/1 GARCIA ANA")}));
    EXPECT_EQ(w->alumnoBuscado, 0);
    EXPECT_FALSE(w->Label1[14]->text().isEmpty());

    // Back to collections and to debts again: emptied, no totals left.
    w->text1[1]->clear();
    clickMode(0);
    EXPECT_FALSE(w->Label1[5]->isHidden());
    EXPECT_FALSE(w->Label1[5]->text().isEmpty());
    clickMode(2);
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    for (int i : {5, 11, 12, 13, 14, 15, 16, 18, 19, 20})
        EXPECT_TRUE(w->Label1[i]->text().isEmpty()) << i;
    EXPECT_TRUE(w->Label1[5]->isHidden());
}

TEST_F(FpagDebtsTest, UpdateButtonComputesTheFiltersAndTheFromDate)
{
    open();
    clickMode(2);
    // From 1 January of this year: the sample enrolments started before.
    QTest::mouseClick(w->command1[3], Qt::LeftButton);
    settle();
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_TRUE(w->Label1[5]->isHidden());
    w->MaskEdBox1[0]->setDate(QDate(2024, 1, 1));
    QTest::mouseClick(w->command1[3], Qt::LeftButton);
    settle();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1001/1 GARCIA ANA"), QStringLiteral("1001/2 PEREZ JOSE LUIS"),
                                   QStringLiteral("1002/3 MUÑOZ MARIA")}));
    EXPECT_EQ(w->Label1[16]->text(), total());
    // A header click only reorders.
    w->ordenDeudas = QStringLiteral(" order by DEUDAS_CODALU desc");
    w->armaConsultaListado();
    EXPECT_EQ(w->DBGrid1->value(0, 9).toLongLong(), 3);
    EXPECT_EQ(w->DBGrid1->recordCount(), 3);
}

TEST_F(FpagDebtsTest, ExportWritesTheWholeListingFromItsFirstRow)
{
    debtsSince2024();
    ASSERT_EQ(w->DBGrid1->recordCount(), 3);
    expectTidyLayout(w, QStringLiteral("fpag_deudas_calculadas.png"), 400);
    w->DBGrid1->setCurrentRow(1);

    const QString path = dir.file(QStringLiteral("deudas sin extension"));
    script().saveFile(path).answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[4], Qt::LeftButton);
    settle();
    ASSERT_EQ(script().shown().size(), 2);
    const ui::ShownDialog &dialogo = script().shown()[0];
    EXPECT_EQ(dialogo.title, QStringLiteral("Ubicación del archivo de destino"));
    EXPECT_EQ(dialogo.defaultText, QStringLiteral("alumnos"));
    EXPECT_EQ(dialogo.filterPatterns, QStringList{QStringLiteral("deudas.csv")});
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("Exportación terminada")});
    EXPECT_EQ(w->DBGrid1->currentRow(), 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);   // header, three rows, nothing after the last CR LF
    EXPECT_EQ(lines[0], QByteArray("Nro. C.,Descrip. Curso,Fec. Ini,P. Cuotas,P. Carpeta,P. Otros,D. Cuotas,"
                                   "D. Carpeta,D. Total,Cod. Alu.,Apellido y Nom.\r"));
    EXPECT_TRUE(lines[1].startsWith("1001,PEINADO,04/03/2024,")) << lines[1].constData();
    EXPECT_TRUE(lines[1].endsWith(",1,GARCIA ANA\r")) << lines[1].constData();
    EXPECT_TRUE(lines[3].startsWith("1002,COLORIMETRIA,03/03/2025,")) << lines[3].constData();
    EXPECT_TRUE(lines[3].endsWith(",3,MU\xD1OZ MARIA\r")) << lines[3].constData();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].count(','), 10) << i;
    EXPECT_TRUE(lines[4].isEmpty());
}

// An amount of eight digits shows whole in every amount column of the debts,
// under a "," and a "." locale: the column is as wide as its widest value
// and its heading, and the grid scrolls sideways; the columns that already
// fit keep their widths.
TEST_F(FpagDebtsTest, AmountsOfEightDigitsShowWholeInTheDebts)
{
    debtsSince2024();
    ASSERT_EQ(w->DBGrid1->recordCount(), 3);
    ui::DataGrid *g = w->DBGrid1;
    const QFontMetrics metrics(g->font());
    const int before[3] = {g->headerRect(0).width(), g->headerRect(1).width(), g->headerRect(2).width()};
    Module1::baseDatos->execute(QStringLiteral(
        "update temp.deudas set DEUDAS_PAGADOCUOTA = 12345678.9, DEUDAS_PAGADOCARPETA = 23456789.1,"
        " DEUDAS_PAGADOOPAGOS = -34567890.12, DEUDAS_DEUDACUOTA = 45678901.23, DEUDAS_DEUDACARPETA = 56789012.34,"
        " DEUDAS_TOTAL = 80000000 where DEUDAS_CODALU = 1"));
    for (const bool comma : {true, false}) {
        const LocaleGuard locale(comma ? commaLocale() : pointLocale());
        g->refresh();
        const int row = g->findRow(QStringLiteral("DEUDAS_CODALU"), 1);
        ASSERT_GE(row, 0);
        g->setCurrentRow(row);
        g->viewport()->repaint();
        EXPECT_EQ(g->text(row, 8), comma ? QStringLiteral("80000000,00") : QStringLiteral("80000000.00"));
        EXPECT_EQ(g->text(row, 5), comma ? QStringLiteral("-34567890,12") : QStringLiteral("-34567890.12"));
        for (int c = 3; c <= 8; ++c) {
            SCOPED_TRACE(c);
            const QString shown = g->text(row, c);
            const int width = g->headerRect(c).width();
            // The text's box keeps 2 pixels on its left and 5 on its right.
            EXPECT_EQ(ui::fitCellText(metrics, shown, width - 7), shown) << shown.toStdString();
            EXPECT_GE(width - 4, metrics.horizontalAdvance(g->columnCaption(c)));
            // The window's layout still names the amount's twips.
            EXPECT_LE(ui::twips(g->columnWidth(c)), width);
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g->headerRect(c).width(), before[c]) << c;
        EXPECT_GT(g->horizontalScrollBar()->maximum(), 0);
        expectTidyLayout(w, comma ? QStringLiteral("fpag_deudas_ocho_cifras_coma.png")
                                  : QStringLiteral("fpag_deudas_ocho_cifras_punto.png"),
                         400);
    }
}

// Every heading of every listing shows whole at the program's font: a
// column narrower than its heading widens as little as it needs.
TEST_F(FpagDebtsTest, EveryHeadingShowsWhole)
{
    open();
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        clickMode(mode);
        if (mode == 2)
            w->MaskEdBox1[0]->setDate(QDate(2024, 1, 1));
        QTest::mouseClick(w->command1[3], Qt::LeftButton);
        settle();
        ui::DataGrid *g = w->DBGrid1;
        const QFontMetrics metrics(g->font());
        int shown = 0;
        for (int c = 0; c < g->fieldCount(); ++c) {
            if (!g->isColumnVisible(c) || g->columnWidth(c) == 0)
                continue;
            ++shown;
            const QString caption = g->columnCaption(c);
            EXPECT_GE(g->headerRect(c).width() - 4, metrics.horizontalAdvance(caption)) << caption.toStdString();
        }
        EXPECT_GE(shown, 4);
    }
    expectTidyLayout(w, QStringLiteral("fpag_deudas_titulos.png"), 400);
}

TEST_F(FpagDebtsTest, ExportCancelledEmptyNameOrUnwritable)
{
    open();
    clickMode(2);
    // Cancelled: nothing written, nothing said.
    script().cancelSaveFile();
    QTest::mouseClick(w->command1[4], Qt::LeftButton);
    settle();
    EXPECT_TRUE(script().messageTexts().isEmpty());

    // Cancel decides, not the name: "alumnos" chosen as proposed is written.
    const QString alumnos = dir.file(QStringLiteral("alumnos"));
    script().saveFile(alumnos).answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[4], Qt::LeftButton);
    settle();
    EXPECT_TRUE(QFile::exists(alumnos));

    script().clearShown();
    script().saveFile(QString()).answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[4], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("Falta seleccionar el archivo de origen o destino")});

    // A folder that is not there: a message, no "Exportación terminada".
    script().clearShown();
    script().saveFile(dir.file(QStringLiteral("no/hay/deudas.csv"))).answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[4], Qt::LeftButton);
    settle();
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts()[0].startsWith(QStringLiteral("No se pudo escribir el archivo")))
        << script().messageTexts()[0].toStdString();
}
