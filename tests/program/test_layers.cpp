// Includes point down only: the window and database layer (platform/)
// includes nothing of the program; the string table (resources/) at most the
// window layer; the program's shared state (program/) only those two; a
// subsystem folder those three and other subsystems' headers. The build has
// one library, so nothing else would notice an include that points up.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The folders a file of `folder` may include from; empty for a subsystem,
// which may include from every folder of the program.
QStringList permitidas(const QString &folder)
{
    if (folder == QLatin1String("platform"))
        return {QStringLiteral("platform")};
    if (folder == QLatin1String("resources"))
        return {QStringLiteral("platform"), QStringLiteral("resources")};
    if (folder == QLatin1String("program"))
        return {QStringLiteral("platform"), QStringLiteral("resources"), QStringLiteral("program")};
    return {};
}

// Every include of the sources under `root` that points above its file's
// layer, or into the tests or the benchmarks, or at a source file, as
// "file: included".
QStringList includesHaciaArriba(const QString &root)
{
    // The program's folders: those at the top with sources, but the tests,
    // the benchmarks and the build's.
    const QSet<QString> fuera = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("build"),
                                 QStringLiteral("scripts")};
    QSet<QString> carpetas;
    const QDir dir(root);
    for (const QString &c : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!fuera.contains(c) && !c.startsWith(QLatin1Char('.')))
            carpetas.insert(c);

    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"),
                                            QRegularExpression::MultilineOption);
    QStringList malos;
    for (const QString &carpeta : carpetas) {
        const QStringList permitida = permitidas(carpeta);
        QDirIterator it(dir.filePath(carpeta), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString archivo = it.next();
            QFile f(archivo);
            if (!f.open(QIODevice::ReadOnly)) {
                malos << dir.relativeFilePath(archivo) + QStringLiteral(": unreadable");
                continue;
            }
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(texto); m.hasNext();) {
                const QString incluido = m.next().captured(1);
                const QString primera = incluido.section(QLatin1Char('/'), 0, 0);
                bool mal = false;
                if (incluido.endsWith(QLatin1String(".cpp")))
                    mal = true;
                else if (!incluido.contains(QLatin1Char('/')))
                    mal = false;   // beside the file, or a library's
                else if (fuera.contains(primera))
                    mal = true;
                else if (carpetas.contains(primera) && !permitida.isEmpty() && !permitida.contains(primera))
                    mal = true;
                if (mal)
                    malos << dir.relativeFilePath(archivo) + QStringLiteral(": ") + incluido;
            }
        }
    }
    malos.sort();
    return malos;
}

void escribe(const QString &path, const QByteArray &texto)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

TEST(Layers, NoIncludePointsAboveItsFilesLayer)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(FILIAL_SOURCE_DIR "/platform/db/database.h")));
    EXPECT_EQ(includesHaciaArriba(QStringLiteral(FILIAL_SOURCE_DIR)), QStringList());
}

TEST(Layers, TheCheckFindsEachKindOfIncludeThatPointsUp)
{
    TestDir t;
    const QString r = t.path();
    escribe(r + "/platform/ui/a.h", "#include \"platform/db/b.h\"\n#include <QString>\n#include \"c.h\"\n");
    escribe(r + "/platform/db/b.h", "  # include \"program/module1.h\"\n");
    escribe(r + "/resources/s.h", "#include \"platform/ui/a.h\"\n#include \"shell/finicio.h\"\n");
    escribe(r + "/program/module1.h", "#include \"resources/s.h\"\n#include \"students/ficha.h\"\n");
    escribe(r + "/shell/finicio.cpp",
            "#include \"students/ficha.h\"\n#include \"program/module1.h\"\n#include \"tests/support/tempdir.h\"\n"
            "#include \"lists/flistalum.cpp\"\n");
    escribe(r + "/students/ficha.h", "#include <platform/ui/a.h>\n");
    escribe(r + "/tests/x/test.cpp", "#include \"shell/finicio.h\"\n");
    EXPECT_EQ(includesHaciaArriba(r),
              QStringList({"platform/db/b.h: program/module1.h", "program/module1.h: students/ficha.h",
                           "resources/s.h: shell/finicio.h", "shell/finicio.cpp: lists/flistalum.cpp",
                           "shell/finicio.cpp: tests/support/tempdir.h"}));
}

} // namespace
