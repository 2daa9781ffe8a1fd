// Files drawn at random (support/record_files.h), each judged by the records
// it was made of through its reader's rules: how many the reading of line
// ends reads whole, tells, or gets silently wrong, by family. Not a test: a
// tool to weigh one build of the reading against another on the same files.
//
//   filial_record_tally SEED FILES [VERDICTS]
//
// prints the counts by family; with VERDICTS, writes one line per file
// ("number reader verdict", verdict w, t or x) for comparing two builds file
// by file.
#include "support/record_files.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: filial_record_tally SEED FILES [VERDICTS]\n");
        return 2;
    }
    const unsigned long long seed = std::strtoull(argv[1], nullptr, 10);
    const long long files = std::strtoll(argv[2], nullptr, 10);
    std::FILE *out = argc > 3 ? std::fopen(argv[3], "w") : nullptr;
    std::mt19937_64 random(seed);
    // FILIAL_TALLY_SHOW: how many files silently wrong to show.
    const char *showing = std::getenv("FILIAL_TALLY_SHOW");
    const int show = showing ? std::atoi(showing) : 0;
    int shown = 0;
    // FILIAL_TALLY_DRAW: "branch" or "harder" for files as a branch gets
    // them (record_files::drawAsABranchGetsIt); otherwise the random test's.
    const char *drawingName = std::getenv("FILIAL_TALLY_DRAW");
    const std::string drawing = drawingName ? drawingName : "";
    // FILIAL_TALLY_FILE: a file to show whole, its lines as held and as read.
    const char *oneFile = std::getenv("FILIAL_TALLY_FILE");
    const long long one = oneFile ? std::atoll(oneFile) : -1;
    struct Count
    {
        long long files = 0, whole = 0, told = 0, wrong = 0;
    };
    std::map<std::string, Count> counts;
    auto add = [&](const std::string &name, char verdict) {
        Count &c = counts[name];
        ++c.files;
        c.whole += verdict == 'w';
        c.told += verdict == 't';
        c.wrong += verdict == 'x';
    };
    for (long long k = 0; k < files; ++k) {
        const auto &readers = record_files::readers();
        const record_files::Reader &reader = readers[std::size_t(k) % readers.size()];
        const record_files::Drawn drawn = drawing == "branch"   ? record_files::drawAsABranchGetsIt(random, reader.layout, false)
                                          : drawing == "harder" ? record_files::drawAsABranchGetsIt(random, reader.layout, true)
                                                                : record_files::draw(random, reader.layout);
        const QList<record_files::Item> items = record_files::readByTheProgram(drawn.content, reader.layout);
        const record_files::Verdict v = record_files::judge(drawn, items, reader);
        if (one >= 0 && k == one) {
            std::printf("file %lld (%s, %s): %s\n", k, reader.file, drawn.shape.c_str(), v.fault.c_str());
            for (const record_files::Held &h : drawn.held)
                std::printf("  held line %d at %lld kind %d what %d: %s\n", h.line, (long long)h.start, h.kind,
                            int(h.what), record_files::shown(h.record, 60).c_str());
            for (const record_files::Item &i : items)
                std::printf("  read %lld-%lld told %d x%lld: %s\n", (long long)i.start, (long long)i.end,
                            int(i.told), (long long)i.repeat,
                            record_files::shown(QByteArrayView(drawn.content).sliced(i.start, i.end - i.start), 60)
                                .c_str());
            std::printf("  content: %s\n", record_files::shown(drawn.content, 100000).c_str());
        }
        const char verdict = !v.fault.empty() ? 'x' : v.whole ? 'w' : 't';
        add("every file", verdict);
        for (int f = 0; f < record_files::kFamilies; ++f)
            if (drawn.families & (1u << f))
                add(record_files::familyName(f), verdict);
        if (out)
            std::fprintf(out, "%lld %s %c %x\n", k, reader.file, verdict, drawn.families);
        if (verdict == 'x' && shown < show) {
            ++shown;
            std::printf("file %lld (%s, %s): %s\n    %s\n", k, reader.file, drawn.shape.c_str(), v.fault.c_str(),
                        record_files::shown(drawn.content, 600).c_str());
        }
    }
    if (out)
        std::fclose(out);
    std::printf("seed %llu, %lld files\n%-22s %8s %8s %8s %8s\n", seed, files, "family", "files", "whole", "told",
                "wrong");
    for (const auto &[name, c] : counts)
        std::printf("%-22s %8lld %8lld %8lld %8lld\n", name.c_str(), c.files, c.whole, c.told, c.wrong);
    return 0;
}
