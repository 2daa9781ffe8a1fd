// The listings window on the file of a large branch: its opening, the debts
// of the whole branch, the attendance listing of a year (detailed and
// summary) and the collections listing of a month (detailed and summary),
// each as a user does it, the grid painted.
#include "historia.h"

#include "attendance/fpag.h"
#include "attendance/fpag_deudas.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QImage>

namespace {

// Option1 and Combo1(1) positions.
constexpr int kCobranzas = 0;
constexpr int kAsistencia = 1;
constexpr int kDeudas = 2;
constexpr int kDetallado = 0;
constexpr int kResumido = 1;

// The window opened on every course: the main window has no course chosen
// (the groups measured before may have left one).
void sinCursoElegido()
{
    Module1::cursoSeleccionado.clear();
    Module1::seleccion.clear();
}

// The window as the main window leaves it open.
fpag *abierta()
{
    fpag *w = ui::loadedForm<fpag>();
    if (!w) {
        w = ui::form<fpag>();
        w->show();
    }
    return w;
}

// Mode, dates and type as a user sets them, without timing; the listing is
// built by the caller's action.
void prepara(fpag *w, int modo, const QDate &desde, const QDate &hasta)
{
    if (!w->Option1[modo]->isChecked())
        w->Option1[modo]->click();
    if (w->MaskEdBox1[0]->date() != desde || (desde.isNull() && !w->MaskEdBox1[0]->isEmpty()))
        w->MaskEdBox1[0]->setDate(desde);
    if (modo != kDeudas && w->MaskEdBox1[1]->date() != hasta)
        w->MaskEdBox1[1]->setDate(hasta);
}

} // namespace

static historia::Registro r("fpag", [](historia::Medidor &m, historia::Contexto &c) {
    auto pinta = [&c](fpag *w) {
        c.pinta(*w->DBGrid1);
        c.check += w->DBGrid1->recordCount();
    };
    const QDate hoy = historia::hoy();
    sinCursoElegido();

    // Opening: the collections listing of the year so far, summary, with the
    // course codes (the lists of course instances and of students are filled
    // when first opened).
    m.mide(
        QStringLiteral("fpag: open"), 300,
        [] {
            ui::unloadAll();
            sinCursoElegido();
        },
        [&] {
            fpag *w = ui::form<fpag>();
            w->show();
            pinta(w);
        },
        [&] {
            fpag *w = ui::loadedForm<fpag>();
            c.leeCrudo(w->consultaListado.sql, w->consultaListado.parametros);
            const fpag_consulta::Consulta codigos = fpag_consulta::consultaCodigosCurso();
            c.leeCrudo(codigos.sql, codigos.parametros);
        });

    // The collections of a month, by the type list as a user chooses it.
    const QDate mesDesde(hoy.year(), hoy.month(), 1);
    const QDate mesAntes = mesDesde.addMonths(-1);
    for (const auto &[nombre, tipo] : {std::pair{"detailed", kDetallado}, std::pair{"summary", kResumido}}) {
        const int t = tipo;
        m.mide(
            QStringLiteral("fpag: collections of a month, %1").arg(QLatin1String(nombre)), 100,
            [&] { prepara(abierta(), kCobranzas, mesAntes, mesDesde.addDays(-1)); },
            [&, t] {
                fpag *w = abierta();
                w->Combo1[1]->setListIndex(t);
                pinta(w);
            },
            [&] {
                const fpag_consulta::Consulta &q = abierta()->consultaListado;
                c.leeCrudo(q.sql, q.parametros);
            });
    }

    // The attendance of the last whole year.
    const QDate anioDesde(hoy.year() - 1, 1, 1);
    const QDate anioHasta(hoy.year() - 1, 12, 31);
    for (const auto &[nombre, tipo] : {std::pair{"detailed", kDetallado}, std::pair{"summary", kResumido}}) {
        const int t = tipo;
        m.mide(
            QStringLiteral("fpag: attendance of a year, %1").arg(QLatin1String(nombre)), 1000,
            [&] { prepara(abierta(), kAsistencia, anioDesde, anioHasta); },
            [&, t] {
                fpag *w = abierta();
                w->Combo1[1]->setListIndex(t);
                pinta(w);
            },
            [&] {
                const fpag_consulta::Consulta &q = abierta()->consultaListado;
                c.leeCrudo(q.sql, q.parametros);
            });
    }

    // The debts of every enrolment of the branch: no from date, cut off today.
    m.mide(
        QStringLiteral("fpag: debts, whole branch"), 1000,
        [&] { prepara(abierta(), kDeudas, QDate(), QDate()); },
        [&] {
            fpag *w = abierta();
            w->command1[3]->click();
            pinta(w);
        },
        [&] {
            for (const fpag_consulta::Consulta &q : {fpag_deudas::consultaMovimientos({}), fpag_deudas::consultaInstancias({}),
                                                     fpag_deudas::consultaInscripciones({})})
                c.leeCrudo(q.sql, q.parametros);
        });
});
