#pragma once
// What the windows that show a course's name need to know of the course
// master (maecur), whose description holds at most 35 characters.
#include <QString>

namespace cursos {

// A course name as long as the field holds, in the capitals the head office
// writes its catalogue in, with as many wide letters as a real name has:
// a window gives a course's name the room this one takes, so that every
// name the catalogue can hold reads whole.
inline QString nombreMasLargo()
{
    return QStringLiteral("MASAJE DESCONTRACTURANTE Y MODELADO");
}

} // namespace cursos
