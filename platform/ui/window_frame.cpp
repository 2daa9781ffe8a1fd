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

// The frame's extents the window manager set on the window: left, right,
// top, bottom, in the screen's pixels.
std::optional<QMargins> frameExtents(xcb_connection_t *c, const QWidget *window, qreal pixelRatio)
{
    const xcb_atom_t atom = frameExtentsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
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
