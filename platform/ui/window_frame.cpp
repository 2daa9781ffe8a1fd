#include "platform/ui/window_frame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ui {

namespace {

xcb_connection_t *x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t frameExtentsAtom(xcb_connection_t *c)
{
    static xcb_connection_t *askedOf = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (askedOf != c) {
        static constexpr char kName[] = "_NET_FRAME_EXTENTS";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(kName)), kName), nullptr),
            &std::free);
        atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        askedOf = c;
    }
    return atom;
}

// The frame's extents the window manager set on the window (left, right,
// top, bottom, in the screen's pixels), while it shows the window: a manager
// that takes a window sets them before it shows it, and may leave them at
// nought on a window it no longer manages, or while it is still making the
// frame.
std::optional<QMargins> frameExtents(xcb_connection_t *c, const QWidget *window, qreal pixelRatio)
{
    const xcb_atom_t atom = frameExtentsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_get_window_attributes_cookie_t shownCookie = xcb_get_window_attributes(c, id);
    const xcb_get_property_cookie_t extentsCookie = xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> shown(
        xcb_get_window_attributes_reply(c, shownCookie, nullptr), &std::free);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> extents(
        xcb_get_property_reply(c, extentsCookie, nullptr), &std::free);
    if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE || !extents || extents->type != XCB_ATOM_CARDINAL
        || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
    const auto logical = [pixelRatio](uint32_t pixels) { return qRound(qreal(pixels) / pixelRatio); };
    return QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
}

} // namespace

std::optional<QMargins> reportedFrameMargins(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!window || !window->isVisible() || !handle || !handle->handle())
        return std::nullopt;
    if (xcb_connection_t *c = x11Connection())
        return frameExtents(c, window, handle->devicePixelRatio());
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

} // namespace ui
