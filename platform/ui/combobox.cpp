#include "platform/ui/combobox.h"

#include "platform/ui/application.h"

#include <QCollator>
#include <QLineEdit>
#include <QWheelEvent>

namespace ui {

int compareListText(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Spain));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator.compare(a, b);
}

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // The focus comes by click or Tab, not by turning the wheel over the box.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, qOverload<int>(&QComboBox::activated), this, guarded([this](int index) {
        if (index >= 0)
            emit clicked(index);
    }));
}

int ComboBox::addEntry(const QString &text, const QVariant &data)
{
    int at = count();
    if (sorted_) {
        // After the entries that sort equal, so equal texts keep their order of adding.
        at = 0;
        while (at < count() && compareListText(itemText(at), text) <= 0)
            ++at;
    }
    const bool noneChosen = currentIndex() < 0;
    insertItem(at, text, data);
    if (noneChosen && currentIndex() >= 0)
        setCurrentIndex(-1);
    return at;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count()) {
        qWarning("ComboBox %s: no entry %d", qPrintable(objectName()), index);
        return;
    }
    setCurrentIndex(index);
    if (index >= 0)
        emit clicked(index);
}

bool ComboBox::selectText(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    setListIndex(index);
    return true;
}

bool ComboBox::selectData(const QVariant &data)
{
    const int index = findData(data);
    if (index < 0)
        return false;
    setListIndex(index);
    return true;
}

void ComboBox::wheelEvent(QWheelEvent *event)
{
    // Turning the wheel over a box the user is not in must not change its choice.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace ui
