#pragma once
// Reports 7 and 8, the listings window's listing: in its attendance mode the
// attendance listing (one line per student and class date, or per student
// and course with the classes attended), in its collections mode the
// collections listing (one line per movement, or per student, course and
// payment code), each on the portrait list frame with the window's totals as
// the footer; and the collections listing in duplicate, an original and a
// duplicate copy of up to 15 rows on each page with the totals in both.
#include "program/informe.h"

#include <QString>
#include <QVariant>

namespace printing {

class Impresion;

// What the listing reports read of the listings window.
class FuenteListado : public informe::Fuente
{
public:
    virtual ~FuenteListado() = default;
    // The collections mode is chosen (else the attendance mode).
    virtual bool modoCobranzas() const = 0;
    // The listing type's first entry ("Detallado") is chosen.
    virtual bool listadoDetallado() const = 0;
    // The listing's rows in the window's order: the first column by
    // position (the date as text "dd/mm/yy" in the detailed type), the
    // others by name (codalu, nom, asiste, sumasist, nrocur, descrip,
    // codpag, impo).
    virtual int filasListado() const = 0;
    virtual QVariant primeraColumnaListado(int fila) const = 0;
    virtual QVariant campoListado(int fila, const QString &campo) const = 0;
    // The course-instance filter: its chosen position (0 all) and text.
    virtual int indiceCursoListado() const = 0;
    virtual QString textoCursoListado() const = 0;
    // The user filter: whether it is shown, its caption and its text.
    virtual bool usuarioVisibleListado() const = 0;
    virtual QString etiquetaUsuarioListado() const = 0;
    virtual QString textoUsuarioListado() const = 0;
    // The caption of the totals label `indice` (5, 6, 8, 9, 22, 25).
    virtual QString etiquetaListado(int indice) const = 0;
};

// The collections' filter line: "Cod. - Curso: " course " - " [user caption ": " user].
QString lineaFiltroCobranzas(const FuenteListado &fuente);
// The x of a right-aligned amount of `largo` characters.
inline double xImporte(qsizetype largo) { return 194 - 1.5 * double(largo); }

void imprimeAsistenciaCurso(Impresion &impresion, const FuenteListado &fuente);
void imprimeCobranzas(Impresion &impresion, const FuenteListado &fuente);
void imprimeCobranzasDuplicado(Impresion &impresion, const FuenteListado &fuente);
// As the printing dialog runs them: the source is the window the report was
// asked for with (the listings window); code 7 prints the collections in the
// collections mode, the attendance otherwise.
void imprimeListado(Impresion &impresion);
void imprimeCobranzasDuplicado(Impresion &impresion);

} // namespace printing
