/*
 * Prints a student's registration card on one portrait page at fixed positions. The main routine
 * reads the student first, then obtains a canvas, reads the enrolments in two passes, and draws
 * personal data, photo or frame, course blocks, rules and signature lines. Small helpers turn
 * stored codes into captions, find and decode the photo, and cut the rules text into lines. Since
 * positions are absolute, the drawing order is free, but font size and underline carry over from
 * one text to the next and must be set before the text they apply to.
 */
#include "printing/reporte_ficha.h"

#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/datagrid_format.h"
#include "platform/ui/dialogs.h"
#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QDate>
#include <QImage>
#include <QImageReader>

namespace printing {

namespace {

// The class date that, together with asiste = 0, picks the enrolment rows out of basasi. It is
// bound as the second parameter of the query, after the student code.
const QDate kFechaInscripcion(1900, 1, 1);

// A photo is a small picture: anything that needs more memory than this to
// decode is refused rather than read.
constexpr int kLimiteFotoMiB = 64;

// The enrolments of the student that the card reads, in course order.
const QString kSqlCursos = QStringLiteral(
    "select b.nrocur, c.estado, c.horario, m.descri, p.codigo, p.nombre "
    "from basasi b "
    "join bascur c on b.nrocur = c.nrocur "
    "join maecur m on c.codcur = m.codcur "
    "join maepro p on c.codpro = p.codigo "
    "where b.codalu = ? and b.feccla = ? and b.asiste = 0 "
    "order by b.nrocur");

// One open course as the card shows it, with its texts already joined, trimmed and cut to fit.
struct CursoAbierto
{
    // Course number and description together, at most 35 characters.
    QString curso;
    QString horario;
    // Teacher code and name joined by " - ", at most 35 characters.
    QString profesor;
};

// A null value gives an empty text rather than "0". Numbers are printed without padding or
// separators.
QString numero(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() ? QString() : QString::number(valor.toLongLong());
}

// Shortens the many drawing calls of the card. It keeps only a reference, so the canvas must
// outlive it, and it holds no font state of its own.
class Ficha
{
public:
    explicit Ficha(print::PageCanvas &canvas) : c_(canvas) {}

    void tamano(double puntos) { c_.setFontSize(puntos); }
    void subrayado(bool on) { c_.setUnderline(on); }
    void en(double x, double y, const QString &t) { escribe(c_, x, y, t); }

private:
    print::PageCanvas &c_;
};

// Only the exact text "S" counts as yes; a lower case "s" prints NO. The result brings its own
// colon, so callers join it straight to the caption.
QString siNo(const QVariant &valor)
{
    return textoDe(valor) == QLatin1String("S") ? QStringLiteral(": SI") : QStringLiteral(": NO");
}

// Types 1 to 4 have a caption. Null or any other type gives an empty text, and the card then
// leaves out the whole document line, number included.
QString documento(const QVariant &tipo)
{
    if (tipo.isNull() || !tipo.isValid())
        return {};
    switch (tipo.toInt()) {
    case 1: return res(220);
    case 2: return res(221);
    case 3: return res(222);
    case 4: return res(223);
    default: return {};
    }
}

// The match is by exact upper case letter. An unknown one gives an empty text, and the card shows
// the caption with nothing after it.
QString estadoCivil(const QString &estciv)
{
    static const QHash<QString, int> textos = {
        {QStringLiteral("S"), 215}, {QStringLiteral("C"), 216}, {QStringLiteral("D"), 217},
        {QStringLiteral("V"), 218}, {QStringLiteral("O"), 219}};
    const auto it = textos.find(estciv);
    return it == textos.end() ? QString() : res(*it);
}

} // namespace

// The line starts in cortesReglamento are character positions in this text. Adding or removing a
// single character shifts every later cut, so the two must be changed together.
QString textoReglamento()
{
    return QStringLiteral(
               "El alumno deberá cumplir las indicaciones de los instructores, referidas a "
               "presentación personal, del ")
        + QStringLiteral(
            "instrumental y de la carpeta de estudio. El alumno deberá asistir a sus clases con "
            "chaqueta. ")
        + QStringLiteral(
            "Para inscribirse deberá traer una foto 4x 4 y fotocopia del D.N.I. Se le pedirá "
            "colaboración en la conservación y el mantenimiento del orden de las instalaciones, "
            "instrumental y productos provistos por la escuela. No está permitido comer ni fumar "
            "dentro de las aulas. El alumno deberá respetar los horarios de entrada y salida "
            "designados para el curso en el que se inscribiese. Para rendir los exámenes deberán "
            "tener las cuotas al día y no superar el 25% de inasistencias, caso contrario deberá "
            "rendir en otro curso posterior de iguales características o en el mismo si fuese de "
            "incorporación permanente y abonará una diferencia de acuerdo al caso. En caso de no "
            "tener las cuotas al día el alumno suspenderá las clases hasta que pueda hacerlo, y "
            "retomará el curso en el horario y día que la filial disponga de vacante. Las clases "
            "son continuas y no se recuperan. Aprobado el examen final se procederá a solicitar el "
            "correspondiente diploma el que se entregará en el lapso de 30 días. No se puede "
            "asistir a las ")
        + QStringLiteral(
            "escuelas O.R.V. con menores y acompañantes (en cursos y jornadas). El alumno podrá "
            "adquirir productos y herramientas con múltiples beneficios en las filiales de O.R.V. "
            "El alumno deberá adquirir la chaqueta y el libro de estudio en el curso que "
            "corresponda. Los alumnos que dejen de asistir por más de seis meses a un curso, "
            "deberán reiniciar nuevamente sin reconocerse lo cursado con anterioridad. El alumno "
            "tiene derecho a que se dicten la totalidad de los temas que figuren en la carpeta y a "
            "que se le brinde la totalidad de las clases pactadas para el curso en el cual se "
            "anotó. En el caso de peluquería Integral O.R.V. le aconseja al alumno para un óptimo "
            "desarrollo del curso adquirir un cabezal de práctica de cabello natural.");
}

// The lines follow on from each other without gaps or overlap, so joined together they give the
// whole text again.
QStringList cortesReglamento()
{
    // The first character of each line, counted from 1; the last line runs to the end.
    static const int inicios[] = {1, 201, 401, 599, 802, 1003, 1202, 1403, 1604, 1802};
    const QString reglamento = textoReglamento();
    QStringList lineas;
    for (std::size_t i = 0; i < std::size(inicios); ++i) {
        // Turns the counted-from-1 start into an index. For the second line, 201 and 401 become
        // 200 and 400, which takes 200 characters.
        const int desde = inicios[i] - 1;
        const int hasta = i + 1 < std::size(inicios) ? inicios[i + 1] - 1 : int(reglamento.size());
        lineas.append(reglamento.mid(desde, hasta - desde));
    }
    return lineas;
}

// Branch code "012" and student 345 give "012000345.jpg". Six digits is a minimum width: a longer
// code is not cut and makes a longer name.
QString archivoFoto(const QString &carpetaFotos, const QString &codigoFilial, long codalu)
{
    const QString nombre = codigoFilial + QStringLiteral("%1").arg(codalu, 6, 10, QLatin1Char('0'))
                           + QStringLiteral(".jpg");
    if (carpetaFotos.isEmpty())
        return {};
    const std::optional<QString> hallado = files::findName(carpetaFotos, nombre);
    if (!hallado)
        return {};
    // Uses the name as it was found in the folder, not the one built above, because the two may
    // differ in letter case.
    const QString ruta = files::joinPath(carpetaFotos, *hallado);
    return files::fileExists(ruta) ? ruta : QString();
}

QImage leeFoto(const QString &archivo)
{
    QImageReader lector(archivo);
    // This limit is a static setting of QImageReader, so it stays in force for later image reads
    // in the whole program, not just for this reader.
    lector.setAllocationLimit(kLimiteFotoMiB);
    // Returns a null image when the file cannot be decoded or exceeds the limit; the card then
    // draws the empty frame.
    return lector.read();
}

void imprimeFicha(Impresion &impresion, db::Database &base, long codalu)
{
    db::Snapshot alumno =
        base.snapshot(QStringLiteral("select * from maealu where codalu = ?"), {qint64(codalu)});
    // Checked before a printer is asked for, so an unknown code costs the user only the message.
    if (alumno.eof()) {
        ui::msgBox(QStringLiteral("No se encontró el alumno %1: no se imprime su ficha.").arg(codalu),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }

    std::unique_ptr<print::PageCanvas> canvas = impresion.eligeImpresora();
    if (!canvas)
        return;
    canvas->setPaper(print::Paper::A4);
    canvas->setOrientation(print::Orientation::Portrait);
    canvas->setFontName(QStringLiteral("Arial"));
    canvas->setBold(false);
    canvas->setUnderline(false);
    Ficha f(*canvas);

    // The courses: up to six open ones for the blocks below, and the
    // finished ones among the first six rows.
    db::Snapshot cursos = base.snapshot(kSqlCursos, {qint64(codalu), kFechaInscripcion});
    std::vector<CursoAbierto> abiertos;
    // Goes through the enrolments in any state until six open ones are found, so an open course
    // far down the list still gets a block. The query uses inner joins, so an enrolment without
    // its course, course description or teacher does not appear.
    for (cursos.moveFirst(); !cursos.eof() && abiertos.size() < 6; cursos.moveNext()) {
        if (textoDe(cursos.value(QStringLiteral("estado"))) != QLatin1String("A"))
            continue;
        abiertos.push_back(
            {(numero(cursos.value(QStringLiteral("nrocur"))) + QLatin1Char(' ')
              + textoDe(cursos.value(QStringLiteral("descri"))).trimmed())
                 .left(35)
                 .trimmed(),
             textoDe(cursos.value(QStringLiteral("horario"))).trimmed().left(60),
             (numero(cursos.value(QStringLiteral("codigo"))) + QStringLiteral(" - ")
              + textoDe(cursos.value(QStringLiteral("nombre"))))
                 .left(35)
                 .trimmed()});
    }
    f.tamano(10);
    f.en(10, 80, res(558));
    f.tamano(8);
    int terminado = 0;
    // The first pass left the cursor further down, so the second has to rewind.
    cursos.moveFirst();
    // Here fila counts rows of any state, unlike the pass above: a finished course in seventh
    // place is not printed.
    for (int fila = 0; fila < 6 && !cursos.eof(); ++fila, cursos.moveNext()) {
        if (textoDe(cursos.value(QStringLiteral("estado"))) != QLatin1String("T"))
            continue;
        ++terminado;
        // Three to a line: the first to third go at x 40, 80 and 120 on y 81, the fourth to sixth
        // at the same x on y 85.
        const double x = 40.0 * (terminado <= 3 ? terminado : terminado - 3);
        const double y = terminado <= 3 ? 81 : 85;
        f.en(x, y, numero(cursos.value(QStringLiteral("nrocur"))) + QLatin1Char(' ')
                       + textoDe(cursos.value(QStringLiteral("descri"))).left(17) + QLatin1Char('.'));
    }
    cursos.close();

    // Both shortcuts read the open student snapshot, so they can be used only until it is closed
    // near the end.
    auto campo = [&alumno](const char *nombre) { return alumno.value(QString::fromLatin1(nombre)); };
    auto t = [&](const char *nombre) { return textoDe(campo(nombre)); };
    const QString dosPuntos = QStringLiteral(": ");

    f.tamano(10);
    f.en(85, 20, res(553) + Module1::nombreFilial());
    f.tamano(12);
    f.subrayado(true);
    f.en(85, 35, res(554));
    f.subrayado(false);
    f.tamano(10);
    f.en(145, 38, res(418) + QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    f.en(145, 45, res(555));
    f.en(10, 50, res(556) + t("nombres").trimmed() + QLatin1Char(' ') + t("apellido").trimmed());
    f.en(10, 55, res(281) + dosPuntos + numero(campo("codalu")));
    const QString tipoDocumento = documento(campo("tipodocumento"));
    if (!tipoDocumento.isEmpty())
        f.en(10, 60, tipoDocumento + dosPuntos + numero(campo("nrodocumento")));
    f.en(10, 65, res(557) + t("callep") + QLatin1Char(' ') + t("nrop") + QLatin1Char(' ') + t("pisop")
                     + QLatin1Char(' ') + t("dptop"));
    f.en(145, 65, res(120) + dosPuntos + t("localidad"));
    f.en(145, 70, res(125) + dosPuntos + t("barriop"));
    f.en(10, 70, res(119) + dosPuntos + t("codposp"));
    QString telefono = res(127) + dosPuntos + t("telefono");
    // The hours go in parentheses after the telephone, and without them the parentheses are left
    // out too.
    if (!t("horari").isEmpty())
        telefono += QStringLiteral(" (") + t("horari") + QLatin1Char(')');
    f.en(60, 70, telefono);

    // The photo fills its square whatever its proportions; without one, the
    // empty frame says what goes there.
    const QString foto = archivoFoto(settings::current().fotosFolder(), Module1::datosFilial.left(3),
                                     codalu);
    // No file and an unreadable file both end as a null image, so one test below covers the two
    // cases.
    const QImage imagen = foto.isEmpty() ? QImage() : leeFoto(foto);
    if (!imagen.isNull()) {
        canvas->drawPicture(imagen, 145, 75, 40, 40);
    } else {
        canvas->setCurrentX(145);
        canvas->setCurrentY(75);
        // The box is given by two corners, not by width and height; it covers the same 40 mm
        // square as the picture.
        canvas->box(145, 75, 185, 115);
        f.en(157, 92, res(564));
    }

    f.en(10, 75, res(130) + siNo(campo("estpri")));
    f.en(60, 75, res(131) + siNo(campo("estsec")));
    f.en(10, 90, res(141) + dosPuntos + t("obs1"));
    f.en(10, 95, res(142) + dosPuntos + t("obs2"));
    f.en(10, 100, res(143) + dosPuntos + t("obs3"));
    f.en(10, 105, res(135) + dosPuntos
                      + ui::formatValue(campo("fechanacimiento"), QStringLiteral("dd/mm/yyyy")));
    f.en(60, 105, res(134) + dosPuntos + t("nacionalidad"));
    f.en(10, 110, res(139) + dosPuntos);
    const QString civil = estadoCivil(t("estciv"));
    if (!civil.isEmpty())
        f.en(31, 110, civil);
    f.en(10, 115, res(271) + dosPuntos + t("email"));
    f.en(10, 125, res(144) + siNo(campo("alergi")));
    f.en(60, 125, res(145) + siNo(campo("epilep")));
    f.en(100, 125, res(146) + siNo(campo("diabet")));
    f.en(145, 125, res(147) + siNo(campo("asmati")));
    f.en(10, 130, res(148) + siNo(campo("hipert")));
    f.en(60, 130, res(149) + siNo(campo("embara")));
    f.en(100, 130, res(150) + siNo(campo("tratam")));
    f.en(10, 135, res(151) + dosPuntos + t("causa"));
    f.en(10, 140, res(152) + siNo(campo("cobmed")));
    f.en(60, 140, res(153) + dosPuntos + t("nomcob"));
    f.en(145, 140, res(154) + dosPuntos + t("nrocob"));
    f.en(10, 145, res(155) + dosPuntos + t("telcob"));

    // Blocks are 15 mm apart: the first at y 155, the sixth at 230 with its schedule at 236. A
    // seventh would run into the rules, which start at 240.
    for (std::size_t j = 1; j <= abiertos.size(); ++j) {
        const CursoAbierto &curso = abiertos[j - 1];
        const double y = 140 + 15.0 * double(j);
        f.subrayado(true);
        f.en(10, y, res(559));
        f.subrayado(false);
        f.en(60, y, curso.curso + QLatin1Char(' ') + curso.profesor);
        f.en(10, y + 6, res(560) + curso.horario);
    }

    // At 6 points and 1.8 mm a line, the ten lines run from y 240 to 256.2, just clear of the text
    // at 260. Another line or a wider step would reach it.
    f.tamano(6);
    const QStringList reglamento = cortesReglamento();
    for (int i = 0; i < reglamento.size(); ++i)
        f.en(10, 240 + 1.8 * i, reglamento[i]);

    f.tamano(7);
    f.en(10, 260, res(562));
    f.en(10, 265, res(563));
    f.en(10, 270, res(563));
    f.en(10, 275, res(563));
    f.en(155, 275, res(561));

    alumno.close();
    impresion.terminaDocumento(*canvas);
}

void imprimeFicha(Impresion &impresion)
{
    // Without an open database nothing is printed. The student comes from the print request.
    if (Module1::baseDatos)
        imprimeFicha(impresion, *Module1::baseDatos, impresion.pedido().alumno);
}

} // namespace printing
