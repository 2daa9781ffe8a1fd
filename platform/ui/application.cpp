#include "platform/ui/application.h"

#include "platform/db/error.h"
#include "platform/fs/files.h"
#include "platform/ui/dialogs.h"

#include <stdexcept>

namespace ui {

QString errorText(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const db::Error *>(&error))
        return QStringLiteral("Error %1: %2").arg(e->code()).arg(e->message());
    if (const auto *e = dynamic_cast<const files::FileError *>(&error))
        return QStringLiteral("Error %1: %2 (%3 %4)")
            .arg(e->code())
            .arg(e->message(), e->operation(), e->path());
    return QString::fromUtf8(error.what());
}

namespace {

void showAndEnd(const std::exception &error)
{
    msgBox(errorText(error), Buttons::Ok, Icon::Critical);
    QCoreApplication::exit(1);
}

UntrappedHandler &handler()
{
    static UntrappedHandler h = showAndEnd;
    return h;
}

} // namespace

UntrappedHandler setUntrappedHandler(UntrappedHandler h)
{
    UntrappedHandler previous = std::move(handler());
    handler() = h ? std::move(h) : UntrappedHandler(showAndEnd);
    return previous;
}

void reportUntrapped(const std::exception &error)
{
    handler()(error);
}

const std::exception &unknownError()
{
    static const std::runtime_error unknown("error inesperado");
    return unknown;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUntrapped(error);
    } catch (...) {
        reportUntrapped(unknownError());
    }
    return true;
}

} // namespace ui
