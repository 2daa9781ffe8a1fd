#pragma once
// The export's run, from the branch code to the final message, without the
// window: the text files (fexp_textos), the photo copies, the conversion by
// ORV903, the archive FILIAL.nnn and the clean-up.
//
// nnn, the branch code, is the first three characters of maefil1 of the
// first row of tatitulomaefil; it must be three digits before it names any
// file or enters a command line. The archive holds exactly the files this
// run made (the four converted files renamed to .nnn and the photo copies
// of the students modified in the last ten days), and the clean-up deletes
// exactly those, with the four text files; a file it cannot delete is
// reported. The archive itself stays for the user to send.
//
// The run shows nothing itself: its status texts and its messages go through
// the environment its caller gives (the window shows them), each at the
// moment it happens.
#include "exchange/aviso.h"
#include "exchange/fexp_externos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fexp_secuencia {

// What the export window shows while it runs.
struct Entorno
{
    // Sets the status label and repaints it at once.
    std::function<void(const QString &)> estado;
    // Deletes one file of the clean-up, throwing files::FileError when it
    // cannot; files::remove() when not set. (Tests put one that refuses, as
    // a share that does not allow deletions would.)
    std::function<void(const QString &)> borra;
    // Tells the user a message and returns once it has been read.
    aviso::Avisador avisa = aviso::muestra;
    // Lets the window paint while a long phase runs (called often).
    std::function<void()> pinta;
};

// How a run ended.
enum class Fin {
    SinDatos,        // "No hay datos para exportar"; the window stays idle
    CodigoInvalido,  // the branch code is not three digits; the window stays idle
    Rechazada,       // a record the layout cannot carry; cleaned up; the window closes
    Cortada,         // "Se cortó la importación"; cleaned up; the window closes
    Terminada,       // the archive is made; message 515...519; the window closes
};
struct Resultado
{
    Fin fin = Fin::SinDatos;
    QString codFilial;
    QStringList copias;       // photo copies made (full paths)
    QStringList noBorrados;   // files the clean-up could not delete, with the reason
};

// The branch code as the table holds it: characters 1-3 of maefil1 of the
// first row (empty when maefil1 is Null); nullopt when the table has no row.
std::optional<QString> leeCodigoFilial(db::Database &base);
bool codigoValido(const QString &codigo);

// "03" + YYMMDD + ".BAN": the converter's completion flag.
QString nombreBandera(const QDate &hoy);

// Copies the photo <fotos>/<nnn><six-digit code>.JPG (name found without
// regard to letter case) to <fotos>/<six-digit code>.<nnn>, replacing a copy
// an earlier export left, readable by the owner only. Returns the copy's
// path, or nothing when the student has no photo.
std::optional<QString> copiaFoto(const QString &fotos, const QString &codFilial, qint32 codalu);

// Conversion and archive. False when the export is cut, after its message
// (entorno.avisa).
bool convierteYComprime(const QString &ocen, const QString &codFilial, const QStringList &copias,
                        fexp_externos::Programas &programas, const Entorno &entorno, const QDate &hoy);

// Deletes the four text files, the four .nnn files and `copias`, going on
// past failures; returns each file it could not delete, with the reason.
// `borra` deletes one file (files::remove() when not set).
QStringList borraExportados(const QString &ocen, const QString &codFilial, const QStringList &copias,
                            const std::function<void(const QString &)> &borra = {});

// The whole run (the Click of "Iniciar &Exportación"). Every message goes
// through entorno.avisa: "No hay datos para exportar" (icon Information,
// title "Atención") or a code that is not three digits (Warning, "Atención"),
// a refused record (Critical), a cut export, the files the clean-up could
// not delete (Warning), and at the end of a made archive 515...519.
Resultado exporta(db::Database &base, fexp_externos::Programas &programas, const Entorno &entorno,
                  const QDate &hoy = QDate::currentDate());

} // namespace fexp_secuencia
