// The student modification window on the large branch: opening it (every
// student listed by surname, the first one shown) and its student search
// ("&Búsqueda", the dialog driven as the user does: the text typed, "&Buscar"
// clicked, the message answered or the dialog closed) for a surname nobody
// has, for a surname with an accent nobody has (every student of that surname
// without it is passed), for a surname some students have and for a code.
//
// Reference: the raw statements that read what the action shows: the list's
// codes in surname order and the rows of its first screenful (the first 50),
// plus, for opening, the first student's record.
#include "historia.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "students/fbuscaalu.h"
#include "students/fmodalu.h"
#include "students/fmodalu_datos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace {

void pinta(historia::Contexto &c, fmodalu *w)
{
    c.pinta(*w->DBGrid1);
    c.check += w->DBGrid1->recordCount() + w->DBGrid1->currentRow();
}

void grupo(historia::Medidor &m, historia::Contexto &c)
{
    const QString lista = fmodalu_datos::sqlLista(fmodalu_datos::Orden::Apellido);
    auto referencia = [&c, lista] {
        c.leeCrudo(QStringLiteral("select codalu from (") + lista + QStringLiteral(")"));
        c.leeCrudo(lista + QStringLiteral(" limit 50"));
    };
    fmodalu *w = nullptr;
    auto abre = [&] {
        w = ui::form<fmodalu>();
        w->show();
        historia::exigeAbierta(w, QStringLiteral("fmodalu"));
        pinta(c, w);
    };
    m.mide(QStringLiteral("fmodalu: open"), 300, [] {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }, abre, [&] {
        referencia();
        c.leeCrudo(QStringLiteral("select * from maealu where codalu = (select codalu from (") + lista
                   + QStringLiteral(") limit 1)"));
    });
    ui::unloadAll();
    abre();

    struct Busqueda
    {
        const char *texto;
        bool hallada;
        const char *nombre;
    };
    const Busqueda busquedas[] = {
        {"NADIE", false, "a surname nobody has"},
        {"zzz", false, "a surname after every other nobody has"},
        {"GARCÍA", false, "a surname with an accent nobody has"},
        {"molina", true, "a surname some students have"},
        {"54321", true, "a code"},
    };
    for (const Busqueda &b : busquedas) {
        const QString texto = QString::fromUtf8(b.texto);
        m.mide(QStringLiteral("fmodalu: search %1").arg(QLatin1String(b.nombre)), 100,
               [&] { w->DBGrid1->setCurrentRow(10); },
               [&, texto, hallada = b.hallada] {
                   ui::DialogScript guion;
                   guion.modal(QStringLiteral("fbuscaalu"), [&](ui::Form &f) {
                       auto &d = static_cast<fbuscaalu &>(f);
                       d.Text1->setText(texto);
                       d.command1[0]->click();
                       if (d.isLoaded())
                           d.command1[1]->click();
                   });
                   if (!hallada)
                       guion.answer(ui::Answer::Ok);
                   w->command1[3]->click();
                   pinta(c, w);
                   if ((w->DBGrid1->currentRow() != 10) != hallada)
                       std::printf("    %s: the search %s\n", qPrintable(texto), hallada ? "found nothing" : "found a row");
               },
               referencia);
    }
    if (m.incluye(QStringLiteral("fmodalu: search"))) {
        std::printf("    plans: search %s\n",
                    qPrintable(c.plan(QStringLiteral("select codalu, apellido from maealu where apellido >= 'N' "
                                                     "order by apellido, nombres, codalu"))));
    }
}

const historia::Registro registro("fmodalu", grupo);

} // namespace
