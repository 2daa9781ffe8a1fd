#pragma once
// User-interface layer: the combo box of the windows.
//
// A list whose `clicked(index)` signal is the one handler for choosing an
// entry: it is emitted when the user chooses one (mouse, arrow keys, typing a
// letter), also the entry already chosen, and when the program selects one
// with setListIndex() or selectText() — windows rely on a programmatic
// selection running the same code as a click (setListIndexQuietly() and
// selectDataQuietly() choose without it). Adding, removing and clearing
// entries never emit it. Adding entries to an empty list leaves no entry
// chosen (list index -1) until one is chosen.
//
// A sorted list (setSorted) keeps its entries in the order of the database's
// text collation (ignoring case, by Spanish rules: ñ after n, accented letters
// beside their base letter, spaces, punctuation and digits before letters),
// whatever the order they are added in, so it matches a query's ORDER BY; a
// list that is not sorted keeps the order of adding. Keys (codes, numbers) travel as item data;
// the text is for display.
//
// A long list (every student of the branch) need not be filled when its window
// opens: setDeferredFill() gives the box the routine that adds its entries,
// and the box runs it once, just before they are first needed: the user opens
// the list, types into the box or turns the wheel in it, or the program
// chooses an entry the box does not hold yet (setListIndex, selectText,
// selectData), or calls ensureFilled() before it reads the entries itself.
// The fill adds its entries after those the box already holds (a first
// "(todos)" entry), which keep their indexes; the current choice stays, and
// the fill runs no click handler. Such a list drops down below the box, as
// wide as the box.
//
// By default the list is list-only (no edit part). setEditable(true) gives the
// editable form; text typed there is never added to the list.
#include <QComboBox>
#include <QList>

#include <functional>

class QStandardItem;

namespace ui {

class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void setSorted(bool sorted) { sorted_ = sorted; }
    bool isSorted() const { return sorted_; }

    // Adds an entry (in its sorted place when sorted) and returns its index.
    int addEntry(const QString &text, const QVariant &data = QVariant());

    int listIndex() const { return currentIndex(); }
    // Chooses entry `index` and runs the click handler; -1 chooses none and runs nothing.
    void setListIndex(int index);
    // Chooses the first entry with exactly this text; false when there is none
    // (then the choice is left as it was).
    bool selectText(const QString &text);
    // Chooses the first entry whose data equals `data`; false when there is none.
    bool selectData(const QVariant &data);
    // The same choices without running the click handler: a window that
    // refills a list depending on another sets its choice this way, and
    // refreshes what depends on it once, itself.
    void setListIndexQuietly(int index);
    bool selectDataQuietly(const QVariant &data);

    // Gives the routine that fills the list when first needed (see above);
    // replaces one that has not run yet.
    void setDeferredFill(std::function<void()> fill);
    // Runs the deferred fill now if it has not run yet.
    void ensureFilled();
    // Whether a deferred fill is still waiting.
    bool fillPending() const { return bool(deferredFill_); }

    // The width at which the box shows `entry` whole when it is chosen:
    // the text with the frame, margins and arrow the style puts round it.
    // A window sizes a list of data for the longest entry the data can give.
    int widthFor(const QString &entry) const;

    void showPopup() override;

signals:
    void clicked(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Chooses entry `index` (-1: none); false, with a warning, when there is no such entry.
    bool choose(int index);
    // The first entry whose data equals `data`, filling a deferred list first if needed; -1: none.
    int entryWithData(const QVariant &data);

    bool sorted_ = false;
    std::function<void()> deferredFill_;
    bool collecting_ = false;               // a deferred fill is adding its entries
    QList<QStandardItem *> collected_;
};

// The comparison a sorted list uses (the database collation's): < 0, 0, > 0.
int compareListText(const QString &a, const QString &b);

} // namespace ui
