#pragma once
// The fixture of the listings window's tests: the sample installation with
// the payments table, the debts table, and a year of payments and class days
// of this year.
#include "attendance/fpag.h"
#include "attendance/fpag_consulta.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "program/Module1.h"
#include "program/principal.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QTest>
#include <algorithm>

namespace listings_test {

inline int year() { return QDate::currentDate().year(); }

inline QString stamp(int y, int m, int d, const char *time = "10:00:00")
{
    return QStringLiteral("%1-%2-%3 %4")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(time));
}

// The listing's filters as the window's boxes leave them: the course
// instance, course code and student (0: any) and the dates (an invalid
// one: its box left empty).
inline fpag_consulta::Filtros filtrosDe(fpag_consulta::Modo modo, bool detallado, long nroCurso, long codCurso,
                                        long alumno, const QDate &desde, const QDate &hasta)
{
    fpag_consulta::Filtros f;
    f.modo = modo;
    f.detallado = detallado;
    f.nroCurso = nroCurso;
    f.codCurso = codCurso;
    f.alumno = alumno;
    if (desde.isValid())
        f.desde = desde;
    if (hasta.isValid())
        f.hasta = hasta;
    return f;
}

class ListingsTest : public ProgramTest
{
protected:
    void addData(db::Database &database) override
    {
        // As the first start leaves it.
        database.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
        database.createTable(datamodel::pagos());
        database.createTable(datamodel::deudas());
        const int y = year();
        // Amounts tell the payments apart.
        const struct { QString when; int curso; int alu; int codpag; double importe; const char *user; } pagos[] = {
            {stamp(y, 2, 10), 1001, 1, 1, 100, "ADMIN     "},
            {stamp(y, 2, 11), 1001, 2, 92, 50, "ANA       "},
            {stamp(y, 2, 12), 1002, 3, 50, 30, "ADMIN     "},   // workshop of another course
            {stamp(y, 2, 13), 1001, 1, 51, 20, "ANA       "},   // atelier
            {stamp(y, 2, 14), 1001, 1, 80, 10, "ADMIN     "},   // quota bonus
            {stamp(y - 1, 12, 31, "23:00:00"), 1001, 2, 2, 70, "ADMIN     "},
            {stamp(y, 2, 14, "23:59:30"), 1002, 3, 3, 40, "O'BRIEN   "},
            {stamp(y, 2, 15), 1001, 1, 1, 5, "ADMIN     "},
        };
        for (const auto &p : pagos)
            database.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                            "values (?, ?, ?, ?, ?, ?, ?)"),
                             {p.when, p.curso, p.alu, QStringLiteral("pago"), p.codpag, p.importe,
                              QString::fromLatin1(p.user)});
        // Four class days of course 1002 for student 3: three present.
        const int presente[] = {1, 0, 1, 1};
        for (int d = 0; d < 4; ++d)
            database.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1002, 3, ?, ?)"),
                             {stamp(y, 3, 2 + d, "00:00:00"), presente[d]});
        database.execute(QStringLiteral("insert into usuarios_1 (usuario) values ('O''BRIEN')"));
    }

    // The amounts of a collections listing, or the presences of an
    // attendance one, sorted.
    static QList<double> column(const fpag_consulta::Consulta &c, const QString &name)
    {
        QList<double> values;
        db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
        for (; !rows.eof(); rows.moveNext())
            values.append(rows.value(name).toDouble());
        std::sort(values.begin(), values.end());
        return values;
    }
    // Every row of a query, every column (a number as its shortest exact text).
    static QStringList filas(const QString &sql, const QVariantList &params)
    {
        QStringList out;
        db::Snapshot s = Module1::baseDatos->snapshot(sql, params);
        for (; !s.eof(); s.moveNext()) {
            QStringList campos;
            for (int c = 0; c < s.fieldCount(); ++c)
                campos << (s.value(c).isNull() ? QStringLiteral("Null") : s.value(c).toString());
            out << campos.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList filas(const fpag_consulta::Consulta &c) { return filas(c.sql, c.parametros); }
    // Every row of a grid, every field, in the same form.
    static QStringList filas(const ui::DataGrid *grilla)
    {
        QStringList out;
        for (int r = 0; r < grilla->recordCount(); ++r) {
            QStringList campos;
            for (int c = 0; c < grilla->fieldCount(); ++c) {
                const QVariant v = grilla->value(r, c);
                campos << (v.isNull() ? QStringLiteral("Null") : v.toString());
            }
            out << campos.join(QLatin1Char('|'));
        }
        return out;
    }
    static int count(const fpag_consulta::Consulta &c)
    {
        int n = 0;
        db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
        for (; !rows.eof(); rows.moveNext())
            ++n;
        return n;
    }
};

// A main window as the other windows see it, registered for one test: its
// list colour and its current course.
class MainWindowStub : public principal::Ventana
{
public:
    MainWindowStub() : previous_(principal::registra([this]() -> principal::Ventana * { return this; })) {}
    ~MainWindowStub() override { principal::registra(previous_); }

    QColor colorElegido() const override { return color; }
    bool filtroEstadoAbierto() const override { return true; }
    std::optional<principal::CursoActual> tomaCursoActual() override
    {
        ++taken;
        return curso;
    }

    QColor color = QColor(0, 0, 255);
    std::optional<principal::CursoActual> curso;
    int taken = 0;

private:
    principal::Fuente previous_;
};

} // namespace listings_test
