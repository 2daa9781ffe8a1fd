/*
 * Exercises the file operations against real files in a temporary folder on a case-sensitive file
 * system, where two names may differ by letter case alone. Fixtures are written and read back
 * through plain Qt calls with exact spellings, so the functions under test are not used to judge
 * themselves. Each test then calls an operation with another spelling and compares the folder's
 * sorted listing and contents with what should be there. Failures go through one helper that turns
 * the thrown error into its errno, and a listing afterwards shows whether a refused or broken
 * operation left something behind. The last tests check the Spanish wording of those errors.
 */
#include "platform/fs/files.h"

#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed ASSERT returns from this helper alone: the calling test is marked as failed but goes on
// running. ASSERT macros also need a function returning void, which is why this one gives nothing
// back.
void writeFile(const QString &path, const QByteArray &content)
{
    // The file is flushed and closed when this object goes out of scope, so the content is on disk
    // before the caller's next line.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which reads as "".
    // The check of empty.txt further down depends on that difference.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Every entry of a folder, hidden ones included, sorted.
QStringList entries(const QString &folder)
{
    // Hidden and System are asked for so that a leftover file with a dot name, or a broken link,
    // shows up in the listing. The order is case-sensitive: "BASEN.MDB" comes before "Base1.mdb"
    // because 'S' sorts before 's', and the expected lists follow it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs `action` and returns the errno of the FileError it throws (0 if none).
template<typename Action>
int errorCode(Action action)
{
    // Only a FileError is turned into a number. Another type of exception leaves this function and
    // fails the test, so it cannot be mistaken for the expected errno.
    try {
        action();
    } catch (const files::FileError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        // The text of what() must hold the number in decimal, for instance "17" for EEXIST on
        // Linux. EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_NE(std::string(error.what()).find(std::to_string(error.code())), std::string::npos);
        return error.code();
    }
    return 0;
}

TEST(FindName, MatchesWithoutRegardToCaseExactFirstHiddenAbsent)
{
    TestDir dir;
    // The two spellings of ayuda.doc below must exist side by side, so the test needs a file
    // system that tells letter case apart.
    writeFile(dir.file("BASE1.MDB"), "x");
    writeFile(dir.file("Ayuda.Doc"), "x");
    writeFile(dir.file("ayuda.doc"), "x");
    writeFile(dir.file(".hidden"), "x");
    writeFile(dir.file(".v001.orv"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Fotos"));

    const struct
    {
        const char *asked;
        const char *found;  // nullptr: absent
    } cases[] = {
        {"base1.mdb", "BASE1.MDB"},
        {"BASE1.MDB", "BASE1.MDB"},
        {"Base1.Mdb", "BASE1.MDB"},
        {"ayuda.doc", "ayuda.doc"},   // exact spelling preferred
        {"Ayuda.Doc", "Ayuda.Doc"},
        {"AYUDA.DOC", "Ayuda.Doc"},   // first in code-point order
        {"fotos", "Fotos"},           // folders too
        {".hidden", nullptr},         // hidden counts as absent
        {".V001.ORV", nullptr},
        {"v001.orv", nullptr},
        {"base1", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        const auto found = files::findName(dir.path(), QString::fromUtf8(c.asked));
        if (c.found) {
            // ASSERT, not EXPECT: the next line dereferences the optional, which must not happen
            // when it is empty.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, QString::fromUtf8(c.found));
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
    // A folder that does not exist gives an empty result, not an exception.
    EXPECT_FALSE(files::findName(dir.file("nofolder"), "base1.mdb").has_value());
}

TEST(Resolve, EveryComponentWithoutRegardToCase)
{
    TestDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Orv/Filial"));
    writeFile(dir.file("Orv/Filial/TaTitulo.Dat"), "t");
    // The hidden twin differs from the asked name by its leading dot and letter case, so resolving
    // must neither pick it in place of the visible file nor find it when asked for with the dot.
    writeFile(dir.file("Orv/Filial/.TATITULO.DAT"), "hidden");
    writeFile(dir.file("Ñandú.txt"), "n");

    EXPECT_EQ(files::resolve(dir.file("ORV/FILIAL/TATITULO.DAT")), dir.file("Orv/Filial/TaTitulo.Dat"));
    EXPECT_EQ(files::resolve(dir.file("orv/filial")), dir.file("Orv/Filial"));
    // Letters outside ASCII are matched without regard to case too: ñ finds Ñ and Ú finds ú.
    EXPECT_EQ(files::resolve(dir.file("ñANDÚ.TXT")), dir.file("Ñandú.txt"));
    // "." and ".." are worked out along the way, and the result holds neither of them.
    EXPECT_EQ(files::resolve(dir.file("orv/./filial/../Filial/tatitulo.dat")), dir.file("Orv/Filial/TaTitulo.Dat"));
    EXPECT_FALSE(files::resolve(dir.file("orv/filial/.tatitulo.dat")).has_value());
    EXPECT_FALSE(files::resolve(dir.file("orv/otra/tatitulo.dat")).has_value());
    EXPECT_FALSE(files::resolve(QString()).has_value());

    EXPECT_TRUE(files::exists(dir.file("ORV/filial/tatitulo.DAT")));
    EXPECT_TRUE(files::fileExists(dir.file("ORV/filial/tatitulo.DAT")));
    // The path is found, yet it is a file, so folderExists says no; fileExists does the same for a
    // folder below. exists accepts both kinds.
    EXPECT_FALSE(files::folderExists(dir.file("ORV/filial/tatitulo.DAT")));
    EXPECT_TRUE(files::folderExists(dir.file("ORV/filial")));
    EXPECT_FALSE(files::fileExists(dir.file("ORV/filial")));
    EXPECT_FALSE(files::exists(dir.file("orv/filial/missing")));
}

TEST(Rename, ActsOnTheNameFoundAndGivesTheSpellingAsked)
{
    TestDir dir;
    writeFile(dir.file("Base1.MDB"), "old database");
    files::rename(dir.file("base1.mdb"), dir.file("baseant1.mdb"));
    EXPECT_EQ(entries(dir.path()), QStringList{"baseant1.mdb"});
    EXPECT_EQ(readFile(dir.file("baseant1.mdb")), "old database");

    // A change of letter case alone of the same file.
    files::rename(dir.file("BASEANT1.MDB"), dir.file("BASEANT1.MDB"));
    // Source and target both match the one entry on disk, baseant1.mdb. Since the target found is
    // the source itself, this is not refused with EEXIST, and the entry takes the new spelling.
    EXPECT_EQ(entries(dir.path()), QStringList{"BASEANT1.MDB"});
}

TEST(Rename, RefusesMissingSourceAndExistingTargetChangingNothing)
{
    TestDir dir;
    writeFile(dir.file("BASEN.MDB"), "new");
    writeFile(dir.file("Base1.mdb"), "current");

    // No entry is spelled base1.mdb, so a plain system rename would succeed and leave two names
    // differing only by case. The refusal comes from finding Base1.mdb first.
    EXPECT_EQ(errorCode([&] { files::rename(dir.file("basen.mdb"), dir.file("base1.mdb")); }), EEXIST);
    EXPECT_EQ(errorCode([&] { files::rename(dir.file("missing.mdb"), dir.file("other.mdb")); }), ENOENT);
    EXPECT_EQ(errorCode([&] { files::rename(dir.file("basen.mdb"), dir.file("nofolder/x.mdb")); }), ENOENT);
    EXPECT_EQ(entries(dir.path()), (QStringList{"BASEN.MDB", "Base1.mdb"}));
    EXPECT_EQ(readFile(dir.file("Base1.mdb")), "current");
}

TEST(Remove, DeletesTheNameFoundOrReportsErrno)
{
    TestDir dir;
    writeFile(dir.file("V001.ORV"), "x");
    files::remove(dir.file("v001.orv"));
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    // Caught by hand because errorCode gives back just the number, and here the path is checked as
    // well. With no entry to match, the error carries the path as it was asked.
    try {
        files::remove(dir.file("v001.orv"));
        FAIL() << "removing a missing file succeeded";
    } catch (const files::FileError &error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_EQ(error.path(), dir.file("v001.orv"));
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(Copy, MakesANewCompleteFileAndRefusesToOverwrite)
{
    TestDir dir;
    QByteArray big(300000, '\0');
    // The bytes repeat every 256 positions and take every value, since 7 is odd, so zeros, line
    // ends and high bytes must all survive the copy.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    writeFile(dir.file("SOURCE.BIN"), big);
    ASSERT_TRUE(QFile::setPermissions(dir.file("SOURCE.BIN"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    files::copy(dir.file("source.bin"), dir.file("Copia.bin"));
    EXPECT_EQ(readFile(dir.file("Copia.bin")), big);
    EXPECT_TRUE(QFileInfo(dir.file("Copia.bin")).isExecutable());  // permissions kept

    writeFile(dir.file("other"), "keep me");
    // OTHER matches the existing "other", so the copy is refused where a case-sensitive check
    // would have made a second file.
    EXPECT_EQ(errorCode([&] { files::copy(dir.file("source.bin"), dir.file("OTHER")); }), EEXIST);
    EXPECT_EQ(readFile(dir.file("other")), "keep me");
    EXPECT_EQ(errorCode([&] { files::copy(dir.file("missing"), dir.file("new")); }), ENOENT);
    EXPECT_EQ(entries(dir.path()), (QStringList{"Copia.bin", "SOURCE.BIN", "other"}));
}

TEST(Replace, OverwritesTheTargetFoundAndLeavesNoTemporaryFile)
{
    TestDir dir;
    writeFile(dir.file("v009.orv"), "new catalogue");
    // The old content is longer on purpose: writing over it in place without cutting it would
    // leave its tail after "new catalogue".
    writeFile(dir.file("CATALOGO.MDB"), "old catalogue, longer than the new one");

    files::replace(dir.file("V009.ORV"), dir.file("catalogo.mdb"));
    EXPECT_EQ(readFile(dir.file("CATALOGO.MDB")), "new catalogue");
    files::replace(dir.file("V009.ORV"), dir.file("Nuevo.mdb"));
    EXPECT_EQ(readFile(dir.file("Nuevo.mdb")), "new catalogue");
    // The source v009.orv is still listed: replace copies the content and does not move the file.
    // With no target to match, Nuevo.mdb was created under the spelling asked.
    EXPECT_EQ(entries(dir.path()), (QStringList{"CATALOGO.MDB", "Nuevo.mdb", "v009.orv"}));

    EXPECT_EQ(errorCode([&] { files::replace(dir.file("missing"), dir.file("CATALOGO.MDB")); }), ENOENT);
    EXPECT_EQ(readFile(dir.file("CATALOGO.MDB")), "new catalogue");
}

TEST(WriteAtomically, WritesWholeFilesUnderTheSpellingOnDisk)
{
    TestDir dir;
    files::writeAtomically(dir.file("EXPORT.TXT"), "first\r\n");
    EXPECT_EQ(readFile(dir.file("EXPORT.TXT")), "first\r\n");
    // The lower-case path must land in EXPORT.TXT; the listing below would show a second entry if
    // it did not.
    files::writeAtomically(dir.file("export.txt"), "second");
    EXPECT_EQ(readFile(dir.file("EXPORT.TXT")), "second");
    files::writeAtomically(dir.file("empty.txt"), QByteArray());
    EXPECT_EQ(readFile(dir.file("empty.txt")), "");
    EXPECT_EQ(entries(dir.path()), (QStringList{"EXPORT.TXT", "empty.txt"}));
    EXPECT_EQ(files::readAll(dir.file("Export.Txt")), "second");

    EXPECT_EQ(errorCode([&] { files::writeAtomically(dir.file("nofolder/x.txt"), "x"); }), ENOENT);
    EXPECT_EQ(errorCode([&] { files::readAll(dir.file("missing.txt")); }), ENOENT);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_EQ(errorCode([&] { files::writeAtomically(dir.file("FOLDER"), "x"); }), EISDIR);
}

// A write that fails half-way (here: the file size limit of the process, which
// binds every user) leaves the old file as it was and no temporary file.
class SizeLimit
{
public:
    explicit SizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, the error the test wants to see.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        // Just the soft limit is lowered. The hard one stays, so an ordinary user may raise the
        // soft limit again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler, so the signal is ignored for as long as the
    // lowered limit is in force.
    ~SizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    struct rlimit saved_;
    sighandler_t previousHandler_;
};

TEST(WriteAtomically, AFailedWriteKeepsTheOldContent)
{
    TestDir dir;
    writeFile(dir.file("data.txt"), "old");
    // Written before the limit applies, since its 200000 bytes are over the 100000 allowed below.
    writeFile(dir.file("big.bin"), QByteArray(200000, 'b'));
    {
        // The limit holds for every file the process writes, so the object lives in a block of its
        // own around the three failing calls.
        SizeLimit limit(100000);
        EXPECT_EQ(errorCode([&] { files::writeAtomically(dir.file("DATA.TXT"), QByteArray(150000, 'n')); }), EFBIG);
        EXPECT_EQ(errorCode([&] { files::replace(dir.file("big.bin"), dir.file("data.txt")); }), EFBIG);
        EXPECT_EQ(errorCode([&] { files::copy(dir.file("big.bin"), dir.file("copy.bin")); }), EFBIG);
    }
    EXPECT_EQ(readFile(dir.file("data.txt")), "old");
    // Neither a temporary file nor a partial copy.bin may remain.
    EXPECT_EQ(entries(dir.path()), (QStringList{"big.bin", "data.txt"}));
}

TEST(WriteAtomically, AFolderWithoutWriteRightIsAnError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TestDir dir;
    writeFile(dir.file("data.txt"), "old");
    // The folder can be read and entered but no entry can be added to it. data.txt itself is still
    // writable, so the EACCES below shows that the new content is not written straight into the
    // old file.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(errorCode([&] { files::writeAtomically(dir.file("DATA.TXT"), "new"); }), EACCES);
    // The write right is given back because deleting the folder's content needs it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(readFile(dir.file("data.txt")), "old");
}

TEST(MakeFolders, CreatesWhatIsMissingAndReusesWhatExists)
{
    TestDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Orv"));
    // Parts that exist keep their spelling on disk and new ones take the spelling asked: ORV gives
    // Orv, while FILIAL is created as it stands. The next call then finds FILIAL from "filial" and
    // adds x/y.
    EXPECT_EQ(files::makeFolders(dir.file("ORV/FILIAL")), dir.file("Orv/FILIAL"));
    EXPECT_EQ(files::makeFolders(dir.file("orv/filial/x/y")), dir.file("Orv/FILIAL/x/y"));
    EXPECT_TRUE(QFileInfo(dir.file("Orv/FILIAL/x/y")).isDir());
    EXPECT_EQ(files::makeFolders(dir.file("Orv")), dir.file("Orv"));  // already there

    writeFile(dir.file("Orv/afile"), "x");
    // AFILE matches the plain file afile, which cannot hold a folder, hence ENOTDIR.
    EXPECT_EQ(errorCode([&] { files::makeFolders(dir.file("orv/AFILE/sub")); }), ENOTDIR);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Orv/afile/sub")));
}

} // namespace

// What a user reads when a file operation fails: his own language for the
// errors he meets, the system's text for the rare others.
TEST(SystemErrorText, CommonErrorsInSpanish)
{
    const std::pair<int, const char *> cases[] = {
        {ENOENT, "no existe el archivo o la carpeta"},
        {EACCES, "permiso denegado"},
        {ENOSPC, "no queda espacio en el disco"},
        {EROFS, "el disco es de solo lectura"},
        {ENAMETOOLONG, "el nombre del archivo es demasiado largo"},
        {EWOULDBLOCK, "el archivo está siendo usado por otro programa"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(files::systemErrorText(code), QString::fromUtf8(text)) << code;
    // The system's own text may vary with library and locale, so it is only required not to be
    // empty.
    EXPECT_FALSE(files::systemErrorText(EDOM).isEmpty());
    const files::FileError error(EACCES, QStringLiteral("renombrar"), QStringLiteral("/x/base1.mdb"));
    EXPECT_EQ(error.message(), QStringLiteral("permiso denegado"));
}

// The one wording of a file error in every message: the number and its
// text, in a sentence of its own or after what was being done.
TEST(SystemErrorText, TheWordingsOfAFileErrorInMessages)
{
    // The numbers in these sentences are Linux errno values: 28 for ENOSPC, 13 for EACCES, 2 for
    // ENOENT and 30 for EROFS.
    EXPECT_EQ(files::errorText(ENOSPC), QStringLiteral("Error 28: no queda espacio en el disco"));
    EXPECT_EQ(files::cannotText(QStringLiteral("leer"), QStringLiteral("/orv/FILIAL/MAEALU.TXT"), EACCES),
              QStringLiteral("No se puede leer el archivo /orv/FILIAL/MAEALU.TXT. Error 13: permiso denegado."));
    const files::FileError error(ENOENT, QStringLiteral("borrar"), QStringLiteral("/orv/FILIAL/FILIAL.012"));
    EXPECT_EQ(error.sentence(),
              QStringLiteral("No se puede borrar el archivo /orv/FILIAL/FILIAL.012. Error 2: no existe el archivo o la carpeta."));
    // detail puts the error first and the operation with its path in brackets, whereas sentence
    // follows the wording of cannotText.
    EXPECT_EQ(error.detail(),
              QStringLiteral("Error 2: no existe el archivo o la carpeta (borrar /orv/FILIAL/FILIAL.012)"));
    // A path that holds a percent sign and a digit is named as it is.
    EXPECT_EQ(files::cannotText(QStringLiteral("escribir"), QStringLiteral("/datos/100%2.txt"), EROFS),
              QStringLiteral("No se puede escribir el archivo /datos/100%2.txt. Error 30: el disco es de solo lectura."));
}
