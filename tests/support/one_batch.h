#pragma once
// A press that makes a window active and what the user does next, come in
// one batch: when the program is slow, the window system's events wait
// together, and the program handles them one after the other before any
// work it queued meanwhile (the work a window does when it becomes the
// current one, which the registry queues at the activation).
#include <QWidget>

#include <functional>

namespace one_batch {

// Makes `window` the active window, as the window system does on a press,
// and runs `next` the moment the program has been told, ahead of the work
// queued meanwhile. False when the window never became active (`next` has
// not run then).
bool activateThen(QWidget *window, const std::function<void()> &next);

} // namespace one_batch
