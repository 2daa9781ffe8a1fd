// One workstation of the soak (tests/soak): the program's windows driven as
// a secretary drives them, over and over, on a program folder that other
// workstations (processes like this one) use at the same time.
//
//   filial_soak_station <program folder> <station> <seconds> <output folder> <seed> [<role>]
//
// It prints "listo" once the program is up and starts when a line arrives on
// standard input, so that the coordinator lets every station go together.
// Each operation is one thing a user does in one window: register a student
// (sometimes assigning a course at once), correct a student's telephone,
// enrol a student through the course assignment, mark presence on the roll,
// take a payment in the payments grid, build a listing or the debts, try a
// backup. The station of role "intercambio" also exports the branch's text
// files and imports the head office's set of students once, a third of the
// way in (FILIAL_SOAK_IMPORTADOS students, 2000 when not set). Half way in,
// the station of role "congelada" stops itself inside its next commit
// (SIGSTOP, as a workstation on a hung network share; the coordinator
// continues it after FILIAL_SOAK_PARADA seconds), and seven tenths of the
// way in the station of role "lectura" holds a read of the file for
// FILIAL_SOAK_PARADA seconds (a long listing on a loaded machine). Every
// station tries one backup at a moment of its own.
//
// Those are the run's planned events. Each comes at its moment or, where an
// operation was under way then (a slow or busy machine), as soon as it ends;
// one refused because the file stayed busy is tried again, as the user told
// so would. The station ends once <seconds> have passed and each of its
// planned events has happened, however long its operations took. Only a hang
// keeps one from coming: FILIAL_SOAK_LIMITE seconds (600 when not set) after
// the run's end the station names on its error output the events that did
// not come, as a hang, and ends with status 3. FILIAL_SOAK_DEMORA_MS, for the
// tests, makes each operation take that much longer (a slow machine).
//
// Every operation is checked against the database afterwards and written to
// <output>/estacion-<n>.ops as "<t> <kind> <ms> <outcome> [<text>]" (t: ms
// since the start of the run): ms is what
// the user waited for the action that writes (the click, the key); outcome
// is "ok", "ocupada" (the user was told the file is busy), "conflicto" (told
// another user changed the data), "fin" (an error nobody trapped: the
// program would have ended; the station carries on as a program started
// again), "silenciosa" (not stored and nobody said so), "perdida" (not
// stored, and the window said it was), "duplicada" (stored twice) or "otro"
// (another refusal). What an operation's window told the user is read as a
// user reads it: a question is no refusal, and neither are the window's own
// words that it stored the work (a registration, a modification, a finished
// import). A read of the station's own that
// checks an operation and is refused because the file stayed busy past the
// wait makes the operation "ocupada" too (what it may have stored is
// journaled as uncertain: "marca-dudosa", "telefono-dudoso"; an import so
// refused is made again). What was stored, and what a window said it stored
// ("dicho alumno <surname>" for a registration), is journaled to
// <output>/estacion-<n>.diario, for the coordinator to find in the file.
#include "frozen_commit.h"
#include "program_start.h"
#include "attendance/fasist.h"
#include "attendance/fpag.h"
#include "courses/fasig.h"
#include "exchange/fexp_textos.h"
#include "exchange/fimp.h"
#include "exchange/fimp_secuencia.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/print/recording_canvas.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "shell/finicio.h"
#include "shell/forms.h"
#include "students/faltalum.h"
#include "students/fmodalu.h"
#include "database/fbac.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

// ---------------------------------------------------------------- the run

struct Corrida
{
    QString carpeta;
    int estacion = 0;
    int segundos = 0;
    QString salida;
    QString papel;            // "intercambio", "congelada", "lectura" or none
    QRandomGenerator azar;
    QFile ops;
    QFile diario;
    QStringList fines;        // untrapped errors of the operation under way
    int secuencia = 0;
    QList<qint32> propios;    // students this station registered
    QElapsedTimer reloj;      // from the start of the run
    qint64 ultimaEspera = 0;  // what the user waited for the last action timed
    QHash<QString, QString> ultimas;   // kind of operation -> the outcome it was last written with
};

Corrida *corrida = nullptr;

// A whole number of the environment above 0, else `porDefecto`.
int entornoPositivo(const char *nombre, int porDefecto)
{
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue(nombre, &ok);
    return ok && valor > 0 ? valor : porDefecto;
}

const QString kCodigoTomado =
    QStringLiteral("Número de socio dado de alta recientemente, se cambiará el número.");

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void linea(QFile &archivo, const QString &texto)
{
    archivo.write(texto.toUtf8() + '\n');
    archivo.flush();
}

void diario(const QString &texto)
{
    linea(corrida->diario, texto);
}

// The messages of an operation, and how it ended.
struct Resultado
{
    QString clase = QStringLiteral("ok");
    QString texto;
    qint64 ms = 0;
};

bool esOcupada(const QString &texto)
{
    return texto.contains(QStringLiteral("ocupada"), Qt::CaseInsensitive)
           || texto.contains(QStringLiteral("database is locked"), Qt::CaseInsensitive)
           || texto.contains(QStringLiteral("importando"), Qt::CaseInsensitive)
           || texto.endsWith(QStringLiteral("(5)")) || texto.startsWith(QStringLiteral("Error 5:"));
}

bool esConflicto(const QString &texto)
{
    return texto.contains(QStringLiteral("Otra terminal")) || texto.contains(QStringLiteral("Otro usuario"))
           || texto.contains(QStringLiteral("otra estación"), Qt::CaseInsensitive);
}

// The refusals among the messages a script saw: questions asked and the
// operation's own words that it stored the work (`exitos`) are none.
QStringList negativas(const ui::DialogScript &guion, const QStringList &exitos = {})
{
    QStringList n;
    for (const ui::ShownDialog &d : guion.shown())
        if (d.kind == ui::ShownDialog::Kind::Message && d.buttons == ui::Buttons::Ok && !exitos.contains(d.text))
            n << d.text;
    return n;
}

// The outcome of an operation whose work was not stored (or stored twice),
// from the refusals the user was told (negativas()) and, when the window
// said it stored the work, its words (`dicho`).
Resultado fallida(const QStringList &negativas, bool duplicada = false, const QString &dicho = {})
{
    Resultado r;
    if (!corrida->fines.isEmpty()) {
        r.clase = QStringLiteral("fin");
        r.texto = corrida->fines.first();
    } else if (duplicada) {
        r.clase = QStringLiteral("duplicada");
    } else if (!dicho.isEmpty()) {
        r.clase = QStringLiteral("perdida");
        r.texto = dicho;
    } else {
        r.clase = QStringLiteral("silenciosa");
        for (const QString &m : negativas) {
            r.texto = m;
            if (esOcupada(m)) {
                r.clase = QStringLiteral("ocupada");
                break;
            }
            if (esConflicto(m)) {
                r.clase = QStringLiteral("conflicto");
                break;
            }
            r.clase = QStringLiteral("otro");
        }
    }
    return r;
}

QString unaLinea(QString texto)
{
    return texto.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void registra(const QString &tipo, const Resultado &r)
{
    corrida->ultimas.insert(tipo, r.clase);
    linea(corrida->ops, QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(corrida->reloj.elapsed())
                            .arg(tipo)
                            .arg(r.ms)
                            .arg(r.clase, unaLinea(r.texto)));
}

// Times the action that writes.
qint64 mide(const std::function<void()> &accion)
{
    QElapsedTimer reloj;
    reloj.start();
    accion();
    corrida->ultimaEspera = reloj.elapsed();
    return corrida->ultimaEspera;
}

db::Database &base()
{
    return *Module1::baseDatos;
}

QString programa()
{
    return settings::programFolder();
}

void abreBase()
{
    Module1::baseDatos = db::Database::open(QDir(programa()).filePath(QStringLiteral("base1.mdb")),
                                            settings::current().password);
}

finicio *ventanaPrincipal()
{
    return ui::loadedForm<finicio>();
}

void muestraActiva(QWidget *w)
{
    w->show();
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w, 2000);
    settle();
}

// The program as the log-in leaves it: the main window on open courses.
void inicia()
{
    if (!Module1::baseDatos || !Module1::baseDatos->isOpen())
        abreBase();
    Module1::usuarioActual = QStringLiteral("ADMIN").leftJustified(10, QLatin1Char(' '));
    Module1::nivelUsuario = 1;
    Module1::ventanasAbiertas = 0;
    auto *w = ui::form<finicio>();
    muestraActiva(w);
    w->Combo1[1]->setListIndex(1);
    settle();
}

// After an error that would have ended the program: started again. A start
// that finds the file busy past the wait is told so and ends, as the
// program's start does: the user starts it again.
void reinicia()
{
    for (;;) {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Module1::baseDatos.reset();
        try {
            inicia();
            return;
        } catch (const db::Error &e) {
            if (!db::isBusyError(e))
                throw;
            registra(QStringLiteral("inicio"), Resultado{QStringLiteral("ocupada"), e.message(), 0});
        }
    }
}

void cierra(ui::Form *w)
{
    if (w && w->isLoaded()) {
        w->unload();
        settle();
    }
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
}

void escribe(QWidget *caja, const QString &texto)
{
    QTest::mouseClick(caja, Qt::LeftButton);
    settle();
    QTest::keyClicks(caja, texto);
    settle();
}

qint32 entero(const QVariant &v)
{
    return qint32(v.toLongLong());
}

// A read of the station's own that checks what an operation stored, refused
// because another workstation held the file past the wait: the operation
// was refused and told, as the user's own read would have been.
struct ComprobacionOcupada
{
    QString texto;
};

template <class F>
auto comprobando(F &&lectura)
{
    try {
        return lectura();
    } catch (const db::Error &e) {
        if (!db::isBusyError(e))
            throw;
        throw ComprobacionOcupada{e.message()};
    }
}

QVariant lee(const QString &sql, const QVariantList &params)
{
    return comprobando([&] { return base().scalar(sql, params); });
}

int cuenta(const QString &sql, const QVariantList &params)
{
    return lee(sql, params).toInt();
}

// ---------------------------------------------------------------- operations

// The course-assignment dialog, shown by whoever opens it: links the course
// of line `linea` of the available list and accepts. Returns the course
// linked (0 when none).
qint32 *cursoLigado = nullptr;

void asignaCurso(ui::Form &form)
{
    auto *d = qobject_cast<fasig *>(&form);
    if (!d || d->List2->count() == 0) {
        form.unload();
        return;
    }
    // The workstations' own course instances, whose dates take today's.
    QList<int> filas;
    for (int i = 0; i < d->List2->count(); ++i)
        if (d->List2->item(i)->data(Qt::UserRole).toLongLong() > 2000)
            filas << i;
    if (filas.isEmpty()) {
        form.unload();
        return;
    }
    const int fila = filas.at(int(corrida->azar.bounded(filas.size())));
    d->List2->setCurrentRow(fila);
    d->List2->item(fila)->setSelected(true);
    const qint32 nrocur = entero(d->List2->item(fila)->data(Qt::UserRole));
    click(d->command1[0]);
    if (cursoLigado)
        *cursoLigado = nrocur;
    qint64 ms = mide([d] { click(d->command1[2]); });
    Q_UNUSED(ms);
    if (d->isLoaded())
        d->unload();   // refused: the user gives up on it
}

void alta()
{
    ui::DialogScript guion;
    auto *w = qobject_cast<faltalum *>(ui::formByName(QStringLiteral("faltalum")));
    if (!w)
        return;
    muestraActiva(w);
    const QString apellido = QStringLiteral("SOAK%1X%2").arg(corrida->estacion).arg(++corrida->secuencia);
    escribe(w->text1[0], apellido);
    escribe(w->text1[1], QStringLiteral("PRUEBA"));
    const bool asigna = corrida->azar.bounded(3) == 0;
    qint32 ligado = 0;
    if (asigna) {
        cursoLigado = &ligado;
        guion.answer(ui::Answer::Yes).modal(QStringLiteral("fasig"), asignaCurso);
    }
    Resultado r;
    r.ms = mide([w] { click(w->command1[1]); });
    // A code another workstation took meanwhile: the window shows the next
    // one and the user saves again.
    for (int vez = 0; vez < 10 && guion.messageTexts().contains(kCodigoTomado)
                      && cuenta(QStringLiteral("select count(*) from maealu where apellido = ?"), {apellido}) == 0;
         ++vez) {
        guion.clearShown();
        if (asigna)
            guion.answer(ui::Answer::Yes).modal(QStringLiteral("fasig"), asignaCurso);
        r.ms = mide([w] { click(w->command1[1]); });
    }
    cursoLigado = nullptr;
    // What the window said: stored, in its own words, or why not.
    const QString exito = QStringLiteral("El Alumno : PRUEBA ") + apellido + res(268);
    const bool dicho = guion.messageTexts().contains(exito);
    if (dicho)
        diario(QStringLiteral("dicho alumno %1").arg(apellido));
    const QStringList mensajes = negativas(guion, {exito});
    db::Snapshot s = comprobando(
        [&] { return base().snapshot(QStringLiteral("select codalu from maealu where apellido = ?"), {apellido}); });
    if (s.recordCount() == 1) {
        const qint32 codalu = entero(s.value(0));
        corrida->propios.append(codalu);
        diario(QStringLiteral("alumno %1 %2").arg(codalu).arg(apellido));
        if (ligado != 0) {
            if (cuenta(QStringLiteral("select count(*) from basasi where nrocur = ? and codalu = ? and feccla = ?"),
                       {ligado, codalu, QDate(1900, 1, 1)})
                == 1) {
                diario(QStringLiteral("inscripcion %1 %2").arg(ligado).arg(codalu));
            } else {
                registra(QStringLiteral("inscripcion"), fallida(mensajes));
            }
        }
    } else {
        const qint64 ms = r.ms;
        r = fallida(mensajes, s.recordCount() > 1, dicho ? exito : QString());
        r.ms = ms;
    }
    registra(QStringLiteral("alta"), r);
    cierra(w);
}

void modificacion()
{
    if (corrida->propios.isEmpty())
        return;
    const qint32 codalu = corrida->propios.at(int(corrida->azar.bounded(corrida->propios.size())));
    ui::DialogScript guion;
    Module1::seleccion = QStringLiteral("A%1").arg(codalu);
    auto *w = qobject_cast<fmodalu *>(ui::formByName(QStringLiteral("fmodalu")));
    if (!w)
        return;
    muestraActiva(w);
    const QString telefono = QStringLiteral("%1").arg(corrida->azar.bounded(10000000, 99999999));
    Resultado r;
    if (w->DBGrid1->value(w->DBGrid1->currentRow(), QStringLiteral("codalu")).toLongLong() != codalu) {
        r.clase = QStringLiteral("otro");
        r.texto = QStringLiteral("no se encontró el alumno en la lista");
    } else {
        w->text1[7]->setFocus();
        w->text1[7]->selectAll();
        QTest::keyClick(w->text1[7], Qt::Key_Delete);
        QTest::keyClicks(w->text1[7], telefono);
        settle();
        r.ms = mide([w] { click(w->command1[1]); });
        // Told stored: the file must hold it, whatever the check below reads.
        const bool dicho = guion.messageTexts().contains(res(279));
        if (dicho)
            diario(QStringLiteral("telefono %1 %2").arg(codalu).arg(telefono));
        QString guardado;
        try {
            guardado = lee(QStringLiteral("select telefono from maealu where codalu = ?"), {codalu}).toString();
        } catch (const ComprobacionOcupada &) {
            diario(QStringLiteral("telefono-dudoso %1 %2").arg(codalu).arg(telefono));
            throw;
        }
        if (guardado == telefono) {
            if (!dicho)
                diario(QStringLiteral("telefono %1 %2").arg(codalu).arg(telefono));
        } else {
            const qint64 ms = r.ms;
            r = fallida(negativas(guion, {res(279)}), false, dicho ? res(279) : QString());
            r.ms = ms;
        }
    }
    registra(QStringLiteral("modificacion"), r);
    cierra(w);
}

// A student of the shared pool enrolled through the course assignment, as
// the modification window opens it: two stations may enrol the same one.
void inscripcion()
{
    const qint32 codalu = 900001 + qint32(corrida->azar.bounded(40));
    ui::DialogScript guion;
    qint32 ligado = 0;
    cursoLigado = &ligado;
    guion.modal(QStringLiteral("fasig"), asignaCurso);
    Module1::alumnoActual = codalu;
    Module1::origenAsignacion = 2;
    Resultado r;
    QElapsedTimer reloj;
    reloj.start();
    if (ui::Form *f = ui::formByName(QStringLiteral("fasig")))
        f->showModal();
    r.ms = reloj.elapsed();
    cursoLigado = nullptr;
    if (ligado == 0)
        return;
    if (cuenta(QStringLiteral("select count(*) from basasi where nrocur = ? and codalu = ? and feccla = ?"),
               {ligado, codalu, QDate(1900, 1, 1)})
        == 1) {
        const QStringList mensajes = negativas(guion);
        // Enrolled by another station meanwhile and said so: not this one's.
        if (!mensajes.isEmpty() || !corrida->fines.isEmpty())
            r = fallida(mensajes);
        else
            diario(QStringLiteral("inscripcion %1 %2").arg(ligado).arg(codalu));
    } else {
        r = fallida(negativas(guion));
    }
    r.ms = reloj.elapsed();
    registra(QStringLiteral("inscripcion"), r);
}

fasist *abreAsistencia()
{
    Module1::seleccion = QString::number(2000 + corrida->estacion);
    auto *w = qobject_cast<fasist *>(ui::formByName(QStringLiteral("fasist")));
    if (!w)
        return nullptr;
    muestraActiva(w);
    return w;
}

// The class date `dias` days back chosen in load mode: its roll generated.
bool eligeFecha(fasist *w, int dias)
{
    const QString fecha = dates::dayFirst(QDate::currentDate().addDays(-dias));
    const int i = w->Combo1[1]->findText(fecha);
    if (i < 0)
        return false;
    if (w->Combo1[1]->listIndex() != i)
        w->Combo1[1]->setListIndex(i);
    settle();
    return true;
}

// The student of row `fila` of the roll made current, as the arrow keys do.
void eligeAlumno(fasist *w, int fila)
{
    w->DBGrid2->setFocus();
    settle();
    w->DBGrid2->setCurrentCell(fila, 3);
    settle();
}

void marcas()
{
    ui::DialogScript guion;
    fasist *w = abreAsistencia();
    if (!w)
        return;
    const int dias = int(corrida->azar.bounded(10));
    {
        Resultado r;
        r.ms = mide([w] { click(w->Option1[1]); });
        if (!eligeFecha(w, dias) || w->DBGrid2->recordCount() == 0) {
            r = fallida(negativas(guion));
            registra(QStringLiteral("lista"), r);
            cierra(w);
            return;
        }
        registra(QStringLiteral("lista"), r);
    }
    const QDate fecha = QDate::currentDate().addDays(-dias);
    const qint32 curso = 2000 + corrida->estacion;
    // The roll taken as the class starts: a dozen students one after another.
    for (int k = 0; k < 12; ++k) {
        guion.clearShown();
        const int fila = int(corrida->azar.bounded(w->DBGrid2->recordCount()));
        const qint32 codalu = entero(w->DBGrid2->value(fila, 0));
        const int valor = int(corrida->azar.bounded(2));
        eligeAlumno(w, fila);
        Resultado r;
        r.ms = mide([w, valor] {
            QTest::keyClick(w->DBGrid2, valor == 1 ? 's' : 'n');
            settle();
        });
        QVariant guardado;
        try {
            guardado = lee(QStringLiteral("select asiste from basasi where nrocur = ? and codalu = ? and feccla = ?"),
                           {curso, codalu, fecha});
        } catch (const ComprobacionOcupada &o) {
            diario(QStringLiteral("marca-dudosa %1 %2 %3 %4")
                       .arg(curso).arg(codalu).arg(fecha.toString(Qt::ISODate)).arg(valor));
            registra(QStringLiteral("marca"), Resultado{QStringLiteral("ocupada"), o.texto, r.ms});
            continue;
        }
        if (!guardado.isNull() && guardado.toInt() == valor) {
            diario(QStringLiteral("marca %1 %2 %3 %4").arg(curso).arg(codalu).arg(fecha.toString(Qt::ISODate)).arg(valor));
        } else {
            r = fallida(negativas(guion));
            std::fprintf(stderr, "marca: fila %d/%d col %d foco %s carga %d valor %d guardado %s\n", fila,
                         w->DBGrid2->currentRow(), w->DBGrid2->currentColumn(),
                         QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "-",
                         int(w->Option1[1]->isChecked()), valor, qPrintable(guardado.toString()));
            // What the user now sees stored is what the file must keep.
            if (!guardado.isNull())
                diario(QStringLiteral("marca %1 %2 %3 %4")
                           .arg(curso).arg(codalu).arg(fecha.toString(Qt::ISODate)).arg(guardado.toInt()));
        }
        registra(QStringLiteral("marca"), r);
        if (!corrida->fines.isEmpty())
            break;
    }
    cierra(w);
}

void pago()
{
    ui::DialogScript guion;
    fasist *w = abreAsistencia();
    if (!w)
        return;
    click(w->Option1[1]);
    if (!eligeFecha(w, 0) || w->DBGrid2->recordCount() == 0) {
        registra(QStringLiteral("pago"), fallida(negativas(guion)));
        cierra(w);
        return;
    }
    click(w->Option2[0]);
    eligeAlumno(w, int(corrida->azar.bounded(w->DBGrid2->recordCount())));
    ui::DataGrid *g = w->DBGrid4;
    const int nueva = g->recordCount();
    const QString descripcion = QStringLiteral("S%1P%2").arg(corrida->estacion).arg(++corrida->secuencia);
    // The keys go where the user types: the focus of the window, also when
    // another window (a notice) took the activation a moment.
    auto destino = [w, g]() -> QWidget * {
        if (QWidget *f = QApplication::focusWidget())
            return f;
        return w->focusWidget() ? w->focusWidget() : g;
    };
    auto teclea = [&destino](const QString &texto) {
        for (const QChar c : texto)
            QTest::keyClicks(destino(), QString(c));
        settle();
    };
    auto tecla = [&destino](Qt::Key k) {
        QTest::keyClick(destino(), k);
        settle();
    };
    // The new line: the window fills its date, course, student and user;
    // the date typed again takes the moment, so that a student may pay
    // twice a day.
    g->setFocus();
    settle();
    g->setCurrentCell(nueva, 0);
    settle();
    Resultado r;
    {
        teclea(dates::dayFirst(QDate::currentDate()));
        tecla(Qt::Key_Tab);
        teclea(QStringLiteral("1"));
        tecla(Qt::Key_Tab);
        teclea(descripcion);
        tecla(Qt::Key_Tab);
        teclea(QStringLiteral("1500"));
        r.ms = mide([&tecla] { tecla(Qt::Key_Return); });
        const int guardados = cuenta(QStringLiteral("select count(*) from pagos where descrip = ?"), {descripcion});
        if (guardados == 1)
            diario(QStringLiteral("pago %1").arg(descripcion));
        else
            r = Resultado{fallida(negativas(guion), guardados > 1).clase,
                          fallida(negativas(guion)).texto, r.ms};
        if (g->isAddingNew()) {
            g->cancelLine();
            settle();
        }
    }
    registra(QStringLiteral("pago"), r);
    cierra(w);
}

void listado(bool deudas)
{
    ui::DialogScript guion;
    Module1::seleccion = QString::number(2000 + corrida->estacion);
    auto *w = qobject_cast<fpag *>(ui::formByName(QStringLiteral("fpag")));
    if (!w)
        return;
    Resultado r;
    r.ms = mide([w, deudas] {
        muestraActiva(w);
        if (deudas) {
            click(w->Option1[2]);
            click(w->command1[3]);
        } else {
            click(w->Option1[1]);
        }
    });
    if (!negativas(guion).isEmpty() || !corrida->fines.isEmpty())
        r = Resultado{fallida(negativas(guion)).clase, fallida(negativas(guion)).texto, r.ms};
    registra(deudas ? QStringLiteral("deudas") : QStringLiteral("listado"), r);
    cierra(w);
}

void respaldo()
{
    finicio *p = ventanaPrincipal();
    if (!p || Module1::ventanasAbiertas != 0)
        return;
    ui::DialogScript guion;
    const QString destino = QDir(corrida->salida).filePath(QStringLiteral("backup-%1").arg(corrida->estacion));
    QDir().mkpath(destino);
    // The progress window runs the job and closes, however long the job
    // takes; only a hang keeps it open past the station's limit.
    const qint64 limite = qint64(entornoPositivo("FILIAL_SOAK_LIMITE", 600)) * 1000;
    bool colgada = false;
    guion.saveFile(QDir(destino).filePath(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), [limite, &colgada](ui::Form &form) {
            auto *f = qobject_cast<fbac *>(&form);
            if (f) {
                f->Timer1->setInterval(5);
                f->Timer2->setInterval(20);
            }
            QPointer<ui::Form> vivo(&form);
            QElapsedTimer reloj;
            reloj.start();
            while (vivo && vivo->isLoaded() && reloj.elapsed() < limite)
                QTest::qWait(5);
            colgada = vivo && vivo->isLoaded();
        });
    Resultado r;
    r.ms = mide([p] { p->command1[0]->click(); settle(); });
    // Refused while other programs have the file open: told, and the
    // connection is open again.
    if (colgada)
        r = Resultado{QStringLiteral("colgada"),
                      QStringLiteral("the backup's window was still open after %1 s: a hang").arg(limite / 1000),
                      r.ms};
    else if (!corrida->fines.isEmpty() || !Module1::baseDatos)
        r = fallida(negativas(guion));
    else if (!guion.messageTexts().isEmpty())
        r.texto = guion.messageTexts().constLast();
    registra(QStringLiteral("backup"), r);
}

// A read of the file held for `ms` (a long listing, the debts on a loaded
// machine): meanwhile every other workstation's commit waits for it.
void lecturaLarga(int ms)
{
    Resultado r;
    r.ms = mide([&] {
        try {
            db::Transaction t(base(), db::Transaction::Read::Only);
            base().scalar(QStringLiteral("select count(*) from maealu"));
            QThread::msleep(ulong(ms));
            t.commit();
        } catch (const db::Error &e) {
            if (!db::isBusyError(e))
                throw;
            r.clase = QStringLiteral("ocupada");
            r.texto = e.message();
        }
    });
    registra(QStringLiteral("lectura"), r);
}

// ---------------------------------------------------------------- the exchange

class PasosDePrueba : public fimp_secuencia::PasosExternos
{
public:
    fimp_secuencia::Extraccion descomprimeArchivo(int, const QString &, const fimp_secuencia::Entorno &) override
    {
        return fimp_secuencia::Extraccion::Hecha;
    }
    bool convierte(int, const QString &carpeta, const fimp_secuencia::Entorno &) override
    {
        // The converted set waits beside the folder, as ORV902 would write it.
        const QDir origen(QDir(corrida->carpeta).filePath(QStringLiteral("juego")));
        for (const QString &nombre : origen.entryList(QDir::Files)) {
            QFile::remove(QDir(carpeta).filePath(nombre));
            QFile::copy(origen.filePath(nombre), QDir(carpeta).filePath(nombre));
        }
        return true;
    }
    void borraConvertidos(const QString &) override {}
};

void exportacion()
{
    Resultado r;
    const QString ocen = settings::current().ocenFolder();
    QDir().mkpath(ocen);
    r.ms = mide([&ocen, &r] {
        try {
            fexp_textos::generaArchivosTexto(base(), ocen, QDate::currentDate(), {[](const QString &) {}, {}, {}});
        } catch (const std::exception &e) {
            r.clase = db::isBusyError(e) ? QStringLiteral("ocupada") : QStringLiteral("otro");
            r.texto = ui::errorText(e);
        }
    });
    if (r.clase == QLatin1String("ok"))
        diario(QStringLiteral("exportacion %1").arg(ocen));
    registra(QStringLiteral("exportacion"), r);
}

void importacion()
{
    ui::DialogScript guion;
    QFile archivo(QDir(settings::current().filialFolder()).filePath(QStringLiteral("FILIAL.012")));
    if (archivo.open(QIODevice::WriteOnly))
        archivo.write("archivo");
    archivo.close();
    auto *w = qobject_cast<fimp *>(ui::formByName(QStringLiteral("fimp")));
    if (!w)
        return;
    muestraActiva(w);
    w->usaSustitutos(std::make_unique<PasosDePrueba>());
    w->Text1[0]->setText(QStringLiteral("12"));
    w->Text1[1]->setText(QStringLiteral("12"));
    Resultado r;
    r.ms = mide([w] { click(w->command1[0]); });
    // Every student of the set is there once the import says it finished,
    // whatever the check below reads.
    const bool terminada = guion.messageTexts().contains(res(499));
    if (terminada)
        diario(QStringLiteral("importacion"));
    const int importados = qEnvironmentVariableIntValue("FILIAL_SOAK_IMPORTADOS") > 0
                               ? qEnvironmentVariableIntValue("FILIAL_SOAK_IMPORTADOS")
                               : 2000;
    const int hallados = cuenta(QStringLiteral("select count(*) from maealu where codalu between ? and ?"),
                                {600001, 600000 + importados});
    if (!terminada || hallados != importados) {
        const qint64 ms = r.ms;
        r = fallida(negativas(guion, {res(499)}), false, terminada ? res(499) : QString());
        r.ms = ms;
    }
    for (const QString &m : guion.messageTexts())
        if (m.startsWith(res(508)))
            r = Resultado{QStringLiteral("otro"), m, r.ms};
    registra(QStringLiteral("importacion"), r);
    Module1::datosImportados = 0;
    cierra(w);
}

} // namespace

int main(int argc, char **argv)
{
    program_start::plataformaPorOmision();
    ui::preferSpanishSystemLocale();
    ui::Application app(argc, argv);
    program_start::preparaInterfaz();
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <program folder> <station> <seconds> <output folder> <seed>"
                             " [intercambio|congelada|lectura]\n",
                     argv[0]);
        return 2;
    }
    Corrida c;
    corrida = &c;
    c.carpeta = QString::fromLocal8Bit(argv[1]);
    c.estacion = QString::fromLocal8Bit(argv[2]).toInt();
    c.segundos = QString::fromLocal8Bit(argv[3]).toInt();
    c.salida = QString::fromLocal8Bit(argv[4]);
    c.azar.seed(QString::fromLocal8Bit(argv[5]).toUInt());
    c.papel = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    const int parada = qEnvironmentVariableIntValue("FILIAL_SOAK_PARADA") * 1000;
    c.ops.setFileName(QDir(c.salida).filePath(QStringLiteral("estacion-%1.ops").arg(c.estacion)));
    c.diario.setFileName(QDir(c.salida).filePath(QStringLiteral("estacion-%1.diario").arg(c.estacion)));
    if (!c.ops.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !c.diario.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write into %s\n", argv[4]);
        return 2;
    }

    if (!program_start::cargaAjustes(c.carpeta))
        return 1;
    if (c.papel == QLatin1String("congelada") && !frozen_commit::install()) {
        std::fprintf(stderr, "the engine refused the file layer that freezes a commit\n");
        return 2;
    }
    // Every dialog is answered as a user would, or safely (OK, No, closed).
    ui::setDialogFailureHandler([](const QString &) {});
    ui::setUntrappedHandler([](const std::exception &error) { corrida->fines.append(ui::errorText(error)); });
    finicio::setFinPrograma([](int) {});
    Module1::setFuenteImpresoras([] {
        return std::make_unique<print::RecordingPrinters>(QStringList{QStringLiteral("LASER")},
                                                          QStringLiteral("LASER"));
    });
    for (const char *name : {"fexist", "fimpr"}) {
        const QString nombre = QString::fromLatin1(name);
        ui::registerFormMaker(nombre, [nombre]() -> ui::Form * {
            if (ui::Form *f = ui::findForm(nombre))
                return f;
            auto *f = new ui::Form();
            f->setObjectName(nombre);
            f->load();
            return f;
        });
    }
    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40, QLatin1Char(' '));
    c.reloj.start();
    reinicia();

    std::printf("listo\n");
    std::fflush(stdout);
    std::string linea;
    std::getline(std::cin, linea);

    QElapsedTimer &reloj = c.reloj;
    reloj.start();
    const qint64 fin = qint64(c.segundos) * 1000;
    const qint64 limite = fin + qint64(entornoPositivo("FILIAL_SOAK_LIMITE", 600)) * 1000;
    const ulong demora = ulong(qMax(0, qEnvironmentVariableIntValue("FILIAL_SOAK_DEMORA_MS")));
    bool exportada = c.papel != QLatin1String("intercambio");
    bool intercambiado = c.papel != QLatin1String("intercambio");
    bool armada = c.papel != QLatin1String("congelada");
    bool leida = c.papel != QLatin1String("lectura");
    bool respaldado = false;
    // The planned events that have not happened yet.
    const auto faltan = [&] {
        QStringList f;
        if (!exportada)
            f << QStringLiteral("the export");
        if (!intercambiado)
            f << QStringLiteral("the import");
        if (!armada || frozen_commit::pending())
            f << QStringLiteral("the commit stopped inside");
        if (!leida)
            f << QStringLiteral("the held read");
        if (!respaldado)
            f << QStringLiteral("the backup (put off while windows are counted open: %1 now)")
                     .arg(Module1::ventanasAbiertas);
        return f;
    };
    // A planned operation happened unless it was refused because the file
    // stayed busy: the user told so tries again.
    const auto hecha = [&c](const QString &tipo) {
        const QString clase = c.ultimas.value(tipo);
        return !clase.isEmpty() && clase != QLatin1String("ocupada");
    };
    // One operation; what it lets out is told as the program would tell it,
    // and the station goes on as a program started again.
    const auto opera = [&c, demora](const QString &tipo, const std::function<void()> &operacion) {
        c.ultimas.remove(tipo);
        if (demora > 0)
            QThread::msleep(demora);
        try {
            operacion();
            return;
        } catch (const ComprobacionOcupada &o) {
            registra(tipo, Resultado{QStringLiteral("ocupada"), o.texto + QStringLiteral(" (al comprobar)"),
                                     c.ultimaEspera});
        } catch (const std::exception &e) {
            c.fines.append(ui::errorText(e));
            registra(tipo, fallida({}));
            c.fines.clear();
        }
        reinicia();
    };
    while (reloj.elapsed() < fin || !faltan().isEmpty()) {
        if (reloj.elapsed() >= limite) {
            std::fprintf(stderr, "station %d: %lld s after the run's end %s had not happened: a hang\n", c.estacion,
                         qlonglong((reloj.elapsed() - fin) / 1000), qPrintable(faltan().join(QStringLiteral(", "))));
            ui::unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Module1::baseDatos.reset();
            return 3;
        }
        c.fines.clear();
        if (!armada && reloj.elapsed() > fin / 2) {
            // The next commit of this station stops it inside.
            armada = true;
            frozen_commit::arm();
        }
        if (!intercambiado && reloj.elapsed() > fin / 3) {
            if (!exportada) {
                opera(QStringLiteral("exportacion"), exportacion);
                exportada = hecha(QStringLiteral("exportacion"));
            }
            if (exportada && c.fines.isEmpty()) {
                opera(QStringLiteral("importacion"), importacion);
                intercambiado = hecha(QStringLiteral("importacion"));
            }
        } else if (!leida && reloj.elapsed() > fin * 7 / 10) {
            opera(QStringLiteral("lectura"), [parada] { lecturaLarga(parada); });
            leida = hecha(QStringLiteral("lectura"));
        } else if (!respaldado && reloj.elapsed() > fin * (30 + 7 * c.estacion % 40) / 100) {
            // Tried, whatever the answer: a backup refused while other
            // workstations have the file open is what the user is told.
            opera(QStringLiteral("backup"), respaldo);
            respaldado = c.ultimas.contains(QStringLiteral("backup"));
        } else {
            const int n = int(c.azar.bounded(100));
            if (n < 20)
                opera(QStringLiteral("alta"), alta);
            else if (n < 30)
                opera(QStringLiteral("modificacion"), modificacion);
            else if (n < 45)
                opera(QStringLiteral("inscripcion"), inscripcion);
            else if (n < 75)
                opera(QStringLiteral("marca"), marcas);
            else if (n < 92)
                opera(QStringLiteral("pago"), pago);
            else if (n < 97)
                opera(QStringLiteral("listado"), [] { listado(false); });
            else
                opera(QStringLiteral("deudas"), [] { listado(true); });
        }
        if (!c.fines.isEmpty() || !Module1::baseDatos || !ventanaPrincipal())
            reinicia();
    }
    ui::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Module1::baseDatos.reset();
    std::printf("fin\n");
    return 0;
}
