#pragma once
// Fixture of the readers' tests: a tiny keyed database holding the tables
// the import writes (intcur with its three shifts), a builder of fixed-width
// lines, and the counts and bad records of the readers run on it.
#include "exchange/lectura.h"
#include "platform/db/database.h"
#include "support/tempdir.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// One line of an exchange file: `width` blanks with fields written at their
// positions (text as Windows-1252).
class Line
{
public:
    explicit Line(int width) : bytes_(width, ' ') {}

    Line &put(int position, const QString &text);
    Line &num(int position, int width, qint64 value);    // zero-filled
    Line &ymd(int position, const QDate &d);              // YYYYMMDD
    Line &dmy(int position, const QDate &d);              // DDMMYYYY
    Line &cut(int length);

    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The lines joined with CR LF.
QByteArray file(const QList<Line> &lines);

// Sound lines of each file, every field filled.
Line studentLine(int codalu);     // MAEALU.TXT: a new student of branch 012
Line courseLine(int codcur);      // MAECUR.TXT
Line teacherLine(int codigo);     // MAEPRO.TXT
Line activityLine(int codact);    // MAEACT.TXT
// BASCUR.TXT: a course instance of `codfil` with its fields filled and no class.
Line course(int nrocur, int codfil = 12);
// BASASI.TXT: a line from its fields as written.
Line attendance(const char *nrocur, const char *codalu, const char *date, const char *cuopag,
                const char *imppag, const char *asiste);
// INTCUR.TXT: a prospect of branch 012 interested in `codcur`.
Line prospect(int codcur, int nrodni, const QString &nombre = QStringLiteral("PE¥A LUZ"),
              const QString &estado = QStringLiteral("I"));

class ReadersTest : public ::testing::Test
{
protected:
    static constexpr int kBranch = 12;

    void SetUp() override;

    lectura::AvisoRegistroMalo teller()
    {
        return [this](int n) { bad << n; };
    }
    QVariant value(const QString &sql, const QVariantList &params = {});
    int rows(const QString &table);

    TestDir dir;
    std::unique_ptr<db::Database> base;
    lectura::Cuentas counts;
    QList<int> bad;
};
