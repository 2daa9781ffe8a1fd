#include "platform/ui/datebox.h"

#include "platform/dates.h"

#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

namespace ui {

namespace {

// Nothing typed into a masked box: only its fixed characters and blanks.
bool nothingTyped(const QLineEdit &box)
{
    const QString text = box.text();
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Acts when a click ends (the press has placed the caret where it fell): in a
// box with nothing typed the caret goes back to the first place, so typing
// fills the mask from its start instead of running off its end. A double
// click there has no "word" of blanks to select: it places the caret too.
class EmptyMaskCaret : public QObject
{
public:
    explicit EmptyMaskCaret(QLineEdit *box) : QObject(box), box_(box) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != box_)
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !nothingTyped(*box_))
            return false;
        box_->deselect();
        box_->setCursorPosition(0);
        return type == QEvent::MouseButtonDblClick;
    }

private:
    QLineEdit *box_;
};

} // namespace

void caretAtStartWhenEmpty(QLineEdit *box)
{
    static const char *const installed = "filialEmptyMaskCaret";
    if (!box || box->property(installed).toBool())
        return;
    box->setProperty(installed, true);
    box->installEventFilter(new EmptyMaskCaret(box));
}

DateBox::DateBox(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    setMaxLength(10);
    caretAtStartWhenEmpty(this);
}

QString DateBox::maskedText() const
{
    return displayText();
}

std::optional<QDate> DateBox::read(const QString &masked)
{
    QString digits;
    bool anyDigit = false;
    for (QChar c : masked) {
        if (c == QLatin1Char('/'))
            continue;
        if (c.isDigit())
            anyDigit = true;
        digits += c;
    }
    if (!anyDigit)
        return std::nullopt;
    if (digits.size() != 8 || masked.size() != 10 || masked.at(2) != QLatin1Char('/')
        || masked.at(5) != QLatin1Char('/'))
        return QDate();
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 127)
            return QDate();
    return dates::parseDayFirstDate(masked);
}

DateBox::State DateBox::state() const
{
    const std::optional<QDate> d = read(maskedText());
    if (!d)
        return State::Empty;
    return d->isValid() ? State::Date : State::NotADate;
}

QDate DateBox::date() const
{
    return read(maskedText()).value_or(QDate());
}

void DateBox::setDate(const QDate &date)
{
    if (date.isValid())
        setText(dates::dayFirst(date));
    else
        setText(QString());
}

} // namespace ui
