// The work table and the checks, without the window.
#include "certificates_test.h"
#include "support/param_name.h"

using namespace certificates_test;
namespace datos = flistacertificado_datos;

namespace {

// Each test starts with a new, empty work table for the made-up computer CAJA_1, and the checks
// run directly on the database with no window open.
class WorkTableTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        tabla = datos::nombreTabla(QStringLiteral("CAJA_1"));
        datos::creaTablaTemporal(base(), tabla);
    }
    db::Database &base() { return *Module1::baseDatos; }
    // A codalu of 0 stands for a typed-in person and gets the mark "N"; any other code is a
    // student of the system and gets "-". Passing check as false skips the duplicate test.
    datos::Alta add(qint32 codalu, qint32 codcur, const QString &tipo, const QString &curso,
                    const QString &nombre, bool check = true)
    {
        return datos::agrega(base(), tabla, {codalu, codcur, tipo, curso, nombre,
                                             codalu ? QStringLiteral("-") : QStringLiteral("N")},
                             check);
    }
    // Returns the first column in the order consultaLista gives, so comparing with a list checks
    // the order of the lines as well as which ones exist.
    QList<qint64> numbers()
    {
        QList<qint64> out;
        for (db::Snapshot s = base().snapshot(datos::consultaLista(tabla)); !s.eof(); s.moveNext())
            out << s.value(0).toLongLong();
        return out;
    }
    QString tabla;
};

} // namespace

TEST_F(WorkTableTest, IsMadeWithItsSevenFieldsUnderThisComputersName)
{
    EXPECT_EQ(datos::tablaDeEsteEquipo(), QStringLiteral("TEMP_certificado_") + Module1::nombreEquipo());
    const QList<db::Field> fields = base().fields(tabla);
    QStringList names;
    for (const db::Field &f : fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{"nroreg", "codalu", "codcur", "tipocurso", "curso", "nombre", "marca"}));
    // Positions 4 and 5 are curso and nombre in the list above. The 60 of nombre is also the
    // length at which nombreTipeado cuts a name.
    EXPECT_EQ(fields[4].size, 150);
    EXPECT_EQ(fields[5].size, 60);
    EXPECT_FALSE(base().findIndex(tabla, QStringLiteral("nroreg")).isEmpty());
}

TEST_F(WorkTableTest, ANameThatIsNoPlainIdentifierStaysQuoted)
{
    // A computer name in table-name form holds only A-Z, 0-9 and "_", and
    // one starting with a digit still names a table of its own.
    const QString otra = datos::nombreTabla(Module1::nombreEquipoDe(QStringLiteral("9caja-1.local")));
    // "9caja-1.local" is put in capitals and its "-" and "." become "_", giving 9CAJA_1_LOCAL
    // after the prefix.
    EXPECT_EQ(otra, QStringLiteral("TEMP_certificado_9CAJA_1_LOCAL"));
    datos::creaTablaTemporal(base(), otra);
    EXPECT_EQ(datos::agrega(base(), otra, {1, 2, "T", "X - Y", "ANA", "-"}, true), datos::Alta::Agregada);
    EXPECT_EQ(base().scalar(QStringLiteral("select count(*) from \"TEMP_certificado_9CAJA_1_LOCAL\"")).toInt(), 1);
    EXPECT_EQ(numbers(), QList<qint64>{});   // the other computer's list is apart
}

TEST_F(WorkTableTest, LineNumbersFollowTheLargestAndStartAgainWhenEmpty)
{
    for (int i = 1; i <= 5; ++i)
        add(i, 1, "T", "C", QStringLiteral("N%1").arg(i));
    datos::eliminaRegistro(base(), tabla, 3);
    EXPECT_EQ(numbers(), (QList<qint64>{1, 2, 4, 5}));
    add(6, 1, "T", "C", "N6");
    EXPECT_EQ(numbers(), (QList<qint64>{1, 2, 4, 5, 6}));
    datos::eliminaTodos(base(), tabla);
    EXPECT_EQ(datos::proximoNroRegistro(base(), tabla), 1);
}

TEST_F(WorkTableTest, MakingItAgainDropsTheOldRows)
{
    add(1, 1, "T", "C", "ANA");
    // Creating the table over an existing one must succeed and leave it empty, so rows from an
    // earlier use never show up in a new list.
    datos::creaTablaTemporal(base(), tabla);
    EXPECT_TRUE(numbers().isEmpty());
    datos::borraTabla(base(), tabla);
    EXPECT_FALSE(base().hasTable(tabla));
    datos::borraTabla(base(), tabla);   // a missing table is no error
}

struct DuplicateCase
{
    const char *name;
    qint32 codalu;
    qint32 codcur;
    const char *tipo;
    const char *curso;
    const char *nombre;
    bool refused;
};

// Students and typed-in names follow different rules. A student row is matched by student code,
// certificate code and type, whatever the name says; a typed-in row, having no student code, is
// matched by name together with the certificate and its type.
class Duplicates : public WorkTableTest, public ::testing::WithParamInterface<DuplicateCase>
{
};

// In the table: student 1 "GARCIA ANA" with workshop 1, and the typed-in
// "JUAN PEREZ" with workshop 2.
TEST_P(Duplicates, AreRefusedByTheirOwnRule)
{
    add(1, 1, "T", "PEINADO - Recogidos", "GARCIA ANA");
    add(0, 2, "T", "UÑAS - Gel", "JUAN PEREZ");
    const DuplicateCase &c = GetParam();
    EXPECT_EQ(add(c.codalu, c.codcur, c.tipo, QString::fromUtf8(c.curso), QString::fromUtf8(c.nombre)),
              c.refused ? datos::Alta::Duplicada : datos::Alta::Agregada);
    // Two rows are there beforehand, so a refused line must leave 2 and an accepted one must make
    // 3. This catches a line that is reported as refused but stored anyway.
    EXPECT_EQ(numbers().size(), c.refused ? 2 : 3);
}

// The rule is not symmetrical. Typing "GARCIA ANA" for workshop 1 is refused because the student's
// row already has that name, yet student 2 called "JUAN PEREZ" is accepted beside the typed-in row
// of the same name, since only the student code counts for a student.
const DuplicateCase kDuplicates[] = {
    {"same student certificate type", 1, 1, "T", "PEINADO - Recogidos", "OTRO NOMBRE", true},
    {"same student another certificate", 1, 2, "T", "UÑAS - Gel", "GARCIA ANA", false},
    {"same student same code other type", 1, 1, "A", "PEINADO - Recogidos", "GARCIA ANA", false},
    {"typed name same course", 0, 2, "T", "UÑAS - Gel", "JUAN PEREZ", true},
    {"typed name another course", 0, 1, "T", "PEINADO - Recogidos", "JUAN PEREZ", false},
    {"typed name of a student row", 0, 1, "T", "PEINADO - Recogidos", "GARCIA ANA", true},
    {"typed name other type", 0, 2, "A", "UÑAS - Gel", "JUAN PEREZ", false},
    {"student named as a typed row", 2, 2, "T", "UÑAS - Gel", "JUAN PEREZ", false},
};
INSTANTIATE_TEST_SUITE_P(Lines, Duplicates, ::testing::ValuesIn(kDuplicates), ParamName{});

TEST_F(WorkTableTest, WithoutTheCheckALineIsAddedEvenTwice)
{
    add(1, 1, "T", "C", "ANA");
    EXPECT_EQ(add(1, 1, "T", "C", "ANA", false), datos::Alta::Agregada);
}

TEST_F(WorkTableTest, ACourseTextWithAQuoteIsStoredUnchanged)
{
    // The apostrophe must survive both the insert and the later duplicate search; the second add
    // is refused only if the search compares the text with its quote intact.
    add(0, 2, "T", "UÑAS - Gel's", "ANA");
    EXPECT_EQ(base().scalar(QStringLiteral("select curso from %1").arg(db::quoteIdentifier(tabla))).toString(),
              QStringLiteral("UÑAS - Gel's"));
    EXPECT_EQ(add(0, 2, "T", "UÑAS - Gel's", "ANA"), datos::Alta::Duplicada);
}

TEST(CertificateTexts, EntriesAndNames)
{
    // The code is padded to three digits here and to six for a student, and the certificate text
    // loses its outer spaces.
    EXPECT_EQ(datos::entradaCertificado(7.0, QStringLiteral("  PEINADO - Recogidos ")),
              QStringLiteral("007-PEINADO - Recogidos"));
    EXPECT_EQ(datos::entradaAlumno(12, QStringLiteral("GARCIA"), QStringLiteral("ANA")),
              QStringLiteral("000012-GARCIA ANA"));
    // Outer spaces go, letters become capitals and the apostrophe turns into "´", while the double
    // space inside the name stays.
    EXPECT_EQ(datos::nombreTipeado(QStringLiteral("  o'hara  ana ")), QStringLiteral("O´HARA  ANA"));
    EXPECT_EQ(datos::nombreTipeado(QStringLiteral("   ")), QString());
    // The text has 59 + 1 + 10 = 70 characters. Cut to 60 it would end in the space, so the
    // expected 59 letters show that trimming also takes place after the cut.
    const QString setenta = QString(59, QLatin1Char('a')) + QLatin1Char(' ') + QString(10, QLatin1Char('b'));
    EXPECT_EQ(datos::nombreTipeado(setenta), QString(59, QLatin1Char('A')));
}

struct CheckCase
{
    const char *name;
    bool filas;
    bool fecha;
    const char *profesor;
    bool marcador;
    int largoNombre;
    datos::Falla falla;
};

class PrintChecks : public WorkTableTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(PrintChecks, StopAtTheFirstFailure)
{
    const CheckCase &c = GetParam();
    // One row is stored in every case, even when filas is false, so SinFilas must come from the
    // state passed in and not from counting the table.
    add(0, 1, "T", "C", QString(c.largoNombre, QLatin1Char('N')));
    datos::EstadoImpresion e{c.filas, c.fecha, QString::fromUtf8(c.profesor), c.marcador};
    EXPECT_EQ(datos::validaImpresion(e, base(), tabla), c.falla);
}

// The order checked is rows, date, teacher present, teacher length, name length; the first case
// breaks several at once and must report only the rows. A teacher of 27 characters passes and 28
// fails, measured after trimming: the padded one has 31 but counts as 27. A student name of 34
// passes and 35 fails. The placeholder is itself longer than 27, so it must be recognised before
// the length is measured.
const CheckCase kChecks[] = {
    {"no rows before all", false, false, "", true, 40, datos::Falla::SinFilas},
    {"no date", true, false, "GOMEZ MARIA", false, 10, datos::Falla::SinFecha},
    {"blank teacher", true, true, "   ", false, 10, datos::Falla::SinProfesor},
    {"placeholder teacher", true, true, "Seleccione/Edite un Profesor...", true, 10, datos::Falla::SinProfesor},
    {"teacher of 27", true, true, "ABCDEFGHIJKLMNOPQRSTUVWXYZA", false, 34, datos::Falla::Ninguna},
    {"teacher of 28 before long name", true, true, "ABCDEFGHIJKLMNOPQRSTUVWXYZAB", false, 35,
     datos::Falla::ProfesorLargo},
    {"teacher trimmed", true, true, "  ABCDEFGHIJKLMNOPQRSTUVWXYZA  ", false, 10, datos::Falla::Ninguna},
    {"name of 35", true, true, "GOMEZ MARIA", false, 35, datos::Falla::NombresLargos},
};
INSTANTIATE_TEST_SUITE_P(Order, PrintChecks, ::testing::ValuesIn(kChecks), ParamName{});

TEST(CertificateTexts, CheckMessagesReadAsTheyStand)
{
    // The texts are compared character by character, including the spaces around the carriage
    // returns, which differ between the two messages.
    EXPECT_EQ(datos::mensaje(datos::Falla::ProfesorLargo),
              QStringLiteral("El nombre del frofesor es de gran longitud y puede salirse de los margenes de "
                             "impresión.\r \rSe sugiere volver a ingresarlo, modificándolo con una longitud "
                             "adecuada."));
    EXPECT_EQ(datos::mensaje(datos::Falla::NombresLargos),
              QStringLiteral("Existe nombre/s de alumno/s de gran longitud que pueden salirse de los margenes "
                             "de impresión. \r \rSe sugiere volver a ingresarlo/s, modificándolo/s con una "
                             "longitud adecuada."));
    // The length failure has a title of its own, while a missing teacher gives an empty one.
    EXPECT_EQ(datos::tituloMensaje(datos::Falla::NombresLargos), QStringLiteral("Advertencias antes de imprimir"));
    EXPECT_EQ(datos::tituloMensaje(datos::Falla::SinProfesor), QString());
}

// This uses the window fixture only for its catalogue and students; the window is never opened.
TEST_F(CertificatesTest, ALinesTextsAreReadByTheKeysOfTheEntriesChosen)
{
    db::Database &base = *Module1::baseDatos;
    EXPECT_EQ(datos::textoCertificado(base, 1, QStringLiteral("T")), QStringLiteral("PEINADO - Recogidos"));
    // Code 2 with "A" must give the atelier's text and not that of workshop 2, so both parts of
    // the key count.
    EXPECT_EQ(datos::textoCertificado(base, 2, QStringLiteral("A")), QStringLiteral("MAQUILLAJE - Social"));
    EXPECT_EQ(datos::textoCertificado(base, 155, QStringLiteral("A")), QStringLiteral("CAMPEONATO DE PELUQUERÍA"));
    // Code 155 exists only as "A". A key that is not found gives a result that tests as false, and
    // an unknown student code does the same.
    EXPECT_FALSE(datos::textoCertificado(base, 155, QStringLiteral("T")));
    EXPECT_EQ(datos::nombreAlumno(base, 2), QStringLiteral("PEREZ JOSE LUIS"));
    EXPECT_FALSE(datos::nombreAlumno(base, 99));
}
