#pragma once
// The check every window's layout test makes: no two visible controls of the
// window overlap, every label, button and list is wide enough for its text,
// everything lies inside the window, and the window with its frame fits a
// 1024 x 768 screen. The window is also grabbed to
// <build>/screenshots/<picture> for a look.
#include <QString>

class QComboBox;
class QWidget;

// comboSlack: pixels a list may be narrower than its widest entry (lists
// whose entries are data, cut as the original's lists cut them).
void expectTidyLayout(QWidget *window, const QString &picture, int comboSlack = 0);

// Whether a list shows its chosen entry whole: the style's text field, less
// the pixel the label keeps from each of its sides, holds the whole text.
bool showsChoiceWhole(const QComboBox *list);
