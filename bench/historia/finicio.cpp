// The main window on the large branch: opening it (the open course instances
// listed), each filter box set back to its all-entries choice (every course
// instance listed, 20 000), a header click over them all, and the
// single-value filters, each with the grid painted.
//
// Reference: the raw statement of the list the action shows, stepped over
// every row and column.
#include "historia.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "shell/finicio.h"
#include "shell/finicio_consulta.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace {

void pinta(historia::Contexto &c, finicio *w)
{
    c.pinta(*w->DBGrid1);
    c.check += w->cantidadCursos();
}

// Chooses entry `indice` of box `caja` unless it is chosen already.
void elige(finicio *w, int caja, int indice)
{
    if (w->Combo1[caja]->listIndex() != indice)
        w->Combo1[caja]->setListIndex(indice);
}

void grupo(historia::Medidor &m, historia::Contexto &c)
{
    finicio *w = nullptr;
    auto lista = [&] {
        const finicio_consulta::Consulta q = w->consultaCursos();
        c.leeCrudo(q.sql, q.parametros);
    };
    auto abre = [&] {
        w = ui::form<finicio>();
        w->show();
        historia::exigeAbierta(w, QStringLiteral("finicio"));
        pinta(c, w);
    };
    m.mide(QStringLiteral("finicio: open"), 300, [] {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }, abre, lista);
    ui::unloadAll();
    abre();

    // Every box on its all-entries choice but `caja`, which is on `indice`.
    auto todasMenos = [&](int caja, int indice) {
        return [&, caja, indice] {
            for (int otra : {1, 0, 5, 2, 3, 6, 7})
                if (otra != caja)
                    elige(w, otra, 0);
            elige(w, caja, indice);
        };
    };
    auto eligeYPinta = [&](int caja, int indice) {
        return [&, caja, indice] {
            w->Combo1[caja]->setListIndex(indice);
            pinta(c, w);
        };
    };

    // The all-entries choice of each box, from a single value of it.
    struct Caja
    {
        int caja;
        // The single value: "A-Abierto", a course, a teacher, December of
        // the current year for a lower date bound (a few hundred listed),
        // January for an upper one (most of the history listed).
        int valor;
        const char *nombre;
    };
    const Caja cajas[] = {
        {1, 1, "state"},        {0, 5, "course"},     {5, 5, "teacher"},    {2, 12, "start from"},
        {3, 1, "start up to"},  {6, 12, "end from"},  {7, 1, "end up to"},
    };
    for (const Caja &k : cajas)
        m.mide(QStringLiteral("finicio: %1 back to all (20 000)").arg(QLatin1String(k.nombre)), 100,
               todasMenos(k.caja, k.valor), eligeYPinta(k.caja, 0), lista);

    // A header click over every course instance: alternately by teacher and
    // by description.
    int vez = 0;
    m.mide(QStringLiteral("finicio: header click, all (20 000)"), 100, todasMenos(1, 0), [&] {
        emit w->DBGrid1->headClick(vez++ % 2 ? 2 : 8);
        pinta(c, w);
    }, lista);
    emit w->DBGrid1->headClick(2);

    // The single-value filters, from the all-entries choice.
    for (const Caja &k : cajas)
        m.mide(QStringLiteral("finicio: %1 one value").arg(QLatin1String(k.nombre)), 100, todasMenos(k.caja, 0),
               eligeYPinta(k.caja, k.valor), lista);

    if (m.incluye(QStringLiteral("finicio: state back"))) {
        const finicio_consulta::Consulta q = finicio_consulta::consultaCursos({}, finicio_consulta::ordenInicial());
        std::printf("    plans: list %s\n           keys %s\n           rows shown %s\n", qPrintable(c.plan(q.sql)),
                    qPrintable(c.plan(QStringLiteral("select nrocur from (") + q.sql + QStringLiteral(")"))),
                    qPrintable(c.plan(QStringLiteral("select * from (") + q.sql
                                      + QStringLiteral(") where nrocur in (1, 2, 3)"))));
    }
}

const historia::Registro registro("finicio", grupo);

} // namespace
