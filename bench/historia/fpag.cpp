// The listings window on the file of a large branch: its opening; each
// mode switch (to "&Asistencia", which lists the year so far in summary, to
// "&Deudas" and back to "&Cobranzas"); the detailed attendance of the year
// so far, as the window shows it after the switch; the collections of a month
// and of the last whole year, the attendance of the last whole year (each
// detailed and summary); the debts of the whole branch. Each as a user does
// it, the grid painted.
//
// The window takes its dates from the clock (1 January of this year in its
// from box), and the file's day is the clock's (historia::hoy()), so the
// listings as the window opens them cover the same part of the file
// whenever the benchmark runs; the last whole year is the largest of them.
#include "historia.h"

#include "attendance/fpag.h"
#include "attendance/fpag_deudas.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QImage>

#include <cstdio>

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
void prepara(fpag *w, int modo, const QDate &desde, const QDate &hasta, int tipo = -1)
{
    if (!w->Option1[modo]->isChecked())
        w->Option1[modo]->click();
    if (w->MaskEdBox1[0]->date() != desde || (desde.isNull() && !w->MaskEdBox1[0]->isEmpty()))
        w->MaskEdBox1[0]->setDate(desde);
    if (w->MaskEdBox1[1]->date() != hasta || (hasta.isNull() && !w->MaskEdBox1[1]->isEmpty()))
        w->MaskEdBox1[1]->setDate(hasta);
    if (tipo >= 0 && w->Combo1[1]->listIndex() != tipo)
        w->Combo1[1]->setListIndex(tipo);
}

} // namespace

static historia::Registro r("fpag", [](historia::Medidor &m, historia::Contexto &c) {
    auto pinta = [&c](fpag *w) {
        c.pinta(*w->DBGrid1);
        c.check += w->DBGrid1->recordCount();
    };
    auto crudo = [&c] {
        const fpag_consulta::Consulta &q = abierta()->consultaListado;
        c.leeCrudo(q.sql, q.parametros);
    };
    // The plan of the listing the window shows, after an action.
    auto plan = [&c, &m](const QString &accion) {
        if (!m.incluye(accion))
            return;
        fpag *w = abierta();
        std::printf("    plan: %s\n", qPrintable(c.plan(w->consultaListado.sql)));
        if (w->filtros.modo == fpag_consulta::Modo::Asistencia && w->filtros.detallado)
            std::printf("    plan of the class days read first: %s\n",
                        qPrintable(c.plan(fpag_consulta::consultaDiasAsistencia(w->filtros).sql)));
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
            historia::exigeAbierta(w, QStringLiteral("fpag"));
            pinta(w);
        },
        [&] {
            fpag *w = ui::loadedForm<fpag>();
            c.leeCrudo(w->consultaListado.sql, w->consultaListado.parametros);
            const fpag_consulta::Consulta codigos = fpag_consulta::consultaCodigosCurso();
            c.leeCrudo(codigos.sql, codigos.parametros);
        });

    // The dates as the window opens: from 1 January of this year, no end.
    const QDate alAbrir(QDate::currentDate().year(), 1, 1);

    // Each mode switch, from the mode before it, on the dates as the window
    // opens them: to the attendance (its summary of the year so far, as the
    // window shows it first), to the debts (an empty listing until they are
    // computed) and back to the collections of the year so far, the listing
    // the window opens with.
    struct Cambio { const char *nombre; int desde; int a; double limite; };
    for (const Cambio &k : {Cambio{"attendance (year so far, summary)", kCobranzas, kAsistencia, 1000},
                            Cambio{"debts", kCobranzas, kDeudas, 100},
                            Cambio{"collections (year so far, summary)", kDeudas, kCobranzas, 300}}) {
        const QString accion = QStringLiteral("fpag: switch to %1").arg(QLatin1String(k.nombre));
        m.mide(accion, k.limite,
               [&] { prepara(abierta(), k.desde, alAbrir, QDate(), kResumido); },
               [&] {
                   fpag *w = abierta();
                   w->Option1[k.a]->click();
                   historia::exige(w->Option1[k.a]->isChecked(), accion + QStringLiteral(": the mode is not on"));
                   pinta(w);
               },
               // The debts' work table is the window's connection's own.
               k.a == kDeudas ? std::function<void()>() : crudo);
        if (k.a != kDeudas)
            plan(accion);
    }

    // The detailed attendance as the window shows it after the switch.
    m.mide(QStringLiteral("fpag: attendance as opened, detailed"), 1000,
           [&] { prepara(abierta(), kAsistencia, alAbrir, QDate(), kResumido); },
           [&] {
               fpag *w = abierta();
               w->Combo1[1]->setListIndex(kDetallado);
               pinta(w);
           },
           crudo);
    plan(QStringLiteral("fpag: attendance as opened, detailed"));

    // The collections of the last whole month and of the last whole year,
    // and the attendance of the last whole year, by the type list as a user
    // chooses it.
    const QDate mesDesde(hoy.year(), hoy.month(), 1);
    const QDate mesAntes = mesDesde.addMonths(-1);
    const QDate anioDesde(hoy.year() - 1, 1, 1);
    const QDate anioHasta(hoy.year() - 1, 12, 31);
    struct Listado { const char *nombre; int modo; QDate desde; QDate hasta; double limite; };
    for (const Listado &l : {Listado{"collections of a month", kCobranzas, mesAntes, mesDesde.addDays(-1), 100},
                             Listado{"collections of a year", kCobranzas, anioDesde, anioHasta, 1000},
                             Listado{"attendance of a year", kAsistencia, anioDesde, anioHasta, 1000}}) {
        for (const auto &[nombre, tipo] : {std::pair{"detailed", kDetallado}, std::pair{"summary", kResumido}}) {
            const int t = tipo;
            const QString accion = QStringLiteral("fpag: %1, %2").arg(QLatin1String(l.nombre), QLatin1String(nombre));
            m.mide(
                accion, l.limite,
                [&] { prepara(abierta(), l.modo, l.desde, l.hasta); },
                [&, t] {
                    fpag *w = abierta();
                    w->Combo1[1]->setListIndex(t);
                    pinta(w);
                },
                crudo);
            plan(accion);
        }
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
