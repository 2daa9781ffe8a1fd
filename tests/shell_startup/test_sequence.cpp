// The start-up as the program runs it when the log-in window loads.
#include "resources/strings.h"
#include "database/schema_steps.h"
#include "shell/flogo_arranque.h"
#include "startup_test.h"
#include "support/another_program.h"
#include "support/param_name.h"

#include <QTimer>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace startup_test;

// A way a file that the start meets cannot be used, and what the start says
// of it.
struct FileDamage
{
    const char *name;
    std::function<void(const QString &)> damage;
    const char *problem;
};

FileDamage cutAtItsHalf()
{
    return {"cut at its half",
            [](const QString &path) {
                const QByteArray whole = readFile(path);
                writeFile(path, whole.left(whole.size() / 2));
            },
            "está dañado"};
}

FileDamage leftWithNoBytes()
{
    return {"no bytes", [](const QString &path) { writeFile(path, QByteArray()); }, "está vacío"};
}

TEST_F(Startup, LeavesTheDatabaseOpenAndTheLogInWaiting)
{
    creaBase();
    flogo *w = arranca();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->esperaIngreso());
    EXPECT_TRUE(ends.isEmpty());

    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_TRUE(Module1::baseDatos->isOpen());
    EXPECT_FALSE(Module1::baseDatos->isExclusive());
    EXPECT_FALSE(Module1::baseDatos->isReadOnly());
    EXPECT_EQ(Module1::datosFilial, kFilial);
    ASSERT_TRUE(Module1::tablaUsuarios);
    EXPECT_EQ(Module1::tablaUsuarios->tableName(), QStringLiteral("usuarios_1"));
    EXPECT_EQ(Module1::tablaUsuarios->index(), QStringLiteral("usu"));
    EXPECT_EQ(w->intentosFallidos, 0);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(Module1::reabrirBase, 0);
    EXPECT_EQ(Module1::origenAsignacion, 0);

    // The schema steps have run.
    EXPECT_TRUE(Module1::baseDatos->hasTable(QStringLiteral("deudas")));
    EXPECT_TRUE(Module1::baseDatos->hasTable(QStringLiteral("maecerti")));
    EXPECT_TRUE(Module1::baseDatos->hasTable(QStringLiteral("certiemitidos")));
    EXPECT_FALSE(Module1::baseDatos->findIndex(QStringLiteral("maealu"), QStringLiteral("apellido")).isEmpty());
    EXPECT_FALSE(Module1::baseDatos->findIndex(QStringLiteral("maealu"), QStringLiteral("nombres")).isEmpty());

    EXPECT_EQ(w->windowTitle(), res(311) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("%1 %2.%3.%4")
                                     .arg(res(470))
                                     .arg(FILIAL_VERSION_MAJOR)
                                     .arg(FILIAL_VERSION_MINOR)
                                     .arg(FILIAL_VERSION_PATCH));
}

// A workstation whose user may read base1.mdb but not write it (made by
// another user of a shared folder) starts on a file that an earlier start
// set up: there is nothing left for the start to write, and the log-in waits
// as ever.
TEST_F(Startup, AFileThisUserCannotWriteStartsOnceSetUp)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    creaBase();
    ASSERT_NE(arranca(), nullptr);
    unloadProgram();
    ASSERT_EQ(::chmod(QFile::encodeName(base()).constData(), 0444), 0);

    flogo *w = arranca();
    ASSERT_NE(w, nullptr) << script().messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->esperaIngreso());
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(Module1::datosFilial, kFilial);
    ASSERT_TRUE(Module1::tablaUsuarios);
    EXPECT_EQ(Module1::tablaUsuarios->tableName(), QStringLiteral("usuarios_1"));
}

// What a workstation whose user cannot write the database meets at its
// start: the file still under the older password, which the start must
// change, or the journal of an interrupted write beside it, which must be
// undone; and the file itself, or its folder, that this user cannot write.
struct StartThatCannotWrite
{
    const char *name;
    bool claveAnterior;   // the password change is still to make
    // An interrupted write's journal left beside the file, with these
    // permissions (0: none): 0644 this user's own; 0444 another user's,
    // which this one may not write.
    mode_t diario;
    bool carpeta;         // the folder cannot be written (otherwise the file)
    // What the start says, of the file's full path.
    std::function<QString(const QString &ruta)> mensaje;
};

class StartOnAFileThisUserCannotWrite : public Startup, public ::testing::WithParamInterface<StartThatCannotWrite>
{
};

// The start ends saying what cannot be written and what to ask for, all of
// it at once, never that the file is damaged or no database of the program;
// nothing is lost: once the permissions it names are given, the next start
// changes the password or undoes the interrupted write and waits for the
// log-in.
TEST_P(StartOnAFileThisUserCannotWrite, SaysWhatToAskForAndStartsOnceItMayWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    const StartThatCannotWrite &c = GetParam();
    creaBase(c.claveAnterior ? kAnterior : kClave);
    const QString ruta = QFileInfo(base()).absoluteFilePath();
    const QString diario = ruta + QStringLiteral("-journal");
    if (c.diario != 0) {
        ASSERT_TRUE(fixtures::leaveInterruptedWrite(base(), kClave, int(c.diario)));
    }
    const QByteArray quitado = QFile::encodeName(c.carpeta ? QFileInfo(ruta).absolutePath() : ruta);
    const mode_t permiso = c.carpeta ? 0755 : 0644;
    ASSERT_EQ(::chmod(quitado.constData(), c.carpeta ? 0555 : 0444), 0);
    struct Devuelve
    {
        QByteArray ruta;
        mode_t permiso;
        ~Devuelve() { ::chmod(ruta.constData(), permiso); }
    } devuelve{quitado, permiso};
    const QByteArray antes = readFile(base());

    script().answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(), nullptr);
    EXPECT_EQ(script().messageTexts(), QStringList{c.mensaje(ruta)});
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_EQ(readFile(base()), antes);
    EXPECT_EQ(QFileInfo::exists(diario), c.diario != 0);
    unloadProgram();
    ends.clear();
    script().clearShown();

    ASSERT_EQ(::chmod(quitado.constData(), permiso), 0);
    if (c.diario != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(diario).constData(), c.diario | 0200), 0);
    }
    flogo *w = arranca();
    ASSERT_NE(w, nullptr) << script().messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->esperaIngreso());
    EXPECT_EQ(Module1::datosFilial, kFilial);
    EXPECT_FALSE(QFileInfo::exists(diario));
    unloadProgram();
    EXPECT_EQ(count(*abreBase(), QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
}

const StartThatCannotWrite kStartsThatCannotWrite[] = {
    {"password_change_on_a_file_it_cannot_write", true, 0, false,
     [](const QString &ruta) { return db::fileNotWritableMessage(ruta); }},
    {"password_change_in_a_folder_it_cannot_write", true, 0, true,
     [](const QString &ruta) { return db::folderNotWritableMessage(QFileInfo(ruta).absolutePath()); }},
    {"interrupted_write_in_a_file_it_cannot_write", false, 0644, false,
     [](const QString &ruta) { return db::interruptedWriteMessage(ruta); }},
    {"interrupted_write_in_a_folder_it_cannot_write", false, 0644, true,
     [](const QString &ruta) {
         return db::journalLeftMessage(QFileInfo(ruta).absolutePath(), ruta + QStringLiteral("-journal"));
     }},
    // Neither the journal nor the folder, from which the journal must go
    // once the write is undone: both named in one message.
    {"interrupted_write_of_another_user_in_a_folder_it_cannot_write", false, 0444, true,
     [](const QString &ruta) {
         return db::companionAndFolderNotWritableMessage(ruta + QStringLiteral("-journal"),
                                                        QFileInfo(ruta).absolutePath());
     }},
};
INSTANTIATE_TEST_SUITE_P(Startup, StartOnAFileThisUserCannotWrite, ::testing::ValuesIn(kStartsThatCannotWrite),
                         ParamName{});

// Without the head office's set-up file nothing is installed, opened or
// shown, whatever the folders hold.
TEST_F(Startup, WithoutTheSetUpFileShows469AndTouchesNothing)
{
    creaBase(kAnterior, false);
    writeFile(dir.file(QStringLiteral("V002.ORV")), "arj");
    writeFile(dir.file(QStringLiteral("v001.orv")), "db");
    QFile::remove(habilitacion());
    const auto before = folderContents(dir.path());

    struct Case { const char *name; std::function<void()> prepare; };
    const Case cases[] = {
        {"file missing", [] {}},
        {"FILIAL folder missing", [this] { QDir(orv.file(QStringLiteral("FILIAL"))).removeRecursively(); }},
        {"hidden file only", [this] { writeFile(orv.file(QStringLiteral("FILIAL/.TATITULO.DAT")), "x"); }},
        {"a folder of that name", [this] { QDir(orv.path()).mkpath(QStringLiteral("FILIAL/TATITULO.DAT")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(orv.file(QStringLiteral("FILIAL"))).removeRecursively();
        QDir(orv.path()).mkpath(QStringLiteral("FILIAL"));
        c.prepare();
        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        EXPECT_EQ(arranca(), nullptr);
        EXPECT_EQ(script.messageTexts(), QStringList{res(469)});
        EXPECT_EQ(script.shown().value(0).buttons, ui::Buttons::Ok);
        EXPECT_EQ(ends, QList<int>{0});
        EXPECT_FALSE(Module1::baseDatos);
        EXPECT_EQ(ui::findForm(QStringLiteral("flogo")), nullptr);
        EXPECT_EQ(folderContents(dir.path()), before);
        unloadProgram();
        ends.clear();
    }
}

TEST_F(Startup, TheSetUpFileMayBeSpeltInAnyCase)
{
    creaBase();
    QFile::rename(habilitacion(), orv.file(QStringLiteral("FILIAL/tatitulo.dat")));
    EXPECT_NE(arranca(), nullptr);
}

// A fresh installation: the shipped database arrives as V001.ORV under the
// older password.
TEST_F(Startup, V001BecomesTheOnlyWorkingDatabaseUnderTheCurrentPassword)
{
    creaBase(dir.file(QStringLiteral("V001.ORV")), kAnterior, false);
    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the upgrade's two messages
    ASSERT_NE(arranca(), nullptr);
    unloadProgram();

    QStringList databases = fileNames(dir.path()).filter(QStringLiteral(".mdb"), Qt::CaseInsensitive);
    EXPECT_EQ(databases, QStringList{QStringLiteral("base1.mdb")});
    EXPECT_TRUE(fileNames(dir.path()).filter(QStringLiteral(".orv"), Qt::CaseInsensitive).isEmpty());
    EXPECT_NO_THROW(abreBase());
}

// The head office's tools wrote V001.ORV, its text indexes ordered for
// another collation: the installed working database has them in this
// program's order.
TEST_F(Startup, V001FromAnotherProgramIsInstalledWithItsTextIndexesRebuilt)
{
    creaBase(dir.file(QStringLiteral("V001.ORV")), kAnterior, false);
    fixtures::addTeachersAsAnotherProgram(dir.file(QStringLiteral("V001.ORV")), kAnterior);
    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the upgrade's two messages
    ASSERT_NE(arranca(), nullptr);
    unloadProgram();

    auto d = abreBase();
    EXPECT_EQ(d->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(count(*d, QStringLiteral("select codigo from maepro where nombre = ?"), {"zeta"}), 201);
}

// Two codes that are one for this program in a UNIQUE index of V001.ORV:
// the start ends with a message naming the table, and V001.ORV stays as it
// was, not installed.
TEST_F(Startup, V001WithDuplicatesUnderTheSpanishEqualityIsNotInstalled)
{
    const QString v001 = dir.file(QStringLiteral("V001.ORV"));
    creaBase(v001, kAnterior, false);
    fixtures::writeAsAnotherProgram(v001, kAnterior,
                                    QStringLiteral("insert into tanumero (codcom, period, numero) values (?, 98, 1)"),
                                    {{QString::fromUtf8("ñ")}, {QString::fromUtf8("Ñ")}});
    const QByteArray before = readFile(v001);
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);

    EXPECT_EQ(arranca(), nullptr);
    ASSERT_EQ(script.messageTexts().size(), 1);
    EXPECT_TRUE(script.messageTexts()[0].startsWith(QStringLiteral("Error %1: ").arg(SQLITE_CONSTRAINT)))
        << script.messageTexts()[0].toStdString();
    EXPECT_TRUE(script.messageTexts()[0].contains(QStringLiteral("la tabla tanumero")))
        << script.messageTexts()[0].toStdString();
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_EQ(readFile(v001), before);
    EXPECT_FALSE(QFile::exists(base()));
}

// A shipped working database V001.ORV that cannot be used is not installed:
// installed, it would take the working database's name, and the sound file
// the head office sends again would be dropped as an update whose target is
// there. The start ends with a message that names it and says what to do.
TEST_F(Startup, AV001ThatCannotBeUsedIsNamedAndNotInstalled)
{
    const FileDamage cases[] = {
        {"damaged past its schema",
         [](const QString &path) {
             addProcurRows(path, kAnterior);
             damagePastItsSchema(path, kAnterior);
         },
         "está dañado"},
        cutAtItsHalf(),
        leftWithNoBytes(),
        {"random bytes", [](const QString &path) { writeFile(path, fixtures::noise(8192)); },
         "no es una base de datos de este programa o tiene otra contraseña"},
    };
    const QString v001 = dir.file(QStringLiteral("V001.ORV"));
    for (const FileDamage &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(v001);
        creaBase(v001, kAnterior, false);
        c.damage(v001);
        const QByteArray damaged = readFile(v001);
        ui::DialogScript script;
        script.answer(ui::Answer::Ok);

        EXPECT_EQ(arranca(), nullptr);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text,
                  QStringLiteral("No se puede instalar la base de datos nueva: el archivo %1 %2. Pida a casa central "
                                 "un nuevo archivo V001.ORV.")
                      .arg(v001, QString::fromUtf8(c.problem)));
        EXPECT_EQ(script.shown()[0].icon, ui::Icon::Critical);
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_EQ(readFile(v001), damaged);
        EXPECT_FALSE(QFile::exists(base()));
        unloadProgram();
        ends.clear();
    }
}

TEST_F(Startup, WithoutAnyDatabaseItEndsWithAMessageAndCreatesNoFile)
{
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(), nullptr);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, ui::Icon::Critical);
    EXPECT_TRUE(script.shown()[0].text.startsWith(QStringLiteral("Error %1: ").arg(ENOENT)))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_TRUE(fileNames(dir.path()).isEmpty()) << fileNames(dir.path()).join(' ').toStdString();
}

// A working database that cannot be used ends the start with a message that
// names it and says what to do; the password rotation and the open write
// nothing into it.
TEST_F(Startup, AWorkingDatabaseThatCannotBeUsedIsToldAndLeftAsItWas)
{
    creaBase();
    const QByteArray whole = readFile(base());
    creaBase(dir.file(QStringLiteral("otra.mdb")), QStringLiteral("Clave de otra filial"));
    const QByteArray otherBranch = readFile(dir.file(QStringLiteral("otra.mdb")));
    QFile::remove(dir.file(QStringLiteral("otra.mdb")));
    // Under the older key, which the rotation opens to change it: a file it
    // cannot read under either key is no database to this start.
    creaBase(dir.file(QStringLiteral("vieja.mdb")), kAnterior);
    const QByteArray olderKey = readFile(dir.file(QStringLiteral("vieja.mdb")));
    QFile::remove(dir.file(QStringLiteral("vieja.mdb")));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *problem;
    };
    const Case cases[] = {
        {"no bytes", QByteArray(), "está vacío"},
        {"cut short", whole.left(whole.size() / 2), "está dañado"},
        {"random bytes", fixtures::noise(8192), "no es una base de datos de este programa o tiene otra contraseña"},
        {"another branch's, under another key", otherBranch,
         "no es una base de datos de este programa o tiene otra contraseña"},
        {"no bytes but its first page, under the older key", olderKey.left(1024),
         "no es una base de datos de este programa o tiene otra contraseña"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(base(), c.bytes);
        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        EXPECT_EQ(arranca(), nullptr);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text,
                  QStringLiteral("No se puede usar la base de datos: el archivo %1 %2. Restaure la última copia de "
                                 "seguridad o pida la base de datos a casa central.")
                      .arg(base(), QString::fromUtf8(c.problem)));
        EXPECT_EQ(script.shown()[0].icon, ui::Icon::Critical);
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_FALSE(Module1::baseDatos);
        EXPECT_EQ(readFile(base()), c.bytes);
        EXPECT_FALSE(QFile::exists(base() + QStringLiteral("-journal")));
        unloadProgram();
        ends.clear();
    }
}

// A catalogue update file that cannot be used, whether its open or only the
// reading of its rows finds it so: the message names that file with what to
// do about it, the file stays as it came, and the start goes on to the log-in
// on the sound working database.
TEST_F(Startup, ACatalogueFileThatCannotBeUsedIsNamedAndTheStartGoesOn)
{
    const FileDamage cases[] = {
        {"damaged past its schema", [](const QString &path) { damagePastItsSchema(path, kClave, 0.5); },
         "está dañado"},
        cutAtItsHalf(),
        leftWithNoBytes(),
        {"under another key", [](const QString &path) {
             QFile::remove(path);
             auto file = db::Database::create(path, QStringLiteral("Clave de otra filial"));
             file->execute(QStringLiteral("create table maecerti (CERT_COD DOUBLE, CERT_TIPO TEXT(1), "
                                          "CERT_DESCRI TEXT(150))"));
         }, "no es una base de datos de este programa o tiene otra contraseña"},
    };
    for (const FileDamage &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(base());
        creaBase();
        const QString catalogue = dir.file(QStringLiteral("V009.ORV"));
        QFile::remove(catalogue);
        {
            auto file = db::Database::create(catalogue, kClave);
            file->execute(QStringLiteral("create table maecerti (CERT_COD DOUBLE, CERT_TIPO TEXT(1) COLLATE NOCASE, "
                                         "CERT_DESCRI TEXT(150) COLLATE NOCASE)"));
            db::Transaction t(*file);
            for (int i = 1; i <= 3000; ++i)
                file->execute(QStringLiteral("insert into maecerti values (?, 'T', ?)"),
                              {1000 + i, QStringLiteral("TALLER NUEVO %1").arg(i).leftJustified(100, QLatin1Char('.'))});
            t.commit();
        }
        c.damage(catalogue);
        const QByteArray damaged = readFile(catalogue);

        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        flogo *w = arranca();

        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->esperaIngreso());
        EXPECT_TRUE(ends.isEmpty());
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text,
                  QStringLiteral("Problemas al abrir la base de talleres/atelieres\n"
                                 "El archivo %1 %2; pida a casa central un nuevo archivo V009.ORV.")
                      .arg(catalogue, QString::fromUtf8(c.problem)));
        EXPECT_EQ(script.shown()[0].buttons, ui::Buttons::Ok);
        EXPECT_TRUE(script.shown()[0].title.isEmpty());
        EXPECT_EQ(readFile(catalogue), damaged);
        EXPECT_EQ(count(*Module1::baseDatos,
                        QStringLiteral("select count(*) from maecerti where CERT_DESCRI like 'TALLER NUEVO%'")),
                  0);
        unloadProgram();
    }
}

// A working database damaged past its schema beside a newly shipped file:
// the migration, which reads every row, finds it so; the start ends naming
// the working database, and the shipped file stays as it came for the start
// after the working database is restored.
TEST_F(Startup, AWorkingDatabaseDamagedPastItsSchemaIsNamedBesideANewFile)
{
    {
        auto d = fixtures::createEarlierDatabase(base(), kClave, fixtures::EarlierLayout::Upgraded200);
        fixtures::addSampleData(*d);
        d->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?, maefil2 = ''"), {kFilial});
    }
    addProcurRows(base(), kClave);
    damagePastItsSchema(base(), kClave);
    const QByteArray damaged = readFile(base());
    fixtures::createNewLayoutFile(dir.file(QStringLiteral("BASEN.MDB")), kAnterior);
    QFile::remove(dir.file(QStringLiteral("BASEN.lck")));   // left by the test's own open
    const QByteArray shipped = readFile(dir.file(QStringLiteral("BASEN.MDB")));

    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(), nullptr);

    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text,
              QStringLiteral("No se puede usar la base de datos: el archivo %1 está dañado. Restaure la última copia "
                             "de seguridad o pida la base de datos a casa central.")
                  .arg(base()));
    EXPECT_EQ(script.shown()[0].icon, ui::Icon::Critical);
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_EQ(readFile(base()), damaged);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("BASEN.MDB"))), shipped);
    const QStringList names = fileNames(dir.path());
    EXPECT_TRUE(names.filter(QStringLiteral("baseant")).isEmpty()) << qPrintable(names.join(' '));
    EXPECT_TRUE(names.filter(QStringLiteral("failed")).isEmpty()) << qPrintable(names.join(' '));
    EXPECT_TRUE(names.filter(QStringLiteral("copia")).isEmpty()) << qPrintable(names.join(' '));
}

// An error the start-up does not expect: its message, then the end with the
// database closed.
TEST_F(Startup, AnUntrappedFailureEndsTheProgramWithTheDatabaseClosed)
{
    struct Case { const char *name; std::function<void(db::Database &)> damage; };
    const Case cases[] = {
        {"tatitulomaefil missing", [](db::Database &d) { d.dropTable(QStringLiteral("tatitulomaefil")); }},
        {"usuarios beside usuarios_1",
         [](db::Database &d) { d.createTable(datamodel::usuarios(QStringLiteral("usuarios"))); }},
        {"no users table", [](db::Database &d) { d.dropTable(QStringLiteral("usuarios_1")); }},
        {"intcur missing (debts step)", [](db::Database &d) { d.dropTable(QStringLiteral("intcur")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(base());
        creaBase();
        c.damage(*abreBase());
        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        EXPECT_EQ(arranca(), nullptr);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_TRUE(script.shown()[0].text.startsWith(QStringLiteral("Error "))) << script.shown()[0].text.toStdString();
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_FALSE(Module1::baseDatos);
        EXPECT_FALSE(Module1::tablaUsuarios);
        // Closed: the test may open the file exclusively.
        EXPECT_NO_THROW(db::Database::open(base(), kClave, db::Sharing::Exclusive));
        unloadProgram();
        ends.clear();
    }
}

TEST_F(Startup, TheOlderPasswordIsReplacedOnceAndTheFileKeepsOpening)
{
    creaBase(kAnterior);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NE(arranca(), nullptr);
        unloadProgram();
        EXPECT_NO_THROW(abreBase(kClave));
        EXPECT_THROW(abreBase(kAnterior), db::Error);
    }
}

// Another program that has the file open keeps the rotation from changing it.
TEST_F(Startup, TheRotationChangesNothingWhileAnotherProgramHoldsTheFile)
{
    creaBase(kAnterior);
    {
        auto other = abreBase(kAnterior);
        flogo_arranque::rotaClave(dir.path(), kAnterior, kClave);
    }
    EXPECT_NO_THROW(abreBase(kAnterior));
    EXPECT_THROW(abreBase(kClave), db::Error);

    // And passes over a missing file without making one.
    TestDir empty;
    EXPECT_NO_THROW(flogo_arranque::rotaClave(empty.path(), kAnterior, kClave));
    EXPECT_TRUE(fileNames(empty.path()).isEmpty());
}

TEST_F(Startup, AnEmptyBranchTableLeavesTheBranchBlankAndEveryProspect)
{
    creaBase();
    abreBase()->execute(QStringLiteral("delete from tatitulomaefil"));
    flogo *w = arranca();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Module1::datosFilial, QString());
    EXPECT_EQ(w->windowTitle(), res(311) + QStringLiteral(" - "));
    EXPECT_EQ(count(*Module1::baseDatos, QStringLiteral("select count(*) from intcur")), 3);
}

// The prospects of other branches go at every start, and only when the branch
// code can be read.
TEST_F(Startup, ProspectsOfOtherBranchesAreDeletedOnlyWithABranchCode)
{
    struct Case { const char *name; QString record; int remaining; };
    const Case cases[] = {
        {"branch 012", kFilial, 2},
        {"branch 007", QStringLiteral("007SUR"), 1},
        {"blank code", QStringLiteral("   CENTRO"), 3},
        {"letters", QStringLiteral("A12CENTRO"), 3},
        {"two characters", QStringLiteral("12"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(base());
        creaBase();
        abreBase()->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?"), {c.record});
        ASSERT_NE(arranca(), nullptr);
        EXPECT_EQ(Module1::datosFilial, c.record);
        EXPECT_EQ(count(*Module1::baseDatos, QStringLiteral("select count(*) from intcur")), c.remaining);
        unloadProgram();
    }
}

TEST_F(Startup, TheBranchCodeIsReadOnlyFromThreeDigits)
{
    struct Case { QString text; std::optional<int> code; };
    const Case cases[] = {
        {QStringLiteral("012CENTRO"), 12}, {QStringLiteral("000"), 0},   {QStringLiteral("999X"), 999},
        {QString(), std::nullopt},         {QStringLiteral("   X"), std::nullopt},
        {QStringLiteral(" 12"), std::nullopt}, {QStringLiteral("1 2"), std::nullopt},
        {QStringLiteral("-12"), std::nullopt}, {QStringLiteral("٠١٢"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(flogo_arranque::codigoFilial(c.text), c.code) << c.text.toStdString();
}

TEST_F(Startup, APurgeThatFailsIsPassedOver)
{
    creaBase();
    {
        auto d = abreBase();
        d->execute(QStringLiteral("alter table intcur rename to intcur_x"));
        // The debts step needs intcur; give it one without codfil.
        d->execute(QStringLiteral("create table intcur (lma TEXT(1))"));
    }
    EXPECT_NE(arranca(), nullptr);
}

TEST_F(Startup, AShippedUsersTableIsRenamedOnceWithItsRows)
{
    creaBase(kClave, false);
    const auto rows = [](db::Database &d, const QString &table) {
        QStringList out;
        db::Snapshot s = d.snapshot(QStringLiteral("select usuario, contrasena, nivel, estado from %1 "
                                                   "where usuario <> 'ZUL001' order by usuario").arg(table));
        for (; !s.eof(); s.moveNext())
            out << QStringLiteral("%1|%2|%3|%4").arg(s.value(0).toString(), s.value(1).toString(),
                                                     s.value(2).toString(), s.value(3).toString());
        return out;
    };
    const QStringList shipped = rows(*abreBase(), QStringLiteral("usuarios"));
    ASSERT_EQ(shipped.size(), 2);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ui::DialogScript script;
        if (start == 1)
            script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the upgrade
        ASSERT_NE(arranca(), nullptr);
        unloadProgram();
        auto d = abreBase();
        EXPECT_TRUE(d->tables().contains(QStringLiteral("usuarios_1")));
        EXPECT_FALSE(d->tables().contains(QStringLiteral("usuarios")));
        EXPECT_EQ(rows(*d, QStringLiteral("usuarios_1")), shipped);
    }
}

// Only a table named exactly "usuarios" is renamed; "Usuarios" is not the
// shipped table.
TEST_F(Startup, AUsersTableSpeltOtherwiseIsNotRenamed)
{
    creaBase(kClave, false);
    {
        auto d = abreBase();
        d->renameTable(QStringLiteral("usuarios"), QStringLiteral("u"));
        d->renameTable(QStringLiteral("u"), QStringLiteral("Usuarios"));
    }
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(), nullptr);   // no usuarios_1 to open
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_TRUE(abreBase()->tables().contains(QStringLiteral("Usuarios")));
}

// A catalogue update file that does not open is told after the schema steps,
// before the upgrade's notice; the file stays and the start goes on.
TEST_F(Startup, ACatalogueFileThatDoesNotOpenIsToldBeforeTheUpgrade)
{
    creaBase(kClave, false);   // never started: the upgrade runs
    const QString catalogue = dir.file(QStringLiteral("v009.orv"));
    writeFile(catalogue, "not a database file");

    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    ASSERT_NE(arranca(), nullptr);

    EXPECT_EQ(script.messageTexts(),
              (QStringList{QStringLiteral("Problemas al abrir la base de talleres/atelieres\nEl archivo %1 no es una "
                                          "base de datos de este programa o tiene otra contraseña; pida a casa "
                                          "central un nuevo archivo V009.ORV.")
                               .arg(catalogue),
                           datamodel::upgradeNoticeText(),
                           QStringLiteral("Actualización a version 2.0.0 terminada. Puede operar")}));
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_TRUE(script.shown()[0].title.isEmpty());
    EXPECT_EQ(script.shown()[0].icon, ui::Icon::None);
    EXPECT_EQ(readFile(catalogue), QByteArray("not a database file"));
    EXPECT_TRUE(ends.isEmpty());
}

// The version marker decides whether the version-2.0.0 upgrade runs.
TEST_F(Startup, TheVersionMarkerDecidesTheUpgrade)
{
    const QString marker = QString::fromLatin1(installation::kVersionMarker);
    struct Case { const char *name; std::optional<int> marker; bool upgrades; };
    const Case cases[] = {
        {"marker missing", std::nullopt, true},
        {"marker 1001", 1001, true},
        {"marker 1200", 1200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(base());
        creaBase();
        {
            auto d = abreBase();
            d->execute(QStringLiteral("delete from usuarios_1 where usuario = ?"), {marker});
            if (c.marker)
                d->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                           {marker, *c.marker});
        }
        ui::DialogScript script;
        if (c.upgrades)
            script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        ASSERT_NE(arranca(), nullptr);
        ASSERT_EQ(script.shown().size(), c.upgrades ? 2 : 0);
        if (c.upgrades) {
            // The notice before the work, the closing message after it.
            const ui::ShownDialog &notice = script.shown()[0];
            EXPECT_EQ(notice.title, QStringLiteral("Atención"));
            EXPECT_EQ(notice.text, datamodel::upgradeNoticeText());
            EXPECT_EQ(notice.icon, ui::Icon::Information);
            EXPECT_EQ(notice.buttons, ui::Buttons::Ok);
            const ui::ShownDialog &done = script.shown()[1];
            EXPECT_EQ(done.text, QStringLiteral("Actualización a version 2.0.0 terminada. Puede operar"));
            EXPECT_TRUE(done.title.isEmpty());
            EXPECT_EQ(done.icon, ui::Icon::None);
            EXPECT_EQ(done.buttons, ui::Buttons::Ok);
        }
        unloadProgram();

        auto d = abreBase();
        EXPECT_EQ(count(*d, QStringLiteral("select count(*) from usuarios_1 where usuario = ?"), {marker}), 1);
        EXPECT_EQ(count(*d, QStringLiteral("select contrasena from usuarios_1 where usuario = ?"), {marker}),
                  datamodel::kVersion200);
        EXPECT_EQ(d->hasTable(QStringLiteral("pagos")), c.upgrades);
        // The upgrade rebuilt basasi first; the indexes come after it, on the
        // same start.
        EXPECT_FALSE(d->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty());
        EXPECT_EQ(d->findIndex(QStringLiteral("pagos"), QStringLiteral("alucurso")).isEmpty(), !c.upgrades);
    }
}

// A failed upgrade ends the start after its error and leaves the marker at
// 1001 for the next start.
TEST_F(Startup, AFailedUpgradeEndsTheProgramAndRunsAgainNextTime)
{
    creaBase(kClave, false);
    abreBase()->execute(QStringLiteral("create table Consulta6 (x SHORT INTEGER)"));
    {
        ui::DialogScript script;
        script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the notice, the error
        EXPECT_EQ(arranca(), nullptr);
        ASSERT_EQ(script.shown().size(), 2);
        EXPECT_EQ(script.shown()[1].icon, ui::Icon::Critical);
        EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("Consulta6")));
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_FALSE(Module1::baseDatos);
    }
    unloadProgram();
    auto d = abreBase();
    EXPECT_EQ(count(*d, QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")),
              datamodel::kVersionBefore200);
    d->dropTable(QStringLiteral("Consulta6"));
    d.reset();

    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    EXPECT_NE(arranca(), nullptr);
}

// The rows, columns and indexes of the tables the upgrade rebuilds or makes.
QStringList tablasDeLaActualizacion(db::Database &d)
{
    QStringList out;
    for (const char *t : {"basasi", "maecur", "pagos", "Tabla1"}) {
        const QString tabla = QString::fromLatin1(t);
        QStringList columnas;
        for (const db::Field &f : d.fields(tabla))
            columnas << QStringLiteral("quote(%1)").arg(db::quoteIdentifier(f.name));
        out << tabla + QLatin1Char(':') + columnas.join(QLatin1Char(','));
        QStringList indices;
        for (const db::Index &i : d.indexes(tabla))
            indices << i.name + QLatin1Char('(') + i.fields.join(QLatin1Char(',')) + QLatin1Char(')');
        indices.sort();
        out << indices;
        db::Snapshot filas = d.snapshot(QStringLiteral("select %1 from %2 order by rowid")
                                            .arg(columnas.join(QStringLiteral(" || '|' || ")), db::quoteIdentifier(tabla)));
        for (; !filas.eof(); filas.moveNext())
            out << filas.value(0).toString();
    }
    return out;
}

// A file upgraded and indexed by an earlier start whose marker says 1001
// again: the upgrade runs again to its message of success, and the file ends
// as after one run, with the start-up's indexes.
TEST_F(Startup, TheUpgradeRunsAgainOnAFileUpgradedAndIndexedBefore)
{
    creaBase(kClave, false);
    {
        ui::DialogScript script;
        script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        ASSERT_NE(arranca(), nullptr);
    }
    unloadProgram();
    QStringList unaVez;
    {
        auto d = abreBase();
        ASSERT_FALSE(d->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty());
        unaVez = tablasDeLaActualizacion(*d);
        d->execute(QStringLiteral("update usuarios_1 set contrasena = 1001 where usuario = 'ZUL001'"));
    }

    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    ASSERT_NE(arranca(), nullptr);
    EXPECT_EQ(script.messageTexts(), (QStringList{datamodel::upgradeNoticeText(),
                                                  QStringLiteral("Actualización a version 2.0.0 terminada. Puede operar")}));
    EXPECT_TRUE(ends.isEmpty());
    unloadProgram();
    auto d = abreBase();
    EXPECT_EQ(count(*d, QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")),
              datamodel::kVersion200);
    EXPECT_EQ(tablasDeLaActualizacion(*d), unaVez);
}

// What the program writes to its log while `f` runs.
QStringList logDe(const std::function<void()> &f)
{
    static QStringList *capturado = nullptr;
    QStringList lineas;
    capturado = &lineas;
    const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        capturado->append(m);
    });
    f();
    qInstallMessageHandler(anterior);
    capturado = nullptr;
    return lineas;
}

// The first start on a file without the indexes says which one it makes,
// keeps the window painting meanwhile, and hides the words when it is done.
TEST_F(Startup, TheIndexStepSaysWhichIndexItMakes)
{
    creaBase();
    QStringList vistos;
    QTimer espia;
    espia.setInterval(0);
    QObject::connect(&espia, &QTimer::timeout, [&vistos] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *label = w->objectName() == QLatin1String("flogo") ? w->findChild<QLabel *>(QStringLiteral("Label3"))
                                                                    : nullptr;
            if (label && w->isVisible() && label->isVisible() && !vistos.contains(label->text()))
                vistos << label->text();
        }
    });
    espia.start();
    flogo *w = arranca();
    espia.stop();
    ASSERT_NE(w, nullptr);
    QStringList esperados;
    for (int i = 1; i <= 6; ++i)   // no pagos before the upgrade: six indexes
        esperados << QStringLiteral("Preparando la base de datos… (índice %1 de 6)").arg(i);
    EXPECT_EQ(vistos, esperados);
    EXPECT_TRUE(w->Label3->isHidden());
}

// Another workstation's read keeps the index step from committing: the start
// goes on to the log-in, the log says what was left, and the next start makes
// the indexes.
TEST_F(Startup, TheIndexStepNeverEndsTheProgram)
{
    creaBase();
    // The other workstation begins its read once the window says it makes the
    // first index (the earlier steps have committed by then).
    std::unique_ptr<db::Database> lector;
    QTimer::singleShot(0, [&] {
        lector = abreBase();
        lector->beginRead();
        lector->scalar(QStringLiteral("select count(*) from maealu"));
    });

    flogo *w = nullptr;
    const QStringList log = logDe([&] { w = arranca(); });
    ASSERT_TRUE(lector);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->esperaIngreso());
    EXPECT_TRUE(ends.isEmpty());
    ASSERT_EQ(log.filter(QStringLiteral("Índice no creado")).size(), 6) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("Índice no creado")).first().contains(QStringLiteral("maealu.apellido")));
    EXPECT_TRUE(Module1::baseDatos->findIndex(QStringLiteral("maealu"), QStringLiteral("apellido")).isEmpty());
    lector->commit();
    unloadProgram();

    ASSERT_NE(arranca(), nullptr);
    EXPECT_FALSE(Module1::baseDatos->findIndex(QStringLiteral("maealu"), QStringLiteral("apellido")).isEmpty());
    EXPECT_FALSE(Module1::baseDatos->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty());
}

} // namespace
