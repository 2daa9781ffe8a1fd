#include "platform/ui/application.h"

#include "platform/db/error.h"
#include "platform/fs/files.h"
#include "platform/ui/dialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <stdexcept>

namespace ui {

namespace {

// The file types of the file dialog's list, which the shipped translations
// of this Qt version leave out.
class FileTypeTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QLatin1String s(source);
        if (s == QLatin1String("Folder"))
            return QStringLiteral("Carpeta");
        if (s == QLatin1String("File"))
            return QStringLiteral("Archivo");
        if (s == QLatin1String("%1 File"))
            return QStringLiteral("Archivo %1");
        if (s == QLatin1String("Drive"))
            return QStringLiteral("Unidad");
        return {};
    }
};

} // namespace

void preferSpanishSystemLocale()
{
    // A Spanish locale the user chose (es_AR, es_UY...) stays as it is.
    const QByteArray time = qgetenv("LC_TIME").isEmpty() ? qgetenv("LANG") : qgetenv("LC_TIME");
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !time.startsWith("es"))
        qputenv("LC_TIME", "es_ES.UTF-8");
}

bool useSpanish()
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    QCoreApplication::installTranslator(new FileTypeTexts(QCoreApplication::instance()));
    return true;
}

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
