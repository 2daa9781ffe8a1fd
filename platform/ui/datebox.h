#pragma once
// User-interface layer: the masked date box.
//
// A text box with the mask "__/__/____": two digits of day, two of month and
// four of year, typed day first into the places of the prompt character "_"
// (the slashes are fixed). It reads back one of three states: empty (nothing
// typed, "__/__/____"), a date, or not a date (a partly filled mask, a 31st of
// February). The box shows no message of its own: what a window does with a
// text that is not a date ("Error al introducir la fecha") is the window's
// check. A year typed as 0000-0099 is read by the program's two-digit-year
// rule (00-29 -> 2000-2029, 30-99 -> 1930-1999), like every other date the
// program reads.
//
// A click into an empty box puts the caret at its first place, wherever the
// click fell, so the digits of a date typed next fill the mask from its
// start; in a box that holds something the caret stays where it was clicked.
#include <QDate>
#include <QLineEdit>
#include <optional>

namespace ui {

class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    enum class State { Empty, Date, NotADate };

    explicit DateBox(QWidget *parent = nullptr);

    static QString emptyMask() { return QStringLiteral("__/__/____"); }

    // The text as shown, with the prompt characters: "__/__/____", "05/03/2024", "05/03/20__".
    QString maskedText() const;
    State state() const;
    bool isEmpty() const { return state() == State::Empty; }
    // The date when state() is Date, otherwise a null date.
    QDate date() const;
    // Shows the date as dd/mm/yyyy, or the empty mask for a null date.
    void setDate(const QDate &date);
    // Empties the mask.
    void clearDate() { setDate(QDate()); }

    // Reads a masked text "dd/mm/yyyy" (prompt characters allowed): nullopt when
    // it is empty, a null QDate when it is not a date, else the date.
    static std::optional<QDate> read(const QString &masked);
};

// Gives a line edit with a date mask of its own ("99/99/99", "99/99") the
// date box's click rule: a click into it while nothing is typed puts the caret
// at its first place.
void caretAtStartWhenEmpty(QLineEdit *box);

} // namespace ui
