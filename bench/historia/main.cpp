// filial_bench_historia: the daily windows on the file of a large branch after
// years of use (see historia.h), each action through its window against raw
// statements, side by side in one run.
//
//   filial_bench_historia [--base FILE] [--solo TEXT] [--corridas N]
//
// --base keeps the generated file at FILE and uses it when it is there and
// was written within the last week (the file takes about a minute to write;
// an older one is written again for today); --solo measures only the actions whose
// name holds TEXT; --corridas sets the least number of rounds of the window
// and its reference in turns (7; a busy machine gets more, see
// bench/interleaved.h). Exits with 1 when a window's fastest run, or the
// median of its runs, is over its limit, or when an action failed (a window that did not open, an error out
// of an action or stopped by a window's handler).
#include "historia.h"

#include "../program_context.h"
#include "../raw_read.h"
#include "platform/db/collation.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/forms.h"

#include <QApplication>
#include <QFile>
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
    if (QFileInfo::exists(base)) {
        const QDate dia = historia::diaDelArchivo(base);
        if (historia::vigente(dia)) {
            historia::fijaHoy(dia);
            std::printf("using %s, written for %s\n", qPrintable(base), qPrintable(dia.toString(Qt::ISODate)));
        } else if (!dia.isValid()) {
            std::fprintf(stderr, "%s is no file of this benchmark\n", qPrintable(base));
            return 2;
        } else {
            std::printf("%s was written for %s: written again for today\n", qPrintable(base),
                        qPrintable(dia.toString(Qt::ISODate)));
            if (!QFile::remove(base)) {
                std::fprintf(stderr, "cannot remove %s\n", qPrintable(base));
                return 2;
            }
        }
    }
    if (!QFileInfo::exists(base))
        historia::creaArchivo(base);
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
    // An error that a window's handler stops (which would end the program
    // with its message) fails the action that ran into it.
    ui::setUntrappedHandler([&medidor](const std::exception &error) { medidor.falla(ui::errorText(error)); });
    std::printf("%d to %d runs of each side in turns after a warm-up; in ms (less the waits for a processor) the"
                " window's median and fastest run, the reference's fastest run; the runs\n",
                corridas, historia::kMasCorridas * corridas);
    for (const auto &[nombre, grupo] : historia::gruposRegistrados()) {
        std::printf("%s\n", qPrintable(nombre));
        try {
            grupo(medidor, contexto);
        } catch (const std::exception &e) {
            medidor.fallaGrupo(nombre, QString::fromUtf8(e.what()));
        }
        ui::unloadAll();
    }
    const bool ok = medidor.informa();
    std::printf("(checksum %lld)\n", static_cast<long long>(contexto.check));
    sqlite3_close(contexto.raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
