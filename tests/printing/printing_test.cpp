/*
 * Puts recording printers in place of the program's and reads back what was drawn. A test installs
 * a recorder, runs a report and then picks its texts out of the recording by page and position.
 * The installed factory and the test share one recorder, which is how the canvases opened inside
 * the program become visible outside it.
 */
#include "printing_test.h"

#include "program/Module1.h"

#include <cmath>

namespace printing_test {

std::shared_ptr<print::RecordingPrinters> installPrinters(const QStringList &names,
                                                          const QString &defaultName)
{
    // The counter is static and would otherwise carry over from an earlier test.
    SharedPrinters::opened = 0;
    auto printers = std::make_shared<print::RecordingPrinters>(names, defaultName);
    Module1::setFuenteImpresoras([printers] { return std::make_unique<SharedPrinters>(printers); });
    return printers;
}

QVariant RowsSource::valorCurso(int fila, int columna) const
{
    const CourseRow &r = rows.at(std::size_t(fila));
    const QVariant *cells[] = {&r.nrocur, &r.codcur, &r.descri, &r.estado, &r.fecini,
                               &r.fecfin, &r.horario, &r.codpro, &r.nombre};
    // No range check: columna must be 0 to 8, in the order of the array.
    return *cells[columna];
}

RowsSource numberedRows(int n)
{
    RowsSource source;
    for (int i = 1; i <= n; ++i)
        source.rows.push_back({i, 100, QStringLiteral("CURSO %1").arg(i), QStringLiteral("A"),
                               QDate(2026, 3, 2), QDate(2026, 11, 27), QStringLiteral("LU 9 A 11"),
                               1, QStringLiteral("GOMEZ MARIA")});
    return source;
}

namespace {
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
}

QStringList textsAt(const print::Recording &r, double x, double y, int page)
{
    QStringList texts;
    for (const print::RecordedOp &op : r.ofKind(print::RecordedOp::Kind::Text))
        if (op.page == page && near(op.x, x) && near(op.y, y))
            texts.append(op.text);
    return texts;
}

std::vector<double> rowsAt(const print::Recording &r, double x, int page)
{
    std::vector<double> ys;
    for (const print::RecordedOp &op : r.ofKind(print::RecordedOp::Kind::Text))
        if (op.page == page && near(op.x, x) && op.y >= 40)
            ys.push_back(op.y);
    return ys;
}

int pages(const print::Recording &r)
{
    // Stays 0 when nothing was recorded.
    int last = 0;
    for (const print::RecordedOp &op : r.ops)
        last = std::max(last, op.page);
    return last;
}

} // namespace printing_test
