// The availability listing of the prospects over the 20 000 prospects of the
// large branch: opening it as the prospects window does (the course list
// with its counts, the listing of every course ordered by name, the 72 slot
// counts, the grid painted), and choosing the most named course.
#include "historia.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "prospects/disponibilidad.h"
#include "prospects/flistaint.h"
#include "prospects/flistaint_consulta.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <cstdio>

namespace {

// The raw reading of what the window shows: the courses named by the active
// prospects with their counts, the listing and the 72 sums of the choice.
QString consultaCursosCruda()
{
    QStringList partes;
    for (int c = 1; c <= 6; ++c)
        partes << QStringLiteral("select codcur%1 as codcur from intcur where estado = 'A' and codcur%1 <> 0").arg(c);
    return QStringLiteral("select maecur.codcur, descri, count(*) from (") + partes.join(QStringLiteral(" union all "))
        + QStringLiteral(") t, maecur where t.codcur = maecur.codcur group by maecur.codcur, descri"
                         " order by count(*) desc, descri");
}

QString consultaConteosCruda(const flistaint_consulta::Filtro &filtro)
{
    QStringList sumas;
    for (int n = 1; n <= disponibilidad::kCantidad; ++n)
        sumas << QStringLiteral("sum(case when %1 = '1' then 1 else 0 end)").arg(disponibilidad::columna(n));
    return QStringLiteral("select ") + sumas.join(QStringLiteral(", ")) + QStringLiteral(" from intcur where estado = 'A'")
        + filtro.condicion;
}

void descarta()
{
    if (ui::Form *f = ui::findForm(QStringLiteral("flistaint")))
        f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

historia::Registro r("flistaint", [](historia::Medidor &m, historia::Contexto &c) {
    flistaint *w = nullptr;
    auto pinta = [&] {
        c.pinta(*w->DBGrid1);
        c.check += w->DBGrid1->recordCount();
    };
    auto leeListado = [&c](const flistaint_consulta::Filtro &filtro) {
        c.leeCrudo(flistaint_consulta::consultaListado() + filtro.condicion + flistaint_consulta::ordenInicial(),
                   filtro.valores);
        c.leeCrudo(consultaConteosCruda(filtro), filtro.valores);
    };

    // The plans of what the window reads: the listing's keys in name order,
    // the rows it shows by key, the 72 counts.
    const QString listado = flistaint_consulta::consultaListado() + flistaint_consulta::ordenInicial();
    const QString clave = QString::fromLatin1(flistaint_consulta::kClave);
    std::printf("  plan of the keys: %s\n",
                qPrintable(c.plan(QStringLiteral("select %1 from (%2\n)").arg(clave, listado))));
    std::printf("  plan of the rows shown: %s\n",
                qPrintable(c.plan(QStringLiteral("select * from (%2\n) where %1 in (1, 2, 3)").arg(clave, listado))));
    std::printf("  plan of the counts: %s\n",
                qPrintable(c.plan(consultaConteosCruda(flistaint_consulta::filtroTodos()))));

    m.mide(QStringLiteral("flistaint: open (every course listed)"), 300, descarta,
           [&] {
               w = ui::form<flistaint>();
               w->show();
               historia::exigeAbierta(w, QStringLiteral("flistaint"));
               pinta();
           },
           [&] {
               c.leeCrudo(consultaCursosCruda());
               leeListado(flistaint_consulta::filtroTodos());
           });

    if (!w || w->Combo1[0]->count() < 2)
        return;
    const flistaint_consulta::Filtro curso = flistaint_consulta::filtroCurso(w->Combo1[0]->itemData(1).toInt());
    m.mide(QStringLiteral("flistaint: choose the most named course"), 100,
           [&] { w->Combo1[0]->setListIndex(0); },
           [&] {
               w->Combo1[0]->setListIndex(1);
               pinta();
           },
           [&] { leeListado(curso); });
    descarta();
});

} // namespace
