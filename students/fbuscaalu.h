#pragma once
// The student search of the modification window ("&Búsqueda"): finds a
// student by code (a number, its first six digits) in the list as it is
// ordered, or by the beginning of the surname after setting the list back to
// the surname order, and makes that student the list's current row. When
// nothing matches the list goes back to the row number it had, message 535
// is shown and the dialog stays open. Modal, not counted.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <optional>

class fmodalu;

namespace db { class Database; }

namespace fbuscaalu_busqueda {
// The code a text asks for: when the trimmed text is a number, the number
// formed by its first six characters.
std::optional<qint32> codigoBuscado(const QString &texto);
// Whether the surname begins with the trimmed text in upper case (exactly,
// letter case included; a shorter surname does not).
bool empiezaCon(const QString &apellido, const QString &texto);
// The code of the first student of the modification window's list in surname
// order whose surname begins with the text (empiezaCon); none when no
// student's does. Every such surname sorts at or after the text and before
// any surname whose letters differ from the text's within its length, so the
// list is read through the surname index from the text on and only as far as
// that.
std::optional<qint64> primeroConApellido(db::Database &base, const QString &texto);
} // namespace fbuscaalu_busqueda

class fbuscaalu : public ui::Form
{
    Q_OBJECT
public:
    fbuscaalu();

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};

protected:
    void onLoad() override;

private:
    void buscaAlumno();
};
