// The class-day window on the large branch: opening it on an open course
// instance, choosing another course instance and choosing another class date,
// in the totals view (the month and course totals beside the roll) and in the
// payments view (the first student's payments and sums), each with the roll,
// the totals grids and the payments grids painted.
//
// Reference: the raw statements that read what each action shows (the course
// list; the class dates, the course header, the roll, its counts, the day's,
// month's and course's collections and each roll line's month and course
// totals; in the payments view the first student's payments and sums).
#include "historia.h"

#include "attendance/fasist.h"
#include "platform/dates.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace {

// Two course instances under way on the file's day, and their students.
constexpr int kCursoA = 19900;
constexpr int kCursoB = 19950;

void pinta(historia::Contexto &c, ui::DataGrid *grilla)
{
    if (!grilla->isVisible())
        return;
    c.pinta(*grilla);
    c.check += grilla->recordCount();
}

void pintaTodo(historia::Contexto &c, fasist *w)
{
    for (ui::DataGrid *g : {w->DBGrid2, w->DBGrid1, w->DBGrid3, w->DBGrid4, w->DBGrid5})
        pinta(c, g);
}

// What the window shows for a course and a date, read with raw statements.
void referencia(historia::Contexto &c, int curso, const QString &fecha, bool pagos)
{
    const QString dia = fecha.left(10) + QStringLiteral(" 00:00:00");
    const QDate d = QDate::fromString(fecha.left(10), QStringLiteral("yyyy-MM-dd"));
    const QString manana = d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString mes = d.toString(QStringLiteral("MM/yyyy"));
    const QString c_ = QString::number(curso);
    c.leeCrudo(QStringLiteral("select b.estado, b.codpro, mp.nombre, b.fecini, b.fecfin, b.horario, b.cancuo, b.impcuo "
                              "from bascur b inner join maecur m on b.codcur = m.codcur "
                              "left join maepro mp on mp.codigo = b.codpro where b.nrocur = ?"),
               {c_});
    const QString lista = QStringLiteral("select codalu, apellido, nombres, asiste, nrocur, feccla from Consulta1 "
                                         "where nrocur = ? and feccla = ? order by apellido, nombres");
    c.leeCrudo(lista, {c_, dia});
    const QString cuenta =
        QStringLiteral("select count(asiste) from basasi where nrocur = ? and feccla = ? and asiste = ?");
    c.leeCrudo(cuenta, {c_, dia, 1});
    c.leeCrudo(cuenta, {c_, dia, 0});
    c.leeCrudo(QStringLiteral("select sum(importe) from pagos where curso = ? and fechahora >= ? and fechahora < ?"),
               {c_, dia, manana});
    c.leeCrudo(QStringLiteral("select sum(importe) from pagos where curso = ? and strftime('%m/%Y', fechahora) = ?"),
               {c_, mes});
    c.leeCrudo(QStringLiteral("select sum(importe) from pagos where curso = ?"), {c_});
    c.leeCrudo(QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = r.codalu and p.curso = ? "
                              "and strftime('%m/%Y', p.fechahora) = ?) from (") + lista + QStringLiteral(") r"),
               {c_, mes, c_, dia});
    c.leeCrudo(QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = r.codalu and p.curso = ?) "
                              "from (") + lista + QStringLiteral(") r"),
               {c_, c_, dia});
    if (pagos) {
        c.leeCrudo(QStringLiteral("select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos "
                                  "where alu = (select codalu from (") + lista + QStringLiteral(") limit 1) "
                                  "and curso = ? order by fechahora"),
                   {c_, dia, c_});
        c.leeCrudo(QStringLiteral("select codpag, sum(importe) as tot from pagos where alu = (select codalu from (")
                       + lista + QStringLiteral(") limit 1) and curso = ? group by codpag order by codpag"),
                   {c_, dia, c_});
    }
}

QString fechaCanonica(fasist *w)
{
    return dates::canonical(dates::parseDayFirstDate(w->textoFecha()));
}

int cursoElegido(fasist *w)
{
    return w->Combo1[0]->itemData(w->Combo1[0]->listIndex()).toInt();
}

void grupo(historia::Medidor &m, historia::Contexto &c)
{
    fasist *w = nullptr;
    auto abre = [&](const QString &seleccion) {
        return [&, seleccion] {
            Module1::seleccion = seleccion;
            w = ui::form<fasist>();
            w->show();
            historia::exigeAbierta(w, QStringLiteral("fasist"));
            pintaTodo(c, w);
        };
    };
    auto descarga = [] {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString cursos = QStringLiteral("select b.nrocur, m.descri from bascur b, maecur m where b.codcur = m.codcur "
                                          "and b.estado = 'A' order by m.descri, b.nrocur");
    // From the main window without a current course, then on its current
    // course, which the window chooses as it opens.
    m.mide(QStringLiteral("fasist: open"), 300, descarga, abre(QString()),
           [&] { c.leeCrudo(cursos); });
    m.mide(QStringLiteral("fasist: open on a course instance"), 300, descarga,
           abre(QString::number(kCursoA)), [&] {
               c.leeCrudo(cursos);
               referencia(c, kCursoA, fechaCanonica(w), false);
           });
    ui::unloadAll();
    abre(QString::number(kCursoA))();

    for (const bool pagos : {false, true}) {
        if (pagos)
            w->Option2[0]->setChecked(true);   // the payments view
        else
            w->Option2[1]->setChecked(true);   // the totals view
        const QString vista = pagos ? QStringLiteral(", payments view") : QString();

        // Alternately one course instance and the other.
        int vez = 0;
        m.mide(QStringLiteral("fasist: choose a course instance") + vista, 100, {}, [&] {
            const int curso = (vez++ % 2) ? kCursoB : kCursoA;
            w->Combo1[0]->setListIndex(w->Combo1[0]->findData(curso));
            pintaTodo(c, w);
        }, [&] {
            c.leeCrudo(QStringLiteral("select feccla from clases where nrocur = ? group by feccla order by feccla"),
                       {cursoElegido(w)});
            referencia(c, cursoElegido(w), fechaCanonica(w), pagos);
        });

        // Alternately the third and the fourth class date of the course.
        m.mide(QStringLiteral("fasist: choose a date") + vista, 100, {}, [&] {
            w->Combo1[1]->setListIndex(2 + vez++ % 2);
            pintaTodo(c, w);
        }, [&] { referencia(c, cursoElegido(w), fechaCanonica(w), pagos); });
    }

    if (m.incluye(QStringLiteral("fasist: choose"))) {
        const QString lista = QStringLiteral("select codalu from Consulta1 where nrocur = ? and feccla = ?");
        std::printf("    plans: month total %s\n           course total %s\n           line month totals %s\n"
                    "           line course totals %s\n           roll %s\n",
                    qPrintable(c.plan(QStringLiteral("select sum(importe) from pagos where curso = 1 and "
                                                     "strftime('%m/%Y', fechahora) = '01/2026'"))),
                    qPrintable(c.plan(QStringLiteral("select sum(importe) from pagos where curso = 1"))),
                    qPrintable(c.plan(QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = "
                                                     "r.codalu and p.curso = 1 and strftime('%m/%Y', p.fechahora) "
                                                     "= '01/2026') from (") + lista + QStringLiteral(") r"))),
                    qPrintable(c.plan(QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = "
                                                     "r.codalu and p.curso = 1) from (") + lista
                                      + QStringLiteral(") r"))),
                    qPrintable(c.plan(QStringLiteral("select codalu, apellido, nombres, asiste, nrocur, feccla "
                                                     "from Consulta1 where nrocur = 1 and feccla = '2026-01-01 "
                                                     "00:00:00' order by apellido, nombres"))));
        for (const char *sql :
             {"select sum(importe) from pagos where curso = 1 and fechahora >= '2026-01-01 00:00:00' "
              "and fechahora < '2026-01-02 00:00:00'",
              "select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos where alu = 1 and curso = 1 "
              "order by fechahora",
              "select codpag, sum(importe) as tot from pagos where alu = 1 and curso = 1 group by codpag "
              "order by codpag",
              "select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos "
              "where fechahora = '1800-01-01 00:00:00'",
              "select count(asiste) from basasi where nrocur = 1 and feccla = '2026-01-01 00:00:00' and asiste = 1",
              "select feccla from clases where nrocur = 1 group by feccla order by feccla"})
            std::printf("           %s\n             %s\n", sql, qPrintable(c.plan(QString::fromUtf8(sql))));
    }
}

const historia::Registro registro("fasist", grupo);

} // namespace
