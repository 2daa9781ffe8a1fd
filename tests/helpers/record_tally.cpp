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

namespace {

// The shapes users sent: each content, its layout, and the lines it must
// give (told or not).
struct Case
{
    const char *name;
    cp1252::RecordLayout layout;
    QByteArray content;
    QList<std::pair<QByteArray, cp1252::Told>> lines;   // empty: only "nothing silently wrong" (checked by hand)
};

QByteArray student(int code, int upTo = 684, const QByteArray &remark = {})
{
    QByteArray r(684, ' ');
    const QByteArray c = QByteArray::number(code).rightJustified(6, '0');
    r.replace(0, 6, c);
    r.replace(6, 26, "GARCIA              MARIA ");
    r.replace(300, 23, "20250101CALLE FALSA 123");
    if (!remark.isEmpty())
        r.replace(420, remark.size(), remark);
    r.replace(600, 24, "CLAVE3    CLAVE4 XYZ123Q");
    r.replace(680, 4, "0001");
    return upTo < 684 ? r.left(upTo) : r;
}

std::vector<Case> cases()
{
    using cp1252::Told;
    const cp1252::RecordLayout alu{684, {{1, 6}}};
    const cp1252::RecordLayout cur{740, {{1, 3}}};
    const cp1252::RecordLayout num{9, {{2, 2}, {4, 6}}};
    const Told no = Told::No;
    QByteArray bad = student(346);
    bad.replace(0, 6, "0 0346");
    std::vector<Case> c;
    c.push_back({"an LF file whose last line, a bad code, ends CR LF", alu, student(345, 624) + "\n" + bad + "\r\n",
                 {{student(345, 624), no}, {bad, no}}});
    c.push_back({"an LF file, an empty line, the last ending CR LF", alu,
                 student(345, 624) + "\n\n" + student(347, 624) + "\r\n",
                 {{student(345, 624), no}, {"", no}, {student(347, 624), no}}});
    c.push_back({"an LF file, an empty line ending CR LF", alu,
                 student(345, 624) + "\n" + student(346, 624) + "\n\r\n" + student(347, 624) + "\r\n",
                 {{student(345, 624), no}, {student(346, 624), no}, {"", no}, {student(347, 624), no}}});
    {
        QByteArray all;
        QList<std::pair<QByteArray, Told>> lines;
        for (int n : {340, 341, 345, 346, 347}) {
            const QByteArray r = n == 345 ? student(n, 684, "VER NOTA\n4601339 TEL") : student(n);
            all += r + "\r\n";
            lines.append({r, no});
        }
        for (int n = 348; n <= 352; ++n) {
            all += student(n) + "\n";
            lines.append({student(n), no});
        }
        c.push_back({"CR LF lines, a phone typed after an LF, then lines ending LF", alu, all, lines});
    }
    c.push_back({"a remark over an empty line, then lines ending LF", alu,
                 student(345, 684, "VER NOTA\n\n4601339 TEL") + "\r\n" + student(346) + "\n" + student(347) + "\n",
                 {}});
    c.push_back({"a CR before CR LF, the last line ending CR", alu, student(345, 624) + "\r\r\n" + student(346) + "\r",
                 {{student(345, 624), no}, {student(346), no}}});
    c.push_back({"counters, LFs typed past the record", num, "A99000100A\nB\nC\r\nB01000007\r\n",
                 {{"A99000100A\nB\nC", no}, {"B01000007", no}}});
    {
        QByteArray one = "001DESCRIPCION UNO                  LINEA A\nLINEA B\nLINEA C\nLINEA D\nLINEA E   S";
        QByteArray two = "002DESCRIPCION DOS                  UNA SOLA LINEA  S";
        c.push_back({"two courses, four LFs typed in the first's description", cur, one + "\r\n" + two + "\r\n",
                     {{one, no}, {two, no}}});
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "cases") {
        int failed = 0;
        const char *only = std::getenv("FILIAL_CASE");
        for (const Case &c : cases()) {
            if (only && !std::string(c.name).starts_with(only))
                continue;
            QList<std::pair<QByteArray, cp1252::Told>> got;
            cp1252::LineReader reader(c.content, c.layout);
            QByteArrayView line;
            cp1252::Told told;
            while (reader.next(&line, &told))
                got.append({line.toByteArray(), told});
            const bool ok = c.lines.isEmpty() || got == c.lines;
            failed += !ok;
            std::printf("%s %s\n", ok ? "ok  " : "FAIL", c.name);
            if (!ok || c.lines.isEmpty())
                for (const auto &[l, t] : got)
                    std::printf("      told %d: %s\n", int(t), record_files::shown(l, 80).c_str());
        }
        return failed ? 1 : 0;
    }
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
            std::fprintf(out, "%lld %s %c\n", k, reader.file, verdict);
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
