// filial_bench_historia: the daily windows on the file of a large branch after
// years of use (see historia.h), each action through its window against raw
// statements, side by side in one run.
//
//   filial_bench_historia [--base FILE] [--solo TEXT] [--corridas N]
//
// --base keeps the generated file at FILE and uses it when it is there (the
// file takes about a minute to write); --solo measures only the actions whose
// name holds TEXT; --corridas sets the number of alternate runs (7). Exits
// with 1 when a window's median is over its limit.
#include "historia.h"

#include "../program_context.h"
#include "../raw_read.h"
#include "platform/db/collation.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/forms.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    QString base;
    QString solo;
    int corridas = 7;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--base") && i + 1 < args.size())
            base = args[++i];
        else if (args[i] == QLatin1String("--solo") && i + 1 < args.size())
            solo = args[++i];
        else if (args[i] == QLatin1String("--corridas") && i + 1 < args.size())
            corridas = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: filial_bench_historia [--base FILE] [--solo TEXT] [--corridas N]\n");
            return 2;
        }
    }
    bench::preparaInterfaz();
    shell::registerAllForms();
    QTemporaryDir dir;
    if (base.isEmpty())
        base = dir.filePath(QStringLiteral("base1.mdb"));
    base = QFileInfo(base).absoluteFilePath();
    if (!QFileInfo::exists(base))
        historia::creaArchivo(base);
    else
        std::printf("using %s\n", qPrintable(base));
    std::printf("file size: %.0f MB\n", QFileInfo(base).size() / 1e6);

    bench::abreComoPrograma(QFileInfo(base).absolutePath(), base, historia::kKey);
    historia::Contexto contexto;
    contexto.path = base;
    contexto.raw = bench::openRaw(base, historia::kKey);
    if (db::detail::registerTextFunctions(contexto.raw) != SQLITE_OK) {
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(contexto.raw));
        return 2;
    }

    historia::Medidor medidor(contexto, corridas, solo);
    std::printf("%d alternate runs each after a warm-up; medians in ms (window, reference)\n", corridas);
    for (const auto &[nombre, grupo] : historia::gruposRegistrados()) {
        std::printf("%s\n", qPrintable(nombre));
        grupo(medidor, contexto);
        ui::unloadAll();
    }
    const bool ok = medidor.informa();
    std::printf("(checksum %lld)\n", static_cast<long long>(contexto.check));
    sqlite3_close(contexto.raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
