// Includes point down only: the window and database layer (platform/)
// includes nothing of the program; the string table (resources/) at most the
// window layer; the program's shared state (program/) only those two; a
// subsystem folder those three and other subsystems' headers. The build has
// one library, so nothing else would notice an include that points up.
//
// Between subsystems, windows hand each other data through program/ (the
// shell's services, the printing dialog's requests): no subsystem includes
// the shell, none includes another subsystem's window (a header declaring a
// ui::Form), and the printing subsystem includes no other subsystem, since
// its reports read the windows through the sources they are handed.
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

// The folders below the program's subsystems.
bool esCapaBaja(const QString &carpeta)
{
    return carpeta == QLatin1String("platform") || carpeta == QLatin1String("program")
           || carpeta == QLatin1String("resources");
}

// The headers of the program's folders under `dir` that declare a window: a
// class derived from ui::Form, or from another window class (as the
// browsers are from their common base), as paths from `dir`.
QSet<QString> cabecerasDeVentanas(const QDir &dir, const QSet<QString> &carpetas)
{
    struct Clase
    {
        QString archivo;
        QString nombre;
        QStringList bases;   // each by its last name: "ui::Form" as "Form"
    };
    static const QRegularExpression declaracion(
        QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:([^{;]+)\\{"));
    static const QRegularExpression ultimoNombre(QStringLiteral("(\\w+)\\s*$"));
    std::vector<Clase> clases;
    for (const QString &carpeta : carpetas) {
        QDirIterator it(dir.filePath(carpeta), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString archivo = it.next();
            QFile f(archivo);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = declaracion.globalMatch(texto); m.hasNext();) {
                const QRegularExpressionMatch d = m.next();
                Clase c{dir.relativeFilePath(archivo), d.captured(1), {}};
                for (const QString &base : d.captured(2).split(QLatin1Char(',')))
                    c.bases << ultimoNombre.match(base).captured(1);
                clases.push_back(c);
            }
        }
    }
    QSet<QString> ventanas{QStringLiteral("Form")};
    QSet<QString> archivos;
    for (bool otra = true; otra;) {
        otra = false;
        for (const Clase &c : clases) {
            if (ventanas.contains(c.nombre))
                continue;
            for (const QString &base : c.bases) {
                if (ventanas.contains(base)) {
                    ventanas.insert(c.nombre);
                    archivos.insert(c.archivo);
                    otra = true;
                    break;
                }
            }
        }
    }
    return archivos;
}

// Whether a file of subsystem `carpeta` may not include `incluido`, a file
// of subsystem `primera` (another one): the shell, another subsystem's
// window, or anything of another subsystem from printing/.
bool cruzaSubsistemas(const QSet<QString> &ventanas, const QString &carpeta, const QString &primera,
                      const QString &incluido)
{
    return primera == QLatin1String("shell") || carpeta == QLatin1String("printing") || ventanas.contains(incluido);
}

// Every include of the sources under `root` that points above its file's
// layer, or into the tests or the benchmarks, or at a source file, or from
// one subsystem into another where windows must hand each other data
// through program/ instead, as "file: included".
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
    const QSet<QString> ventanas = cabecerasDeVentanas(dir, carpetas);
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
                else if (carpetas.contains(primera) && !esCapaBaja(carpeta) && !esCapaBaja(primera)
                         && primera != carpeta)
                    mal = cruzaSubsistemas(ventanas, carpeta, primera, incluido);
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
    const QStringList malos = includesHaciaArriba(QStringLiteral(FILIAL_SOURCE_DIR));
    EXPECT_EQ(malos, QStringList()) << malos.join(QLatin1Char('\n')).toStdString();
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

TEST(Layers, TheCheckFindsEachIncludeThatCrossesSubsystemsByWindowOrShell)
{
    TestDir t;
    // A window header is one that declares a window, whatever its name (also
    // through a common base); the shell's own files, a subsystem's own
    // windows and another subsystem's other headers are no crossing.
    const struct { const char *archivo; const char *texto; } arbol[] = {
        {"platform/ui/form.h", "class Form {};\n"},
        {"program/servicios.h", "#include \"platform/ui/form.h\"\n"},
        {"resources/strings.h", "QString res(int);\n"},
        {"shell/forms.h", "void muestraPrincipal();\n"},
        {"shell/finicio.h", "class finicio : public ui::Form, public Fuente {};\n"},
        {"shell/finicio.cpp", "#include \"shell/finicio.h\"\n#include \"students/fexist.h\"\n"
                              "#include \"printing/fuentes.h\"\n#include \"students/forms.h\"\n"},
        {"students/fexist.h", "class fexist : public  ui::Form\n{\n};\n"},
        {"students/fexist_asignacion.h", "class AsignacionConInteresados {};\n"},
        {"students/forms.h", "void registerForms();\n"},
        {"students/faltalum.cpp", "#include \"students/fexist.h\"\n#include \"shell/forms.h\"\n"
                                  "#include \"program/servicios.h\"\n"},
        {"courses/fasig.h", "#include \"students/fexist_asignacion.h\"\n#include \"students/fexist.h\"\n"
                            "#include \"printing/fuentes.h\"\n"},
        {"courses/visor.h", "namespace courses {\nclass Visor : public ui::Form\n{\n};\n}\n"},
        {"courses/fcursos.h", "#include \"courses/visor.h\"\nclass fcursos final : public courses::Visor {};\n"},
        {"lists/flistalum.cpp", "#include \"courses/fcursos.h\"\n"},
        {"printing/fuentes.h", "#include \"program/servicios.h\"\n#include \"resources/strings.h\"\n"},
        {"printing/reporte.cpp", "#include \"printing/fuentes.h\"\n#include \"prospects/disponibilidad.h\"\n"},
        {"prospects/disponibilidad.h", "int franjas();\n"},
    };
    for (const auto &a : arbol)
        escribe(t.path() + QLatin1Char('/') + QLatin1String(a.archivo), a.texto);
    EXPECT_EQ(includesHaciaArriba(t.path()),
              QStringList({"courses/fasig.h: students/fexist.h", "lists/flistalum.cpp: courses/fcursos.h",
                           "printing/reporte.cpp: prospects/disponibilidad.h", "shell/finicio.cpp: students/fexist.h",
                           "students/faltalum.cpp: shell/forms.h"}));
}

} // namespace
