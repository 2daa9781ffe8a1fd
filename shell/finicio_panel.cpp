#include "shell/finicio_panel.h"

namespace finicio_panel {

bool habilitado(int nivel, int boton)
{
    if (boton < 0 || boton >= kBotones)
        return false;
    if (nivel == 1 || nivel == 2)
        return true;
    switch (boton) {
    case 7: case 8: case 9: case 10: case 11: case 13:
        return true;
    default:
        return false;
    }
}

const Boton &boton(int indice)
{
    static const Boton botones[kBotones] = {
        {"", std::nullopt, std::nullopt},              // 0 backup
        {"faltalum", 0, std::nullopt},                 // 1 registration
        {"flistalum", 0, std::nullopt},                // 2 student list
        {"fmodalu", std::nullopt, std::nullopt},       // 3 student modification
        {"fasist", 0, std::nullopt},                   // 4 class days and attendance
        {"fimp", std::nullopt, std::nullopt},          // 5 import
        {"fexp", std::nullopt, std::nullopt},          // 6 export
        {"fintcur", 1, std::nullopt},                  // 7 prospects: the course code
        {"fcursos", 0, std::nullopt},                  // 8 course instances
        {"fimpr", std::nullopt, std::nullopt},         // 9 printing dialog (modal)
        {"fprof", 0, std::nullopt},                    // 10 teachers
        {"fmaecur", 1, std::nullopt},                  // 11 course master: the course code
        {"fpag", 0, 1},                                // 12 listings: number and code
        {"flistacertificado", std::nullopt, std::nullopt}, // 13 certificates
    };
    static const Boton ninguno{"", std::nullopt, std::nullopt};
    if (indice < 0 || indice >= kBotones)
        return ninguno;
    return botones[indice];
}

} // namespace finicio_panel
