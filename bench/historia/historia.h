#pragma once
// The file of a large branch after years of use, and the measuring of the
// daily windows on it.
//
// The file: 100 000 students, 300 courses, 200 teachers, 20 000 course
// instances over the eight years before the file's day (14 weekly class dates
// each, 280 000), 150 000 enrolments with 13 attendance rows each (1 950 000, over
// two million rows of basasi with the enrolment rows), 300 000 payments,
// 20 000 prospects and 50 000 issued certificates. It is written through the
// program's own connection after the start-up's schema steps and the version
// upgrade, and the start-up's index step runs last, as the next start does:
// the collation, the views and the indexes are those of a file in use.
//
// The measuring: each group opens its window as a user does and times its
// actions (`Medidor::mide`), alternately with a reference made of raw
// SQLCipher statements on a connection of its own, after a warm-up.
#include "platform/db/database.h"

#include <QDate>
#include <QImage>
#include <QWidget>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <vector>

namespace ui { class Form; }

namespace historia {

inline const QString kKey = QStringLiteral("clave de prueba");

inline constexpr int kAlumnos = 100000;
inline constexpr int kCursos = 300;          // maecur
inline constexpr int kProfesores = 200;      // maepro
inline constexpr int kInstancias = 20000;    // bascur
inline constexpr int kClases = 14;           // class dates of an instance
inline constexpr int kInscripciones = 150000;
inline constexpr int kAsistencias = 13;      // attendance rows of an enrolment
inline constexpr int kPagos = 300000;
inline constexpr int kInteresados = 20000;
inline constexpr int kCertificados = 50000;

// The file's day: the day it was written, from the clock, so that the
// windows, which take their dates from the clock (the listings window opens
// on 1 January of this year), find the same years of history behind them
// whenever the benchmark runs. The last instances are under way on it.
QDate hoy();
// The day of the file at `path`, written by creaArchivo(): the start of its
// last course instance tells it. A null date when it is no such file.
QDate diaDelArchivo(const QString &path);
// Whether a kept file still stands for today: written at most a week ago, in
// this year. An older one is written again, so the figures of a run mean the
// same whenever it runs.
bool vigente(const QDate &dia);
// Makes `dia` the day hoy() gives (the day of a kept file).
void fijaHoy(const QDate &dia);
// The start of instance `nrocur` (1 to kInstancias): one every few days from
// January 2019 on, in number order.
QDate inicioInstancia(int nrocur);
// The class date `n` (0 to kClases - 1) of instance `nrocur`: weekly.
QDate claseInstancia(int nrocur, int n);
// The course instance and student of enrolment `k` (0 to kInscripciones - 1).
int instanciaDeInscripcion(int k);
int alumnoDeInscripcion(int k);

// Writes the file at `path` (it must not exist), keyed with kKey, for
// today's date, which hoy() gives from then on. Prints what it does and how
// long each part takes.
void creaArchivo(const QString &path);

// What a group of actions gets: the file, a raw connection of its own on it
// (read-only, the program's collation and like() registered, the layer's
// page cache) and a checksum to which the actions add what they read, so
// nothing is optimised away.
struct Contexto
{
    QString path;
    sqlite3 *raw = nullptr;
    qint64 check = 0;

    // Steps `sql` over every row on the raw connection, every column read.
    int leeCrudo(const QString &sql, const QVariantList &params = {});
    // The plan of `sql` on the raw connection.
    QString plan(const QString &sql);
    // Paints `w` as the screen would (what a user waits for after an action)
    // and adds a pixel of it to the checksum.
    void pinta(QWidget &w);

private:
    QImage imagen_;
};

// How many times the rounds asked for a busy machine may take, at most.
inline constexpr int kMasCorridas = 4;

class Medidor
{
public:
    Medidor(Contexto &contexto, int corridas, const QString &filtro);

    // Times the action `nombre`: `ventana` is the user's action through the
    // window, `prepara` (untimed, may be empty) puts the window back where
    // the action starts, `referencia` the raw statements that read what the
    // action shows; without one, the reference is a raw read of every row
    // and column of maealu, the yardstick of the machine's speed. A warm-up
    // of each side comes first, then the two sides in turns, `corridas`
    // rounds or more, up to kMasCorridas times as many on a busy machine
    // (bench/interleaved.h); the window's fastest run (the least disturbed by
    // other work on the machine) and the median of its runs must stay at most
    // `limiteMs` (bench::judgeLimit()), and no run may fail (falla()).
    // Actions whose name does not contain the filter are passed over.
    void mide(const QString &nombre, double limiteMs, const std::function<void()> &prepara,
              const std::function<void()> &ventana, const std::function<void()> &referencia = {});

    // Whether an action of this name is measured (the filter).
    bool incluye(const QString &nombre) const;

    // An error while an action runs: an exception out of it, or an error
    // that a window's handler stopped and reported (the program's untrapped
    // error, which main() routes here). The action fails, and so does the run.
    void falla(const QString &porque);
    // An error of group `grupo` outside its actions (opening its window for
    // them, putting it where an action starts).
    void fallaGrupo(const QString &grupo, const QString &porque);

    // Prints the table of every action measured; false when one failed or is
    // over its limit.
    bool informa() const;

private:
    struct Resultado
    {
        QString nombre;
        double limiteMs;
        double ventanaMs;      // the median of the runs, held to the limit
        double ventanaMinMs;   // the fastest run, held to the limit
        double referenciaMs;   // the reference's fastest run
        bool referenciaPropia;
        QString fallo;   // empty when every run went through
        int corridas;    // the runs of each side
    };
    Contexto &contexto_;
    int corridas_;
    QString filtro_;
    std::vector<Resultado> resultados_;
    QString falloPendiente_;   // reported while an action runs
};

// Ends the action (as a failure) when `cumple` is false: a window that did
// not open, a listing that is not there.
void exige(bool cumple, const QString &porque);
// The same when window `ventana` (`nombre`) is not loaded and shown after
// the action that opens it.
void exigeAbierta(const ui::Form *ventana, const QString &nombre);

// A group of actions on one window: opens it, measures, closes it.
using Grupo = std::function<void(Medidor &, Contexto &)>;

// Registers a group; the benchmark runs them in the order of their names.
struct Registro
{
    Registro(const char *nombre, Grupo grupo);
};
const std::map<QString, Grupo> &gruposRegistrados();

} // namespace historia
