// "Dar de &Alta": the save with its numbering, its two questions and the
// reset of the window.
#include "registration_test.h"
#include "support/busy_file.h"
#include "support/param_name.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace registration_test;

namespace {

const QString kTaken = QStringLiteral("Número de socio dado de alta recientemente, se cambiará el número.");
const QString kRequired = QStringLiteral("Verifique si ingresó los datos obligatorios.");
const QString kAssign = QStringLiteral("Desea Asignarle Cursos ahora?");

} // namespace

TEST_F(RegistrationTest, RegistersWithTheDefaultsAndShowsTheNextCode)
{
    open();
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000004"));
    type(w->text1[0], QStringLiteral(" garcía peña "));
    type(w->text1[1], QStringLiteral(" ana maría "));
    saveAnsweringNo();

    EXPECT_EQ(script().messageTexts(),
              (QStringList{kAssign, res(565), QStringLiteral("El Alumno : ana maría garcía peña ha sido dado de alta.")}));
    EXPECT_EQ(script().shown().at(0).buttons, ui::Buttons::YesNo);
    EXPECT_EQ(script().shown().at(1).buttons, ui::Buttons::YesNo);

    const QVariantMap s = student(4);
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.value(QStringLiteral("apellido")).toString(), QStringLiteral("GARCÍA PEÑA"));
    EXPECT_EQ(s.value(QStringLiteral("nombres")).toString(), QStringLiteral("ANA MARÍA"));
    EXPECT_EQ(s.value(QStringLiteral("nacionalidad")).toString(), QStringLiteral("ARGENTINA"));
    EXPECT_EQ(s.value(QStringLiteral("provinciap")).toString(), QStringLiteral("B"));
    EXPECT_EQ(s.value(QStringLiteral("estciv")).toString(), QStringLiteral("S"));
    EXPECT_EQ(s.value(QStringLiteral("tipodocumento")).toInt(), 3);
    EXPECT_EQ(s.value(QStringLiteral("sexo")).toString(), QStringLiteral("F"));
    EXPECT_EQ(s.value(QStringLiteral("estado")).toString(), QStringLiteral("A"));
    EXPECT_EQ(s.value(QStringLiteral("filori")).toInt(), 12);
    EXPECT_EQ(s.value(QStringLiteral("filact")).toInt(), 12);
    EXPECT_EQ(s.value(QStringLiteral("estpri")).toString(), QStringLiteral("S"));
    EXPECT_EQ(s.value(QStringLiteral("estsec")).toString(), QStringLiteral("S"));
    for (const char *flag : {"estter", "estuni", "alergi", "epilep", "diabet", "asmati", "hipert",
                             "embara", "tratam", "cobmed"})
        EXPECT_EQ(s.value(QString::fromLatin1(flag)).toString(), QStringLiteral("N")) << flag;
    EXPECT_EQ(s.value(QStringLiteral("fechaalta")).toDate(), QDate::currentDate());
    EXPECT_EQ(s.value(QStringLiteral("fechamodificacion")).toDate(), QDate::currentDate());
    EXPECT_TRUE(s.value(QStringLiteral("fechanacimiento")).isNull());
    EXPECT_EQ(s.value(QStringLiteral("nrodocumento")).toInt(), 0);
    for (const char *text : {"codest4", "callep", "email", "obs2", "telefono"})
        EXPECT_EQ(s.value(QString::fromLatin1(text)).toString(), QString()) << text;
    EXPECT_EQ(counter().toInt(), 4);

    // Reset: the next code, the defaults, empty boxes, every "Si" cleared.
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000005"));
    EXPECT_EQ(w->text1[0]->text(), QString());
    EXPECT_EQ(w->text1[1]->text(), QString());
    EXPECT_EQ(w->text1[12]->text(), QStringLiteral("ARGENTINA"));
    EXPECT_EQ(w->text1[34]->text(), QStringLiteral("12"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("Buenos Aires"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("Soltero/a"));
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("DNI"));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("Femenino"));
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(w->Option1[i]->isChecked()) << i;
    EXPECT_EQ(focusName(), QStringLiteral("text1(0)"));
    EXPECT_EQ(Module1::alumnoActual, 0);

    // The next student starts with every flag "N".
    script().clearShown();
    fillRequired();
    saveAnsweringNo();
    EXPECT_EQ(student(5).value(QStringLiteral("estpri")).toString(), QStringLiteral("N"));
    EXPECT_EQ(counter().toInt(), 5);
}

TEST_F(RegistrationTest, TypedValuesAreStoredByTheirRules)
{
    open();
    fillRequired();
    type(w->text1[17], QStringLiteral(" Lucia.Romero@Mail.COM "));
    type(w->text1[21], QStringLiteral(" a"));
    type(w->text1[14], QStringLiteral("40111222"));
    typeDate(w->MaskEdBox1[0], QStringLiteral("21071995"));
    typeDate(w->MaskEdBox1[1], QStringLiteral("05032024"));
    w->Combo1[0]->selectText(QStringLiteral("Otro País"));
    w->Combo1[2]->selectText(QStringLiteral("LC"));
    w->Combo1[3]->selectText(QStringLiteral("Masculino"));
    w->Option1[5]->setChecked(true);   // chosen while the frame is hidden
    w->text1[34]->clear();
    saveAnsweringNo();

    const QVariantMap s = student(4);
    EXPECT_EQ(s.value(QStringLiteral("email")).toString(), QStringLiteral("lucia.romero@mail.com"));
    EXPECT_EQ(s.value(QStringLiteral("codest1")).toString(), QStringLiteral(" A"));
    EXPECT_EQ(s.value(QStringLiteral("nrodocumento")).toInt(), 40111222);
    EXPECT_EQ(s.value(QStringLiteral("tipodocumento")).toInt(), 2);
    EXPECT_EQ(s.value(QStringLiteral("provinciap")).toString(), QStringLiteral("I"));
    EXPECT_EQ(s.value(QStringLiteral("sexo")).toString(), QStringLiteral("M"));
    EXPECT_EQ(s.value(QStringLiteral("embara")).toString(), QStringLiteral("S"));
    EXPECT_EQ(s.value(QStringLiteral("fechanacimiento")).toDate(), QDate(1995, 7, 21));
    EXPECT_EQ(s.value(QStringLiteral("fechaalta")).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(s.value(QStringLiteral("filori")).toInt(), 12);
}

TEST_F(RegistrationTest, ATakenCodeIsReportedBeforeTheRequiredFields)
{
    open();
    // Another workstation registers student 4 meanwhile.
    Module1::baseDatos->execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (4, 'OTRO', 'PUESTO')"));
    const int before = studentCount();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{kTaken});
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000005"));
    EXPECT_EQ(focusName(), QStringLiteral("command1(1)"));
    EXPECT_EQ(studentCount(), before);
    EXPECT_EQ(counter().toInt(), 3);   // neither read nor written

    script().clearShown();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{kRequired});
    EXPECT_EQ(focusName(), QStringLiteral("text1(0)"));
    EXPECT_EQ(studentCount(), before);

    fillRequired();
    saveAnsweringNo();
    EXPECT_EQ(student(5).value(QStringLiteral("apellido")).toString(), QStringLiteral("ROMERO"));
    EXPECT_EQ(counter().toInt(), 5);
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000006"));
}

TEST_F(RegistrationTest, TheResetSkipsCodesGivenElsewhere)
{
    open();
    fillRequired();
    script().answer(ui::Answer::Yes);
    script().modal(QStringLiteral("fasig"), [](ui::Form &f) {
        // Another workstation gives codes up to 9 while the dialog is open.
        Module1::baseDatos->execute(QStringLiteral("update tanumero set numero = 9"));
        f.unload();
    });
    script().answer(ui::Answer::No).answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000010"));
}

struct RequiredCase
{
    std::string name;
    QString surname;
    QString names;
};

class RequiredFields : public RegistrationTest, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredFields, SurnameAndNamesAreRequired)
{
    open();
    type(w->text1[0], GetParam().surname);
    type(w->text1[1], GetParam().names);
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{kRequired});
    EXPECT_EQ(focusName(), QStringLiteral("text1(0)"));
    EXPECT_TRUE(student(4).isEmpty());
    EXPECT_EQ(counter().toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Missing, RequiredFields,
                         ::testing::Values(RequiredCase{"no_names", QStringLiteral("ROMERO"), QString()},
                                           RequiredCase{"blank_surname", QStringLiteral("   "), QStringLiteral("LUCIA")},
                                           RequiredCase{"blank_names", QStringLiteral("ROMERO"), QStringLiteral("  ")}),
                         ParamName{});

TEST_F(RegistrationTest, YesToCourseAssignmentShowsItWithTheNewStudent)
{
    open();
    fillRequired();
    long student = -1;
    int origin = -1;
    int openTransactions = -1;
    script().answer(ui::Answer::Yes);
    script().modal(QStringLiteral("fasig"), [&](ui::Form &f) {
        student = Module1::alumnoActual;
        origin = Module1::origenAsignacion;
        openTransactions = Module1::baseDatos->transactionDepth();
        f.unload();
    });
    script().answer(ui::Answer::No).answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(student, 4);
    EXPECT_EQ(origin, 1);
    EXPECT_EQ(openTransactions, 0);   // the student is stored before the dialog opens
    EXPECT_EQ(script().pendingAnswers(), 0);
    EXPECT_EQ(counter().toInt(), 4);
}

TEST_F(RegistrationTest, YesToTheCardHandsItToThePrintingDialog)
{
    open();
    fillRequired();
    long student = -1;
    int report = -1;
    script().answer(ui::Answer::No).answer(ui::Answer::Yes);
    script().modal(QStringLiteral("fimpr"), [&](ui::Form &f) {
        student = Module1::alumnoActual;
        report = Module1::tipoImpresion;
        f.unload();
    });
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(student, 4);
    EXPECT_EQ(report, 6);
    EXPECT_EQ(script().pendingAnswers(), 0);
}

TEST_F(RegistrationTest, WithoutAPrinterTheCardIsSkippedAndTheSaveGoesOn)
{
    printers(false);
    open();
    fillRequired();
    script().answer(ui::Answer::No).answer(ui::Answer::Yes).answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    click(w->command1[1]);
    const QStringList texts = script().messageTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.at(2), res(539));
    EXPECT_TRUE(texts.at(3).startsWith(QStringLiteral("El Alumno : ")));
    EXPECT_EQ(Module1::tipoImpresion, 0);
    EXPECT_FALSE(student(4).isEmpty());
}

// After a refused save: the form keeps what was typed and its code, nothing
// is stored and the program goes on; saving again once the file can be
// written registers the student.
class RefusedSaveTest : public RegistrationTest
{
protected:
    // `free` lets the file be written again, where that takes more than
    // the end of what refused the save.
    void expectKeptThenStoredOnceFree(const std::function<void()> &free = {})
    {
        EXPECT_EQ(w->text1[0]->text(), QStringLiteral("ROMERO"));
        EXPECT_EQ(w->text1[1]->text(), QStringLiteral("LUCIA"));
        EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000004"));
        EXPECT_EQ(studentCount(), 3);
        EXPECT_EQ(counter().toInt(), 3);
        EXPECT_TRUE(ends.isEmpty());

        if (free)
            free();
        script().clearShown();
        saveAnsweringNo();
        EXPECT_EQ(student(4).value(QStringLiteral("apellido")).toString(), QStringLiteral("ROMERO"));
        EXPECT_EQ(counter().toInt(), 4);
    }
};

// Another workstation holds the file past the wait: the user is told, the
// form keeps what was typed and its code, nothing is stored and the program
// goes on; saving again once the file is free registers the student.
TEST_F(RefusedSaveTest, ABusyFileIsToldAndTheFormKept)
{
    open();
    fillRequired(QStringLiteral("ROMERO"), QStringLiteral("LUCIA"));
    {
        BusyFile busy(base1(), values.password);
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        EXPECT_EQ(script().shown().at(0).icon, ui::Icon::Warning);
    }
    expectKeptThenStoredOnceFree();
}

// The workstation cannot write the database's folder (the engine cannot make
// its rollback journal beside the file): the save is refused like a busy
// one, in words that name the folder and what to ask for; the form keeps
// what was typed, nothing is stored and the program goes on; once the
// folder can be written, saving again registers the student.
TEST_F(RefusedSaveTest, AFolderThatCannotBeWrittenIsToldAndTheFormKept)
{
    open();
    fillRequired(QStringLiteral("ROMERO"), QStringLiteral("LUCIA"));
    // The journal's name a link to a folder that does not exist: no user,
    // root included, can make the journal there.
    const QString journal = base1() + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-folder-of-filial/journal"), journal));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    QFile::remove(journal);

    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1); pida al "
                                         "administrador permiso de escritura en esa carpeta e intente nuevamente.")
                              .arg(QFileInfo(base1()).absolutePath())});
    EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Warning);
    expectKeptThenStoredOnceFree();
}

// The workstation's user cannot write the database's folder while another
// workstation writes or imports: the save is refused at once, without
// waiting for the other workstation or telling a wait, in words that name
// the folder and what to ask for (never that the file is busy); the form
// keeps what was typed, nothing is stored and the program goes on; once the
// folder can be written and the other has ended, saving again registers the
// student.
TEST_F(RefusedSaveTest, AFolderThisUserCannotWriteRefusesTheSaveAtOnceBehindAnotherWorkstation)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    const QByteArray folder = QFile::encodeName(QFileInfo(base1()).absolutePath());
    const QString refusal = QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1); pida al "
                                           "administrador permiso de escritura en esa carpeta e intente nuevamente.")
                                .arg(QFileInfo(base1()).absolutePath());
    open();
    fillRequired(QStringLiteral("ROMERO"), QStringLiteral("LUCIA"));
    int waits = 0;
    db::WaitObserver shown;
    shown = db::setWaitObserver([&](const db::WaitState &s) {
        if (!s.finished)
            ++waits;
        if (shown)
            shown(s);
    });
    struct Restore
    {
        QByteArray folder;
        db::WaitObserver &shown;
        ~Restore()
        {
            ::chmod(folder.constData(), 0755);
            db::setWaitObserver(shown);
        }
    } restore{folder, shown};
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "behind an import" : "behind a write");
        // Its limit long past the moment the refusal comes.
        BusyFile busy(base1(), values.password, import, 10000);
        ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
        script().clearShown();
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        EXPECT_EQ(script().messageTexts(), QStringList{refusal});
        EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Warning);
        EXPECT_EQ(waits, 0);
        EXPECT_GT(busy.other().transactionDepth(), 0);
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    }
    expectKeptThenStoredOnceFree();
}

// The workstation's user may read the database file but not write it (made
// by another user of a shared folder, the engine opens it read-only): the
// window reads it as ever; the save is refused like a busy one, in words
// that name the file and what to ask for; the form keeps what was typed,
// nothing is stored and the program goes on, a second save refused alike;
// once the file may be written and the program has opened it again, saving
// again registers the student.
TEST_F(RefusedSaveTest, AFileThatCannotBeWrittenIsToldAndTheFormKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    const QByteArray file = QFile::encodeName(base1());
    // As the program opens it at its start.
    Module1::baseDatos.reset();
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    Module1::baseDatos = db::Database::open(base1(), values.password);
    open();
    fillRequired(QStringLiteral("ROMERO"), QStringLiteral("LUCIA"));
    const QString refusal = QStringLiteral("No se puede escribir en el archivo de la base de datos (%1); pida al "
                                           "administrador permiso de escritura en ese archivo y vuelva a abrir el "
                                           "programa.")
                                .arg(QFileInfo(base1()).absoluteFilePath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        script().clearShown();
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        EXPECT_EQ(script().messageTexts(), QStringList{refusal}) << "attempt " << attempt;
        EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Warning);
    }
    expectKeptThenStoredOnceFree([&] {
        Module1::baseDatos.reset();
        ASSERT_EQ(::chmod(file.constData(), 0644), 0);
        Module1::baseDatos = db::Database::open(base1(), values.password);
    });
}

// A typed number the head office's export cannot carry is refused at the
// save, naming its field, with what was typed kept and the focus in its box;
// one it can carry is stored.
struct TypedNumberCase
{
    std::string name;
    int box;              // text1(14) the document number, text1(34) the branch of origin
    const char *text;
    const char *field;
    qint64 stored;        // when accepted
    const char *refusal;  // the field's name in the refusal; null: accepted
};

class TypedNumbers : public RegistrationTest, public ::testing::WithParamInterface<TypedNumberCase>
{
};

TEST_P(TypedNumbers, AreRefusedAtTheSaveWhenTheExportCannotCarryThem)
{
    const TypedNumberCase &c = GetParam();
    open();
    fillRequired();
    w->text1[c.box]->clear();
    type(w->text1[c.box], QString::fromLatin1(c.text));
    leave(w->text1[c.box]);
    if (c.refusal) {
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        ASSERT_EQ(script().messageTexts().size(), 1);
        EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("El campo \"%1\"").arg(QString::fromUtf8(c.refusal))))
            << script().messageTexts().at(0).toStdString();
        EXPECT_EQ(studentCount(), 3);
        EXPECT_EQ(w->text1[c.box]->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(w->text1[0]->text(), QStringLiteral("ROMERO"));
        EXPECT_EQ(focusName(), QStringLiteral("text1(%1)").arg(c.box));
        EXPECT_EQ(counter().toInt(), 3);
    } else {
        saveAnsweringNo();
        EXPECT_EQ(student(4).value(QString::fromLatin1(c.field)).toLongLong(), c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Save, TypedNumbers,
    ::testing::Values(TypedNumberCase{"document", 14, "12345678", "nrodocumento", 12345678, nullptr},
                      TypedNumberCase{"document_negative", 14, "-12345678", "nrodocumento", 0, "Nro. de documento"},
                      TypedNumberCase{"branch", 34, "7", "filori", 7, nullptr},
                      TypedNumberCase{"branch_negative", 34, "-7", "filori", 0, "Filial de Origen"}),
    ParamName{});
