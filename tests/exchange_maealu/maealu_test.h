#pragma once
// Fixture of the student reader's tests: a tiny keyed database holding only
// maealu, a builder of MAEALU.TXT lines, and the reader run on given lines
// with the bad records it reported.
#include "database/shipped_tables.h"
#include "exchange/fimp_maealu.h"
#include "platform/db/database.h"
#include "support/tempdir.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// One line of MAEALU.TXT: 684 blanks with the fields written at their
// positions (text as Latin-1, which is Windows-1252 for these characters).
class StudentLine
{
public:
    // A sound student of branch `filori`/`filact` with every field filled.
    StudentLine(int codalu, int filori = 12, int filact = 12);

    StudentLine &put(int position, const QString &text);
    StudentLine &num(int position, int width, qint64 value);   // zero-filled
    StudentLine &date(int position, const QDate &d);             // YYYYMMDD
    StudentLine &blank(int position, int width);
    StudentLine &cut(int length);                                // shortened line

    StudentLine &apellido(const QString &v) { return put(7, v.leftJustified(20)); }
    StudentLine &callep(const QString &v) { return put(65, v.leftJustified(20)); }
    StudentLine &modificacion(const QDate &d) { return d.isNull() ? blank(287, 8) : date(287, d); }
    StudentLine &alta(const QDate &d) { return d.isNull() ? blank(279, 8) : date(279, d); }
    StudentLine &codest4(const QString &v) { return put(304, v); }
    StudentLine &obs2(const QString &v) { return put(370, v.leftJustified(60)); }

    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

class MaealuTest : public ::testing::Test
{
protected:
    static constexpr int kBranch = 12;

    void SetUp() override;

    // Runs the reader on the lines joined with CR LF.
    void import(const QList<StudentLine> &lines);
    void importBytes(const QByteArray &content);

    // A stored student as registration leaves it.
    void store(int codalu, const QDate &modified, const QString &callep = QStringLiteral("CALLE DE LA FILIAL"));

    QVariant field(int codalu, const QString &column);
    int count();

    TestDir dir;
    std::unique_ptr<db::Database> base;
    lectura::Cuentas counts;
    QList<int> badRecords;
};
