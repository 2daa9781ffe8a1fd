/*
 * Turns window measures into pixels, names indexed controls and filters the characters typed into
 * a control. A control's filter sits in a child object that watches its key presses, so it goes
 * when the control goes, and setKeyFilter() finds it again by its object name to change or remove
 * it.
 */
#include "platform/ui/controls.h"

#include <QApplication>
#include <QFont>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <cmath>

namespace ui {

void applyProgramFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    QApplication::setFont(font);
}

QString controlName(const QString &base, int index)
{
    return QStringLiteral("%1(%2)").arg(base).arg(index);
}

// At 96 dots an inch, 1440 twips are 96 pixels, so 15 twips make one: 240 gives 16, and 100 gives
// 7 (6.67 rounded).
int twips(int value)
{
    return int(std::lround(value / 15.0));
}

int points(double value)
{
    return int(std::lround(value * 96.0 / 72.0));
}

void setTwipsGeometry(QWidget *control, const TwipsRect &place)
{
    control->setGeometry(twips(place.x), twips(place.y), twips(place.width), twips(place.height));
}

namespace {

class KeyFilterObject : public QObject
{
public:
    KeyFilterObject(QWidget *control, KeyFilter filter)
        : QObject(control), filter_(std::move(filter))
    {
        setObjectName(QStringLiteral("ui_key_filter"));
    }

    void setFilter(KeyFilter filter) { filter_ = std::move(filter); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The replacement sent below passes through this same filter; replacing_ lets it by, or it
        // would be filtered a second time.
        if (e->type() != QEvent::KeyPress || replacing_ || !filter_)
            return false;
        auto *key = static_cast<QKeyEvent *>(e);
        // Keys without text, such as the arrows, pass untouched; Delete is tested by its key
        // because a platform may give it a text.
        if (key->text().isEmpty() || key->key() == Qt::Key_Delete)
            return false;
        const QChar typed = key->text().at(0);
        const QChar result = filter_(typed);
        if (result.isNull())
            return true;
        if (result == typed)
            return false;
        // Another character: the control receives it in place of the typed one.
        QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers() & ~Qt::ShiftModifier,
                           QString(result), key->isAutoRepeat());
        replacing_ = true;
        QCoreApplication::sendEvent(o, &replaced);
        replacing_ = false;
        // The replacement has been delivered, so the typed key stops here.
        return true;
    }

private:
    KeyFilter filter_;
    bool replacing_ = false;
};

} // namespace

void setKeyFilter(QWidget *control, KeyFilter filter)
{
    // The search stays among direct children, so the filter of a control nested in this one is not
    // taken for its own.
    auto *existing = control->findChild<KeyFilterObject *>(QStringLiteral("ui_key_filter"),
                                                           Qt::FindDirectChildrenOnly);
    if (!filter) {
        if (existing) {
            control->removeEventFilter(existing);
            delete existing;
        }
        return;
    }
    if (existing) {
        existing->setFilter(std::move(filter));
        return;
    }
    control->installEventFilter(new KeyFilterObject(control, std::move(filter)));
}

KeyFilter numericKeyFilter(bool allowDot, bool allowMinus)
{
    return [allowDot, allowMinus](QChar c) -> QChar {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8))
            return c;
        if (allowDot && c == QLatin1Char('.'))
            return c;
        if (allowMinus && c == QLatin1Char('-'))
            return c;
        return QChar();
    };
}

} // namespace ui
