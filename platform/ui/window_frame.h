#pragma once
// The frame the window manager reports round a shown window.
#include <QMargins>

#include <optional>

class QWidget;

namespace ui {

// The frame round the shown top-level `window` as the window manager
// reports it, once it has framed the window. On X11 that is the manager's
// own word, the frame's extents it sets on the window, read once it shows
// the window (before, they may be left from an earlier showing, or be those
// of a frame not finished); what the platform reads by itself while the
// manager is still making the frame is the frame window as it stands then
// (1x1, or of another window's size, the window not yet in its place
// inside). Elsewhere, the frame the window system reports, when it is one
// round the window. None before.
std::optional<QMargins> reportedFrameMargins(const QWidget *window);

} // namespace ui
