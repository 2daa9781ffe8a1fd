/*
 * Drives the import window with its external steps faked and its exchange files written by the
 * test. prepare() puts the archive in the branch's folder and fills fake.drops; open() shows the
 * window and gives it a Forward to the fixture's FakeSteps and a recording reader for each step.
 * start() clicks the button: the sequence calls back into the fake, whose convierte() writes the
 * files that the readers then find. Answers to the message boxes are queued with expectMessages()
 * before start().
 */
#include "fimp_test.h"

#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QFile>

namespace fimp_test {

namespace {

// Hands the fixture's fake to the window (which owns what it is given).
class Forward : public fimp_secuencia::PasosExternos
{
public:
    explicit Forward(FakeSteps &f) : f_(f) {}
    fimp_secuencia::Extraccion descomprimeArchivo(int n, const QString &c, const fimp_secuencia::Entorno &e) override
    {
        return f_.descomprimeArchivo(n, c, e);
    }
    bool convierte(int n, const QString &c, const fimp_secuencia::Entorno &e) override
    {
        return f_.convierte(n, c, e);
    }
    void borraConvertidos(const QString &c) override { f_.borraConvertidos(c); }

private:
    // A reference, so the window destroys only the forwarder: a test can still read fake.calls
    // once the window has closed.
    FakeSteps &f_;
};

} // namespace

QByteArray studentLine(int codalu)
{
    QByteArray l(684, ' ');
    // Positions count from 1, as in the record layout: put(7, "NUEVO") overwrites bytes 6 to 10.
    // Replacing as many bytes as are written keeps the line at 684.
    auto put = [&l](int position, const QByteArray &v) { l.replace(position - 1, v.size(), v); };
    put(1, QByteArray::number(codalu).rightJustified(6, '0'));
    put(7, "NUEVO");
    put(231, "012012");
    put(241, "1");
    put(242, "030111222");
    put(287, "20250101");
    put(613, "000000000000");
    return l;
}

QString summary(int read, int added, int updated, int bad)
{
    return QStringLiteral("Registros leídos: %1.").arg(read) + QString(105, QLatin1Char(' '))
           + QStringLiteral("Registros dados de alta: %1. Registros actualizados: %2. Registros con errores: %3.")
                 .arg(added)
                 .arg(updated)
                 .arg(bad);
}

fimp_secuencia::Extraccion FakeSteps::descomprimeArchivo(int nroFilial, const QString &carpeta,
                                                         const fimp_secuencia::Entorno &entorno)
{
    // Branch 7 gives "FILIAL.007". The name is recorded before the file is looked for, so a
    // missing archive shows in `calls` too.
    const QString archivo = QStringLiteral("FILIAL.%1").arg(nroFilial, 3, 10, QLatin1Char('0'));
    calls << archivo;
    const QString ruta = files::joinPath(carpeta, archivo);
    if (!files::fileExists(ruta)) {
        ui::msgBox(res(520));
        return fimp_secuencia::Extraccion::SinArchivo;
    }
    // The archive stays: the import deletes it once it has finished.
    entorno.estado(res(521));
    entorno.estado(res(522));
    return fimp_secuencia::Extraccion::Hecha;
}

bool FakeSteps::convierte(int convertidor, const QString &carpeta, const fimp_secuencia::Entorno &)
{
    calls << QStringLiteral("ORV90%1").arg(convertidor);
    // The converters are 1 and 2, so the default 0 fails neither. A failing one is still recorded,
    // but returns before any file is written.
    if (convertidor == failing) {
        ui::msgBox(QStringLiteral("El conversor falló."));
        return false;
    }
    // A converter without prepared files gets an empty map: it writes nothing and succeeds.
    const QMap<QString, QByteArray> files = drops.value(convertidor);
    for (auto it = files.begin(); it != files.end(); ++it)
        files::writeAtomically(files::joinPath(carpeta, it.key()), it.value());
    if (converted)
        converted(convertidor);
    return true;
}

void FakeSteps::borraConvertidos(const QString &)
{
    // Deletes nothing: TATITULO.TXT and MAEFIL.TXT stay in the folder, where the next import needs
    // them to run as a regular one.
    calls << QStringLiteral("borra");
}

void FimpTest::SetUp()
{
    values.orvRoot = dir.file(QStringLiteral("ORV"));
    ProgramTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(files::joinPath(values.orvRoot, QStringLiteral("FILIAL"))));
}

void FimpTest::writeFile(const QString &name, const QByteArray &content)
{
    files::writeAtomically(files::joinPath(filial(), name), content);
}

bool FimpTest::fileThere(const QString &name) const
{
    return files::fileExists(files::joinPath(filial(), name));
}

void FimpTest::prepare(bool firstImport)
{
    writeFile(QStringLiteral("FILIAL.012"), "archivo");
    const QByteArray maefil = "012CENTRO\r\n";
    // MAEFIL.TXT must be there beforehand, since a regular import checks the branch before its
    // converter runs. The other path removes nothing: a TATITULO.TXT already in the folder would
    // still make the import a regular one.
    if (!firstImport) {
        writeFile(QStringLiteral("TATITULO.TXT"), "ORV FILIAL 012\r\n");
        writeFile(QStringLiteral("MAEFIL.TXT"), maefil);
    } else {
        for (const char *name : {"TANUMERO.TXT", "TATITULO.TXT", "BASASI.TXT", "INTCUR.TXT"})
            fake.drops[1][QString::fromLatin1(name)] = QByteArray();
    }
    fake.drops[2][QStringLiteral("MAEFIL.TXT")] = maefil;
    fake.drops[2][QStringLiteral("MAEALU.TXT")] = cp1252::joinLines({studentLine(345)});
    for (const char *name : {"BASCUR.TXT", "MAECUR.TXT", "MAEPRO.TXT", "MAEACT.TXT", "PROCUR.TXT"})
        fake.drops[2][QString::fromLatin1(name)] = QByteArray();
}

fimp *FimpTest::open(const QString &user)
{
    w = showLoggedIn<fimp>(user, 1);
    QHash<QString, fimp_secuencia::Lector> watched;
    for (const fimp_secuencia::Paso &paso : fimp_secuencia::pasos())
        watched.insert(paso.lector, [this](fimp_secuencia::Contexto &c, const fimp_secuencia::Paso &p) {
            statusAtSteps << (w ? w->Label1[0]->text() : QString());
            // Looked up when the step runs, not when the window opens, so a reader put in after
            // open() still counts. With none, value() gives an empty function and the step's own
            // reader runs.
            if (const fimp_secuencia::Lector other = readers.value(p.lector))
                return other(c, p);
            return p.lee(c, p.archivo);
        });
    w->usaSustitutos(std::make_unique<Forward>(fake), watched);
    return w;
}

void FimpTest::typeCodes(const QString &first, const QString &second)
{
    w->Text1[0]->setText(first);
    w->Text1[1]->setText(second);
}

void FimpTest::start()
{
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();
}

void FimpTest::expectMessages(int n)
{
    for (int i = 0; i < n; ++i)
        script().answer(ui::Answer::Ok);
}

} // namespace fimp_test
