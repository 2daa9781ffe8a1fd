#pragma once
// Support of the printing tests: printers that record, shared between the
// program (which asks for a fresh list at every use) and the test, and a
// course-list source made of plain rows.
#include "platform/print/recording_canvas.h"
#include "printing/impresion.h"
#include "printing/reporte_cursos.h"
#include "program/Module1.h"
#include "support/program_fixture.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <vector>

namespace printing_test {

// A printers list that hands out the canvases of one RecordingPrinters, so
// that the test reads what every report printed.
class SharedPrinters : public print::Printers
{
public:
    explicit SharedPrinters(std::shared_ptr<print::RecordingPrinters> printers)
        : printers_(std::move(printers))
    {
    }
    QStringList names() const override { return printers_->names(); }
    QString defaultName() const override { return printers_->defaultName(); }
    std::unique_ptr<print::PageCanvas> open(const QString &name) override
    {
        ++opened;
        return printers_->open(name);
    }
    static inline int opened = 0;

private:
    std::shared_ptr<print::RecordingPrinters> printers_;
};

// Installs `names` (the default printer `defaultName`) as the printers the
// program sees; returns the recorder.
std::shared_ptr<print::RecordingPrinters> installPrinters(const QStringList &names,
                                                          const QString &defaultName);

// A course instance as the main window lists it.
struct CourseRow
{
    QVariant nrocur, codcur, descri, estado, fecini, fecfin, horario, codpro, nombre;
};

class RowsSource : public printing::FuenteCursos
{
public:
    std::vector<CourseRow> rows;
    QString filter = QStringLiteral("Código - Descripción. (todos)");

    int cantidadFilas() const override { return int(rows.size()); }
    QVariant valorCurso(int fila, int columna) const override;
    QString textoFiltroCurso() const override { return filter; }
};

// n plain rows numbered from 1.
RowsSource numberedRows(int n);

// The texts printed at (x, y) on `page`, in order.
QStringList textsAt(const print::Recording &r, double x, double y, int page = 1);
// The y of every text printed at x on `page` below the header, in order.
std::vector<double> rowsAt(const print::Recording &r, double x, int page);
int pages(const print::Recording &r);

// Reports printed on one recording printer ("Laser"), with the branch
// "CENTRO" and no database.
class ReportFixture : public ProgramTest
{
protected:
    ReportFixture() : ProgramTest(Base::None) {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        Module1::datosFilial = QStringLiteral("012CENTRO");
        printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
    }
    // Runs `report` on the printer; what it printed, or nullptr.
    template <class F>
    const print::Recording *print(F report)
    {
        SharedPrinters list(printers);
        printing::Impresion impresion(list, 0);
        report(impresion);
        return printers->recordings().empty() ? nullptr : printers->recordings().back().get();
    }
    std::shared_ptr<print::RecordingPrinters> printers;
};

} // namespace printing_test
