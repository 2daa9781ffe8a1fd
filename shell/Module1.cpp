/*
 * Holds the storage of the windows' shared state and cuts the branch name out of datosFilial at
 * each call.
 */
#include "shell/Module1.h"

#include "platform/db/database.h"

namespace Module1 {

std::unique_ptr<db::Database> baseDatos;
QString datosFilial;
QString usuarioActual;
int nivelUsuario = 0;
int ventanasAbiertas = 0;
QString seleccion;
QString cursoSeleccionado;
long alumnoActual = 0;
int origenAsignacion = 0;
int tipoImpresion = 0;
QString impresoraElegida;
int modoBusqueda = 0;
QString busqCodigo;
QString busqDescripcion;
QString busqNombre;
int modoCoincidentes = 0;
int reabrirBase = 0;
int datosImportados = 0;

QString nombreFilial()
{
    // Positions count from 0; three characters or fewer give an empty name.
    return datosFilial.mid(3, 40).trimmed();
}

} // namespace Module1
