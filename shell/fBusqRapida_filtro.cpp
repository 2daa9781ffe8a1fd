/*
 * Builds the quick search's SQL text and bound values from the mode, the typed text and the sort
 * choice, touching neither window nor database. columnas fixes each mode's fields, the code first
 * and the description second, and armaFiltro takes its search fields from there. A base query goes
 * through sinOrden and tieneWhere before armaFiltro, and armaConsulta then joins base, filter and
 * order. The remaining functions turn the chosen row into text and word the messages for a row
 * that cannot be accepted.
 */
#include "shell/fBusqRapida_filtro.h"

#include <QRegularExpression>

#include <cmath>

namespace fBusqRapida_filtro {

namespace {

// The condition on one field: a LIKE whose pattern is the next bound value.
QString like(const QString &campo)
{
    // The escape clause names the backslash, so kEscape, which escapaPatron puts before wildcards,
    // must be that same character.
    return campo + QStringLiteral(" like ? escape '\\'");
}

} // namespace

Modo modoDe(int modoBusqueda)
{
    switch (modoBusqueda) {
    case 1:
        return Modo::Cursos;
    case 2:
        return Modo::Certificados;
    default:
        return Modo::Alumnos;
    }
}

QList<Columna> columnas(Modo modo)
{
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment izquierda = Qt::AlignLeft | Qt::AlignVCenter;
    // The students' set-up first; courses and certificates overwrite the
    // first two columns and hide the third.
    QList<Columna> c{
        {QStringLiteral("codalu"), QStringLiteral("00000"), QStringLiteral("Cód."), 720, centro},
        {QStringLiteral("apellido"), QString(), QStringLiteral("Apellido"), 1240, izquierda},
        {QStringLiteral("nombres"), QString(), QStringLiteral("Nombre"), 2780, izquierda},
    };
    switch (modo) {
    case Modo::Alumnos:
        break;
    case Modo::Cursos:
        c[0] = {QStringLiteral("nrocur"), QStringLiteral("00000"), QStringLiteral("Nro. Cur."), 720, centro};
        c[1] = {QStringLiteral("descri"), QString(), QStringLiteral("Descripción"), 4000, izquierda};
        // Width 0 stands for a hidden column; the entry stays, so that every mode has three and
        // c[2] can be read in armaFiltro.
        c[2].ancho = 0;
        break;
    case Modo::Certificados:
        c[0] = {QStringLiteral("CERT_COD"), QStringLiteral("000"), QStringLiteral("Cod. Cur."), 720, centro};
        c[1] = {QStringLiteral("CERT_DESCRI"), QString(), QStringLiteral("Descripción"), 4000, izquierda};
        c[2].ancho = 0;
        break;
    }
    return c;
}

// Makes typed wildcards literal: with the backslash as kEscape, 50%_a becomes 50\%\_a. The escape
// character is itself escaped, or it would swallow the character after it.
QString escapaPatron(const QString &texto)
{
    QString out;
    out.reserve(texto.size() + 4);
    for (const QChar ch : texto) {
        if (ch == QChar(kEscape) || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QChar(kEscape);
        out += ch;
    }
    return out;
}

// Accepts a sign, outer blanks and a point or comma as decimal mark: "12", "-7", "3,5" and ".5"
// pass, while "12a", "." and "1.2.3" do not.
bool esNumero(const QString &texto)
{
    static const QRegularExpression numero(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return numero.match(texto).hasMatch();
}

// Cuts from the first lowercase "order by" to the end, since a condition cannot follow an order
// clause; the match is case-sensitive.
QString sinOrden(const QString &sql)
{
    const qsizetype at = sql.indexOf(QLatin1String("order by"));
    return at < 0 ? sql : sql.left(at);
}

bool tieneWhere(const QString &consulta)
{
    return consulta.contains(QLatin1String("where")) || consulta.contains(QLatin1String("Where"))
           || consulta.contains(QLatin1String("WHERE"));
}

// Typing 12 for students, with no where in the base, gives "where (codalu like ? ... or apellido
// like ? ...)" with the values 12% and %12%. Typing "ana" looks in apellido and nombres instead,
// with %ana% bound twice. conWhere must describe the same base query the clause is appended to, as
// it decides between "and" and "where".
Filtro armaFiltro(Modo modo, const QString &texto, bool conWhere)
{
    if (texto.trimmed().isEmpty())
        return {};
    // The text is not trimmed: blanks typed around it are part of what is
    // looked for.
    const QString x = escapaPatron(texto);
    const QString contiene = QLatin1Char('%') + x + QLatin1Char('%');
    const QString empieza = x + QLatin1Char('%');
    const QList<Columna> c = columnas(modo);
    const QString &f0 = c[0].campo;
    const QString &f1 = c[1].campo;
    const QString &f2 = c[2].campo;
    const bool alumnos = modo == Modo::Alumnos;

    Filtro f;
    if (esNumero(texto)) {
        // The values stand in the order of the clause's marks: the code's pattern, then the
        // description's.
        f.parametros = {empieza, contiene};
        if (!conWhere)
            f.clausula = QStringLiteral("where (") + like(f0) + QStringLiteral(" or ") + like(f1) + QLatin1Char(')');
        else if (alumnos)
            f.clausula = QStringLiteral("and (maealu.") + like(f0) + QStringLiteral(" or  maealu.") + like(f1)
                         + QStringLiteral(" )");
        else
            f.clausula = QStringLiteral("and (") + like(f0) + QStringLiteral(" or ") + like(f1) + QStringLiteral(" )");
        return f;
    }
    // Courses and certificates have no third column in their queries: the
    // text is looked for in the description alone.
    const QString prefijo = conWhere ? QStringLiteral("and (") : QStringLiteral("where (");
    if (alumnos) {
        f.clausula = prefijo + like(f1) + QStringLiteral(" or ") + like(f2) + QLatin1Char(')');
        f.parametros = {contiene, contiene};
    } else {
        f.clausula = prefijo + like(f1) + QLatin1Char(')');
        f.parametros = {contiene};
    }
    return f;
}

// SQL counts result columns from 1, so grid column 0 sorts by 1. The caller's bandera flips at
// each call whatever the column: from 0, a click on column 0 gives "order by 1 asc" and a
// following click on column 2 gives "order by 3 desc".
QString ordenPorEncabezado(int columna, int &bandera)
{
    const QString orden = QStringLiteral(" order by %1 ").arg(columna + 1);
    if (bandera == 0) {
        bandera = 1;
        return orden + QStringLiteral("asc");
    }
    bandera = 0;
    return orden + QStringLiteral("desc");
}

QString ordenInicial()
{
    // Position 2 is the surname or the description, so one text serves the three modes.
    return QStringLiteral(" order by 2 asc");
}

Consulta armaConsulta(const QString &base, const QVariantList &parametrosBase, const Filtro &filtro,
                      const QString &orden)
{
    Consulta c;
    // The filter carries no blank in front, so one is added here; the order texts bring their own.
    // An empty orden leaves the rows unsorted, which is enough for counting them.
    c.sql = base + QLatin1Char(' ') + filtro.clausula + orden;
    c.parametros = parametrosBase;
    // The base query's marks come first in the text, so its values must come first too.
    c.parametros += filtro.parametros;
    return c;
}

QString codigoComoTexto(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float) {
        const double d = valor.toDouble();
        // A whole number stored as a double loses its decimals: 123.0 gives "123". The bound is
        // tested before the cast, which is undefined for values outside qint64.
        if (std::isfinite(d) && std::abs(d) < 1e15 && d == std::trunc(d))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    return valor.toString();
}

QString nombreCompleto(const QVariant &apellido, const QVariant &nombres)
{
    // Null reads as empty text, and the joining blank stays even when one part is empty.
    return apellido.toString().trimmed() + QLatin1Char(' ') + nombres.toString().trimmed();
}

QString avisoEliminado(Modo modo)
{
    switch (modo) {
    case Modo::Cursos:
        return QStringLiteral("El curso ya no existe: otro usuario lo ha eliminado. Elija otro.");
    case Modo::Certificados:
        return QStringLiteral("El certificado ya no existe: otro usuario lo ha eliminado. Elija otro.");
    case Modo::Alumnos:
        break;
    }
    return QStringLiteral("El alumno ya no existe: otro usuario lo ha eliminado. Elija otro.");
}

QString avisoFueraDeLista(Modo modo)
{
    switch (modo) {
    case Modo::Cursos:
        return QStringLiteral("La lista ya no llega a esa fila: otro usuario ha eliminado o cambiado cursos. "
                              "Elija otro curso.");
    case Modo::Certificados:
        return QStringLiteral("La lista ya no llega a esa fila: otro usuario ha eliminado o cambiado "
                              "certificados. Elija otro certificado.");
    case Modo::Alumnos:
        break;
    }
    return QStringLiteral("La lista ya no llega a esa fila: otro usuario ha eliminado o cambiado alumnos. "
                          "Elija otro alumno.");
}

} // namespace fBusqRapida_filtro
