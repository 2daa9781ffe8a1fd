#include "fexp_test.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace fexp_test {

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

namespace {

// The factory gives away ownership of what it makes, while the fake has to outlive the run to be
// questioned, so only a reference to it is held here.
class Forward : public fexp_externos::Programas
{
public:
    explicit Forward(FakeProgramas &f) : f_(f) {}
    fexp_externos::Ejecucion convierte() override { return f_.convierte(); }
    fexp_externos::Ejecucion comprime(const QString &a, const QStringList &l) override
    {
        return f_.comprime(a, l);
    }

private:
    FakeProgramas &f_;
};

} // namespace

fexp_externos::Ejecucion FakeProgramas::convierte()
{
    llamadas << QStringLiteral("ORV903");
    if (alConvertir)
        alConvertir();
    const QString bandera = fexp_secuencia::nombreBandera(hoy);
    // Looked up before this call drops its own flag, so true means that one was already there.
    banderaAlConvertir = files::fileExists(files::joinPath(ocen, bandera));
    for (const char *n : {"BASASI", "INTCUR", "MAEALU", "PAGOS"}) {
        const QString txt = files::joinPath(ocen, QString::fromLatin1(n) + QStringLiteral(".TXT"));
        files::writeAtomically(files::joinPath(ocen, QString::fromLatin1(n) + QStringLiteral(".DAT")),
                               "DAT " + files::readAll(txt));
    }
    if (dejaBandera)
        files::writeAtomically(files::joinPath(ocen, bandera), QByteArray());
    return {true, {}};
}

fexp_externos::Ejecucion FakeProgramas::comprime(const QString &a, const QStringList &archivos)
{
    llamadas << QStringLiteral("ARJ");
    archivo = a;
    archivoAlComprimir = files::fileExists(a);
    for (const QString &ruta : archivos) {
        EXPECT_TRUE(files::fileExists(ruta)) << ruta.toStdString();
        entradas << QFileInfo(ruta).fileName();
    }
    // Independent of the exit code: with code 2 the archive is still written and the call then
    // reports the failure.
    if (escribeArchivo)
        files::writeAtomically(a, entradas.join(QLatin1Char('\n')).toLatin1());
    if (codigoArchivador != 0)
        return {false, QStringLiteral("El programa arj terminó con el código %1.").arg(codigoArchivador)};
    return {true, {}};
}

void ExportTest::SetUp()
{
    values.orvRoot = dir.file(QStringLiteral("ORV"));
    ProgramTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(files::joinPath(values.orvRoot, QStringLiteral("FOTOS"))));
    fake.ocen = ocen();
    fake.hoy = QDate::currentDate();
    fexp_externos::setFabrica([this] { return std::make_unique<Forward>(fake); });
}

void ExportTest::TearDown()
{
    ProgramTest::TearDown();
    // The factory captures this fixture, so it must not stay installed once the fixture is gone.
    fexp_externos::setFabrica({});
}

void ExportTest::addData(db::Database &d)
{
    for (const char *t : {"basasi", "intcur", "maealu"})
        d.execute(QStringLiteral("delete from ") + QLatin1String(t));
}

QByteArray ExportTest::read(const QString &folder, const QString &name) const
{
    return files::readAll(files::joinPath(folder, name));
}

void ExportTest::writePhoto(int codalu, const QByteArray &bytes)
{
    // Student 1 gives 012000001.jpg: the branch, then the code padded to six digits.
    files::writeAtomically(files::joinPath(fotos(), QStringLiteral("012%1.jpg").arg(codalu, 6, 10, QLatin1Char('0'))),
                           bytes);
}

QStringList ExportTest::names(const QString &folder) const
{
    QStringList l = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return l;
}

void ExportTest::student(int codalu, const QList<QPair<QString, QVariant>> &extra)
{
    QStringList columns{QStringLiteral("codalu")};
    QStringList marks{QStringLiteral("?")};
    QVariantList params{codalu};
    for (const auto &[c, v] : extra) {
        columns << c;
        marks << QStringLiteral("?");
        params << v;
    }
    sql(QStringLiteral("insert into maealu (%1) values (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
}

} // namespace fexp_test
