#include "platform/ui/combobox.h"

#include "platform/db/collation.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QListView>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace ui {

namespace {

int compareUtf8(const QByteArray &a, const QByteArray &b)
{
    return db::detail::compareText(a.constData(), std::size_t(a.size()), b.constData(),
                                   std::size_t(b.size()));
}

// The style of a long list: its entries drop down below the box, instead of
// over it in a popup as wide as the widest entry, which would measure the
// text of every entry each time it opens (most of a second for every student
// of a large branch).
class LongListStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *longListStyle()
{
    static QPointer<LongListStyle> style;
    if (!style) {
        style = new LongListStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

// The database's own text order, so that a list filled from a query sorted
// by the engine and one sorted here agree.
int compareListText(const QString &a, const QString &b)
{
    return compareUtf8(a.toUtf8(), b.toUtf8());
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
    if (collecting_ && !sorted_) {
        // Inside a deferred fill: the entries go into the list in one insertion.
        auto *item = new QStandardItem(text);
        if (data.isValid())
            item->setData(data, Qt::UserRole);
        collected_.append(item);
        return count() + int(collected_.size()) - 1;
    }
    int at = count();
    if (sorted_) {
        // Binary search for the first entry that sorts after the text: equal
        // texts keep their order of adding.
        const QByteArray key = text.toUtf8();
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (compareUtf8(itemText(middle).toUtf8(), key) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        at = low;
    }
    const bool noneChosen = currentIndex() < 0;
    insertItem(at, text, data);
    if (noneChosen && currentIndex() >= 0)
        setCurrentIndex(-1);
    return at;
}

void ComboBox::setDeferredFill(std::function<void()> fill)
{
    deferredFill_ = std::move(fill);
    if (deferredFill_ && style() != longListStyle()) {
        setStyle(longListStyle());
        if (auto *list = qobject_cast<QListView *>(view()))
            list->setUniformItemSizes(true);
    }
}

void ComboBox::ensureFilled()
{
    if (!deferredFill_)
        return;
    // Taken out first: a fill that reads the box's entries must not run itself again.
    const std::function<void()> fill = std::move(deferredFill_);
    deferredFill_ = nullptr;
    const int before = currentIndex();
    const QString text = before >= 0 ? itemText(before) : QString();
    const QVariant data = before >= 0 ? itemData(before) : QVariant();
    {
        const QSignalBlocker quiet(this);
        collecting_ = true;
        try {
            fill();
        } catch (...) {
            collecting_ = false;
            qDeleteAll(collected_);
            collected_.clear();
            throw;
        }
        collecting_ = false;
        if (auto *items = qobject_cast<QStandardItemModel *>(model()); items && !collected_.isEmpty()) {
            const int first = items->rowCount();
            items->insertRows(first, int(collected_.size()));
            for (int i = 0; i < collected_.size(); ++i)
                items->setItem(first + i, 0, collected_[i]);
        } else {
            for (QStandardItem *item : std::as_const(collected_))
                insertItem(count(), item->text(), item->data(Qt::UserRole));
            qDeleteAll(collected_);
        }
        collected_.clear();
        // The entry chosen before stays chosen, wherever a sorted fill put it.
        int again = -1;
        if (before >= 0 && before < count() && itemText(before) == text && itemData(before) == data)
            again = before;
        else if (before >= 0) {
            for (int i = 0; i < count() && again < 0; ++i)
                if (itemText(i) == text && itemData(i) == data)
                    again = i;
        }
        setCurrentIndex(again);
    }
}

int ComboBox::widthFor(const QString &entry) const
{
    // As the box measures its entries for its size hint; the advance, which
    // the painted text takes, where it is wider than the ink.
    const QFontMetrics metrics = fontMetrics();
    const int text = qMax(metrics.boundingRect(entry).width(), metrics.horizontalAdvance(entry));
    const QSize contents(text, qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width();
}

void ComboBox::showPopup()
{
    ensureFilled();
    QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent *event)
{
    ensureFilled();
    QComboBox::keyPressEvent(event);
}

void ComboBox::setListIndex(int index)
{
    if (choose(index) && index >= 0)
        emit clicked(index);
}

void ComboBox::setListIndexQuietly(int index)
{
    choose(index);
}

bool ComboBox::choose(int index)
{
    // The fill adds its entries after those already there: an entry the box
    // holds keeps its index.
    if (index >= count())
        ensureFilled();
    if (index < -1 || index >= count()) {
        qWarning("ComboBox %s: no entry %d", qPrintable(objectName()), index);
        return false;
    }
    setCurrentIndex(index);
    return true;
}

bool ComboBox::selectText(const QString &text)
{
    int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && fillPending()) {
        ensureFilled();
        index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    if (index < 0)
        return false;
    setListIndex(index);
    return true;
}

bool ComboBox::selectData(const QVariant &data)
{
    const int index = entryWithData(data);
    if (index < 0)
        return false;
    setListIndex(index);
    return true;
}

bool ComboBox::selectDataQuietly(const QVariant &data)
{
    const int index = entryWithData(data);
    if (index < 0)
        return false;
    setListIndexQuietly(index);
    return true;
}

int ComboBox::entryWithData(const QVariant &data)
{
    int index = findData(data);
    if (index < 0 && fillPending()) {
        ensureFilled();
        index = findData(data);
    }
    return index;
}

void ComboBox::wheelEvent(QWheelEvent *event)
{
    // Turning the wheel over a box the user is not in must not change its choice.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    ensureFilled();
    QComboBox::wheelEvent(event);
}

} // namespace ui
