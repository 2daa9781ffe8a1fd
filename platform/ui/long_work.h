#pragma once
// User-interface layer: a long piece of work that runs in the window's thread
// (an import, an export) and keeps the program's windows painting.
//
// From construction to destruction of a LongWork:
// - the busy pointer is shown;
// - the controls of its window that take the focus (buttons, boxes) are
//   disabled, and enabled again at the end: nothing in it starts twice;
// - what the user does with the mouse, the keys, the wheel or an input
//   method over any window of the program, closing a window from its title
//   bar, and the activation of another window (with the work a window does
//   when it becomes the current one) are dropped, not kept for later:
//   nothing else starts while the work runs, and nothing runs after it that
//   was clicked meanwhile. A dialog the work shows meanwhile (a message)
//   takes the user's answer as usual;
// - an activation come just before the work began, still waiting (the press
//   that made a window active and the click on its button that began the
//   work came in one batch), is the user's turn to that window: the window
//   becomes the current one at once, and its activation work runs once,
//   after the outermost work has ended, when the window is the active one
//   and still the current one (see form.h, Activation); never while the
//   work runs;
// - keepPainting(), which the work calls as often as it likes, lets every
//   window paint (the pending events are processed) at most every 50 ms, so
//   the desktop never sees a window that paints nothing.
//
// The work must not leave a write transaction open while it shows a dialog
// (the design's rule); painting in between is no dialog.
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

class LongWork
{
public:
    explicit LongWork(QWidget *window);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    void keepPainting();

    // keepPainting() of the innermost LongWork running; nothing when none
    // runs. For work that cannot be handed one (an external program waited
    // for in a layer below the window).
    static void keepPaintingCurrent();

    // How often keepPainting() processes the pending events, at most.
    static constexpr int kPaintEveryMs = 50;

private:
    QList<QPointer<QWidget>> disabled_;
    QElapsedTimer sincePaint_;
    LongWork *outer_ = nullptr;
    QObject *guard_ = nullptr;
    int uncaught_ = 0;   // errors on their way out when the work began
};

} // namespace ui
