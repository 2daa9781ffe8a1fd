#pragma once
// The branch set-up readers of the import and the head office's enrolments
// and prospects of a first import:
//
// - TATITULO.TXT: its first line (1-128, not trimmed, "¥" read as "Ñ")
//   appended to tatitulomaefil as a row holding only tatitulo;
// - MAEFIL.TXT: its first line into maefil1 (1-255) and maefil2 (256-468) of
//   the first row of tatitulomaefil (the lowest rowid), tatitulo untouched;
//   an empty table gets that row. Read at every import;
// - TANUMERO.TXT: every line appended to tanumero (codcom 1, period 2-3,
//   numero 4-9; a number that does not read is 0); a line whose key is
//   already there, and a blank line, are skipped;
// - BASASI.TXT: every valid line appended to basasi (course and student
//   numbers, a class date written year first); an invalid line, and one
//   whose key is already there, is skipped;
// - INTCUR.TXT: one prospect and course of interest a line; the first line
//   of a prospect creates it (unavailable in every availability slot), a
//   further line puts its course in the prospect's first free codcurN.
//
// None of them shows a message: the set-up readers count nothing; the
// BASASI and INTCUR readers count every line read and every row they add.
// A line the reading of its file tells (lectura::Renglon::entero) is stored
// by none of them: an invalid line of BASASI and INTCUR, skipped like a
// blank one by the others.
// Each reads and checks its whole file first and stages its records, typed
// (preparaX, on the file read by disenoX()); the apply step of its table
// (aplicaX) writes them inside the import's one write transaction, deciding
// each record there. importaX does both, on a file's bytes, in one
// transaction of its own.
#include "exchange/lectura.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db { class Database; }

namespace fimp_inicial {

// The positions of each file's record.
inline constexpr int kLargoTatitulo = 128;
inline constexpr int kLargoMaefil = 468;
inline constexpr int kLargoTanumero = 9;
inline constexpr int kLargoBasasi = 30;
inline constexpr int kLargoIntcur = 275;
// Each file's records: their width and the whole numbers their key begins
// with (the branch code of MAEFIL; the course instance and student of
// BASASI; the course, branch, document kind and number of INTCUR; TATITULO
// and TANUMERO have none).
const cp1252::RecordLayout &disenoTatitulo();
const cp1252::RecordLayout &disenoMaefil();
const cp1252::RecordLayout &disenoTanumero();
const cp1252::RecordLayout &disenoBasasi();
const cp1252::RecordLayout &disenoIntcur();

// The title line of TATITULO.TXT; none when the file is empty.
std::optional<QString> preparaTatitulo(const lectura::Archivo &archivo);
void aplicaTatitulo(db::Database &base, const std::optional<QString> &tatitulo, lectura::Cuentas &cuentas,
                    QList<int> &tardios);

// The branch's identity, from the first line of MAEFIL.TXT.
struct Maefil
{
    QString maefil1;   // 1-255
    QString maefil2;   // 256-468
};
std::optional<Maefil> preparaMaefil(const lectura::Archivo &archivo);
void aplicaMaefil(db::Database &base, const std::optional<Maefil> &maefil, lectura::Cuentas &cuentas,
                  QList<int> &tardios);

// One counter of TANUMERO.TXT.
struct Numero
{
    QString codcom;
    qint32 period = 0;
    qint32 numero = 0;
};
QList<Numero> preparaTanumero(const lectura::Archivo &archivo);
void aplicaTanumero(db::Database &base, const QList<Numero> &numeros, lectura::Cuentas &cuentas,
                    QList<int> &tardios);

// One line of BASASI.TXT; none when it is invalid. Held in 32 bytes: a
// first import stages millions of them.
struct Asistencia
{
    QDate feccla;
    double imppag = 0;
    qint32 nrocur = 0;
    qint32 codalu = 0;
    quint8 cuopag = 0;   // a byte field
    quint8 asiste = 0;   // 1 present, 0 absent
};
std::optional<Asistencia> leeBasasi(const lectura::Linea &linea);
QList<Asistencia> preparaBasasi(const lectura::Archivo &archivo, lectura::Cuentas &cuentas);
void aplicaBasasi(db::Database &base, const QList<Asistencia> &asistencias, lectura::Cuentas &cuentas,
                  QList<int> &tardios);

// One line of INTCUR.TXT; none when it is invalid.
struct Interesado
{
    qint32 codcur = 0;
    qint32 codfil = 0;
    qint32 tipdni = 0;
    qint32 nrodni = 0;
    QVariantList datos;   // fecfor .. emaint, in the order of columnasDatos()
};
std::optional<Interesado> leeIntcur(const lectura::Linea &linea);
QList<Interesado> preparaIntcur(const lectura::Archivo &archivo, lectura::Cuentas &cuentas);
void aplicaIntcur(db::Database &base, const QList<Interesado> &interesados, lectura::Cuentas &cuentas,
                  QList<int> &tardios);
const QStringList &columnasDatos();

// The 72 availability columns of a prospect: the first shift's 24 (lma, lme,
// lt, ln, mama, ... sn), then each of them with "2" and with "3".
QStringList columnasDisponibilidad();

// Each reader run on its own: read, then written in one transaction.
void importaTatitulo(db::Database &base, const QByteArray &contenido);
void importaMaefil(db::Database &base, const QByteArray &contenido);
void importaTanumero(db::Database &base, const QByteArray &contenido);
void importaBasasi(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas);
void importaIntcur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas);

} // namespace fimp_inicial
