// The student list over the 100 000 students of the large branch: opening it
// as the main window does without a current course instance (every list
// filled, every student listed, the grid painted), the enrolment filters a
// user chooses in it (a start date typed into "F. ini. desde" and left with
// Tab, a course code, a teacher and a situation chosen in their lists; each
// from the unfiltered list) and a click on the surname header of the
// unfiltered list, in each direction. The reference of each action is the
// plain statement of the listing the window shows (the students joined with
// their enrolment rows and course instances, grouped where the list shows
// each student once), stepped over every row. After each action it prints
// the plans of what the window read (its list, and the codes of a list read
// by code, or the rows shown of a list whose codes came with it) on the
// program's connection.
#include "historia.h"

#include "lists/flistalum.h"
#include "lists/flistalum_consulta.h"
#include "platform/db/recordset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <cstdio>

namespace {

const char *const kColumnas = "select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                              "ma.fechanacimiento, ma.estado, ma.email from maealu ma";
const char *const kInscripcion =
    " and ba.codalu = ma.codalu and ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur";
const char *const kAgrupa = " group by ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                            "ma.fechanacimiento, ma.estado, ma.email";

// The listing of the students with an enrolment that meets `condicion`.
QString listado(const char *condicion, bool agrupa)
{
    return QLatin1String(kColumnas) + QStringLiteral(", basasi ba, bascur bc where ") + QLatin1String(condicion)
           + QLatin1String(kInscripcion) + (agrupa ? QLatin1String(kAgrupa) : QLatin1String(""));
}

void descarta()
{
    if (ui::Form *f = ui::findForm(QStringLiteral("flistalum")))
        f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The plan of `sql` on the program's connection (where the list's temporary
// table is).
QString plan(const QString &sql, const QVariantList &parametros)
{
    QStringList pasos;
    for (db::Snapshot s = Module1::baseDatos->snapshot(QStringLiteral("explain query plan ") + sql, parametros);
         !s.eof(); s.moveNext())
        pasos << s.value(3).toString();
    return pasos.join(QStringLiteral("; "));
}

historia::Registro r("flistalum", [](historia::Medidor &m, historia::Contexto &c) {
    flistalum *w = nullptr;
    auto pinta = [&] {
        c.pinta(*w->DBGrid1);
        c.check += w->DBGrid1->recordCount();
    };
    auto abre = [&] {
        Module1::seleccion.clear();
        w = ui::form<flistalum>();
        w->show();
        historia::exigeAbierta(w, QStringLiteral("flistalum"));
        pinta();
    };
    // What the window read for the action just measured.
    auto planes = [&](const QString &accion) {
        if (!m.incluye(accion) || !w)
            return;
        const QString sql = w->DBGrid1->sql();
        const auto &consulta = w->consultaLista();
        std::printf("  (%d rows listed)\n", w->cantidadListada());
        if (!consulta.filasPorCodigo.isEmpty()) {
            // The codes came with the list; the rows shown are read by code.
            std::printf("  plan of the rows shown, by code: %s\n",
                        qPrintable(plan(QStringLiteral("select * from (") + consulta.filasPorCodigo
                                            + QStringLiteral("\n) where codalu in (?, ?, ?, ?)"),
                                        {1, 2, 3, 4})));
            return;
        }
        std::printf("  plan of the list: %s\n", qPrintable(plan(sql, consulta.parametros)));
        if (!w->DBGrid1->keyField().isEmpty())
            std::printf("  plan of its codes: %s\n",
                        qPrintable(plan(QStringLiteral("select codalu from (") + sql + QStringLiteral("\n)"),
                                        consulta.parametros)));
    };

    const QString todos = QLatin1String(kColumnas);
    const QString desde = listado("substr(ba.ini, 1, 6) >= ?", true);
    const QString curso = listado("(bc.codcur = ?)", false);
    const QString profesor = listado("bc.codpro = ?", false);
    const QString cursando = listado("ba.asiste = 0", true);
    const QString abandono = listado("ba.asiste = 1", true);
    const QString finalizo = listado("ba.asiste = 2", true);

    const QString abrir = QStringLiteral("flistalum: open (every student listed)");
    m.mide(abrir, 300, descarta, abre, [&] { c.leeCrudo(todos); });
    descarta();
    abre();
    planes(abrir);
    QApplication::setActiveWindow(w);

    // The filters the user chooses: those who started this year, the first
    // course in the list (by description), the first teacher, the students
    // under way.
    QLineEdit *inicio = w->MaskEdBox1[2];
    auto borraInicio = [&] {
        if (!inicio->displayText().startsWith(QLatin1Char('_'))) {
            inicio->setFocus();
            inicio->setText(QString());
            w->focusNext();
        }
    };
    const QString desdeEsteAnio = QStringLiteral("flistalum: start date from 01/01/26 typed");
    m.mide(desdeEsteAnio, 100,
           [&] {
               borraInicio();
               inicio->setFocus();
               inicio->setCursorPosition(0);
           },
           [&] {
               inicio->setText(QStringLiteral("010126"));
               w->focusNext();   // Tab: the box's check rebuilds the list
               pinta();
           },
           [&] { c.leeCrudo(desde, {QStringLiteral("260101")}); });
    planes(desdeEsteAnio);
    borraInicio();

    // A list's first entry chosen again, untimed.
    auto alPrincipio = [&](int lista) {
        return [&, lista] {
            if (w->Combo1[lista]->listIndex() != 0)
                w->Combo1[lista]->setListIndex(0);
        };
    };
    auto eligeEnLista = [&](const QString &accion, int lista, int entrada, const std::function<void()> &referencia) {
        m.mide(accion, 100, alPrincipio(lista),
               [&, lista, entrada] {
                   w->Combo1[lista]->setListIndex(entrada);
                   pinta();
               },
               referencia);
        planes(accion);
        alPrincipio(lista)();
    };
    const QVariant codcur = w->Combo1[0]->itemData(1);
    const QVariant codpro = w->Combo1[19]->itemData(1);
    eligeEnLista(QStringLiteral("flistalum: course code chosen"), 0, 1, [&] { c.leeCrudo(curso, {codcur}); });
    eligeEnLista(QStringLiteral("flistalum: teacher chosen"), 19, 1, [&] { c.leeCrudo(profesor, {codpro}); });
    eligeEnLista(QStringLiteral("flistalum: situation \"Cursando\" chosen"), 12, 1, [&] { c.leeCrudo(cursando); });
    eligeEnLista(QStringLiteral("flistalum: situation \"Abandono\" chosen"), 12, 2, [&] { c.leeCrudo(abandono); });
    eligeEnLista(QStringLiteral("flistalum: situation \"Finalizo\" chosen"), 12, 3, [&] { c.leeCrudo(finalizo); });

    // A header click on the list of every student, in each direction.
    for (bool descendente : {false, true}) {
        const QString orden = descendente ? QStringLiteral(" order by ma.apellido desc, ma.nombres")
                                          : QStringLiteral(" order by ma.apellido asc, ma.nombres");
        const QString accion = QStringLiteral("flistalum: surname header clicked, every student, %1")
                                   .arg(descendente ? QStringLiteral("descending") : QStringLiteral("ascending"));
        m.mide(accion, 100,
               [&, descendente] {
                   if (w->ordenDescendente() != descendente)
                       emit w->DBGrid1->headClick(0);
               },
               [&] {
                   emit w->DBGrid1->headClick(1);
                   pinta();
               },
               [&, orden] { c.leeCrudo(todos + orden); });
        planes(accion);
    }
    descarta();
});

} // namespace
