#pragma once
// User-interface layer: small helpers that every window uses for its controls.
//
// - Names: each control's objectName is its name with its index in
//   parentheses ("Text1(1)", "command1(12)"); the C++ member keeps the same
//   name as an indexed array (Text1[1]). ControlArray creates and names such
//   arrays, which may have gaps (Combo1(0)..(7) without (4)).
// - Units: window layouts are given in twips and points; twips() and points()
//   turn them into pixels at 96 dots per inch.
// - Key filters: a hook on a text box that sees each typed character before
//   the box does and may let it through, replace it or swallow it;
//   numericKeyFilter() is the filter that keeps only the keys of a number.
#include <QChar>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

namespace ui {

// "Text1(1)" from ("Text1", 1).
QString controlName(const QString &base, int index);

// The program's font for every window: Arial 8 pt (Liberation Sans here, the
// metric-compatible face), so captions laid out in twips fit as designed.
// main() and the test main() set it before any window is made.
void applyProgramFont();

// Pixels for a length in twips (1440 a inch) or points (72 a inch), at 96 dpi.
int twips(int value);
int points(double value);

// A control's place on its window in twips: left, top, width, height.
struct TwipsRect
{
    int x, y, width, height;
};
// Puts `control` at `place`, turned into pixels.
void setTwipsGeometry(QWidget *control, const TwipsRect &place);

// The grey of the lines between a grid's cells.
inline const QColor gridLineColor(192, 192, 192);

// An indexed control array: Text1[1] is the control named "Text1(1)".
template <class T>
class ControlArray
{
public:
    explicit ControlArray(QString base) : base_(std::move(base)) {}

    // Creates control `index` as a child of `parent`, named "base(index)".
    T *create(int index, QWidget *parent)
    {
        T *control = new T(parent);
        control->setObjectName(controlName(base_, index));
        controls_[index] = control;
        return control;
    }

    T *operator[](int index) const
    {
        auto it = controls_.find(index);
        Q_ASSERT_X(it != controls_.end(), "ControlArray", "no control with this index");
        return it == controls_.end() ? nullptr : it->second;
    }
    bool contains(int index) const { return controls_.count(index) != 0; }
    // The index of a control of this array, or -1 (for handlers shared by the array).
    int indexOf(const QObject *control) const
    {
        for (const auto &[index, c] : controls_)
            if (c == control)
                return index;
        return -1;
    }
    const QString &name() const { return base_; }
    auto begin() const { return controls_.begin(); }   // pairs (index, control), by index
    auto end() const { return controls_.end(); }
    int size() const { return int(controls_.size()); }

private:
    QString base_;
    std::map<int, T *> controls_;
};

// A typed character goes to the filter before the control: the filter returns
// the character to type (itself or another) or a null QChar to swallow it.
// Only keys that type a character reach it (letters, digits, signs, Backspace,
// Enter, control characters such as Ctrl+V); moving and Delete keys do not.
using KeyFilter = std::function<QChar(QChar typed)>;
// Installs (or with an empty filter removes) the filter of a control.
void setKeyFilter(QWidget *control, KeyFilter filter);
// Digits and Backspace pass; "." when allowDot, "-" when allowMinus; every
// other character (Enter included) is swallowed.
KeyFilter numericKeyFilter(bool allowDot = false, bool allowMinus = false);

} // namespace ui
