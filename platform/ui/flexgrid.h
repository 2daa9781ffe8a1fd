#pragma once
// User-interface layer: the flexible grid, a grid of text cells that the
// window fills and colours cell by cell.
//
// Rows and columns count from 0; the first fixedRows() rows and fixedCols()
// columns are fixed header cells: they stay in place when the grid scrolls,
// have the button colour, and the user can neither click them nor move onto
// them (a click on one does nothing). The windows address cells through the
// current cell: setCol(), setRow(), then text(),
// setText(), setCellBackColor()... (fixed cells included), or directly with
// textMatrix()/setTextMatrix(). The current cell shows a focus rectangle while
// the grid has the focus.
//
// User events: a press on a cell makes it current (currentCellChanged) and
// its release emits clicked(); a double click emits doubleClicked() after the
// click of its first press; arrow, Home/End and Page keys move the current
// cell; every key that types a character is passed to keyTyped() (the
// window's KeyPress). Tab and Enter belong to the window.
#include <QAbstractScrollArea>
#include <QColor>
#include <QList>

namespace ui {

class FlexGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    int rows() const { return rows_; }
    void setRows(int rows);
    int cols() const { return cols_; }
    void setCols(int cols);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    // The current cell.
    int row() const { return row_; }
    void setRow(int row);
    int col() const { return col_; }
    void setCol(int col);

    // Of the current cell.
    QString text() const { return textMatrix(row_, col_); }
    void setText(const QString &text) { setTextMatrix(row_, col_, text); }
    QColor cellBackColor() const { return backColorAt(row_, col_); }
    void setCellBackColor(const QColor &color);
    QColor cellForeColor() const { return foreColorAt(row_, col_); }
    void setCellForeColor(const QColor &color);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The colours a cell is painted with (its own, or the default of its kind).
    QColor backColorAt(int row, int col) const;
    QColor foreColorAt(int row, int col) const;

    int colWidth(int col) const;
    void setColWidth(int col, int pixels);
    int rowHeight(int row) const;
    void setRowHeight(int row, int pixels);
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // Where a cell is drawn, in viewport coordinates (empty when out of range).
    QRect cellRect(int row, int col) const;
    // Scrolls so that a cell is visible.
    void ensureVisible(int row, int col);

    QSize sizeHint() const override;

signals:
    void clicked();
    void doubleClicked();
    void keyTyped(QChar key);
    void currentCellChanged(int row, int col);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The event handlers proper, run under guarded() by the overrides.
    void onMousePressEvent(QMouseEvent *event);
    void onMouseReleaseEvent(QMouseEvent *event);
    void onMouseDoubleClickEvent(QMouseEvent *event);
    void onKeyPressEvent(QKeyEvent *event);

    struct Cell
    {
        QString text;
        QColor back;
        QColor fore;
    };
    bool valid(int row, int col) const;
    Cell &cell(int row, int col) { return cells_[row * cols_ + col]; }
    const Cell &cell(int row, int col) const { return cells_[row * cols_ + col]; }
    void resizeCells(int rows, int cols);
    int fixedWidth() const;
    int fixedHeight() const;
    int colX(int col) const;   // unscrolled x of a column
    int rowY(int row) const;
    bool cellAt(const QPoint &pos, int *row, int *col) const;
    void moveTo(int row, int col);   // user navigation
    void updateScrollBars();
    void drawCell(QPainter &p, int row, int col) const;

    int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
    int row_ = 0, col_ = 0;
    QList<Cell> cells_;
    QList<int> colWidths_, rowHeights_;
    QList<Qt::Alignment> colAlign_;
    bool pressed_ = false;
};

} // namespace ui
