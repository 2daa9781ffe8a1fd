#include "platform/ui/application.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/dbwait.h"
#include "platform/fs/files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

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

namespace {

// The locale the C library takes for `category` ("LC_NUMERIC", "LC_TIME"):
// LC_ALL, else the category's own variable, else LANG.
QString machineLocaleName(const char *category)
{
    for (const char *variable : {"LC_ALL", category, "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

bool isSpanish(const QString &name)
{
    return (name == QLatin1String("es") || name.startsWith(QLatin1String("es_"))
            || name.startsWith(QLatin1String("es."))  || name.startsWith(QLatin1String("es@")))
           && QLocale(name).language() == QLocale::Spanish;
}

} // namespace

QLocale programLocale()
{
    const QString machine = machineLocaleName("LC_NUMERIC");
    if (isSpanish(machine))
        return QLocale(machine);
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

void preferSpanishSystemLocale()
{
    // A Spanish locale the user chose (es_AR, es_UY...) stays as it is; LC_ALL
    // outranks LC_TIME, so it is left alone too.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !isSpanish(machineLocaleName("LC_TIME")))
        qputenv("LC_TIME", "es_ES.UTF-8");
}

bool useSpanish()
{
    const QLocale spanish = programLocale();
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
    // A refused write (another workstation held the file past the wait, or
    // the file or its folder cannot be written): words alone, the engine's
    // number tells the user nothing.
    if (db::isRefusedWrite(error))
        return static_cast<const db::Error &>(error).message();
    if (const auto *e = dynamic_cast<const db::Error *>(&error))
        return files::errorText(e->code(), e->message());
    if (const auto *e = dynamic_cast<const files::FileError *>(&error))
        return e->detail();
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

void tellRefusedWrite(const QString &words)
{
    // Nothing was written and the work may be tried again: a warning, not
    // the critical error that ends the program.
    msgBox(words, Buttons::Ok, Icon::Warning);
}

UntrappedHandler setUntrappedHandler(UntrappedHandler h)
{
    UntrappedHandler previous = std::move(handler());
    handler() = h ? std::move(h) : UntrappedHandler(showAndEnd);
    return previous;
}

void reportUntrapped(const std::exception &error)
{
    // A refused write (another workstation held the file past the wait, or
    // the file or its folder cannot be written): nothing was written, the
    // window keeps what the user typed, and the work may be tried again.
    if (db::isRefusedWrite(error)) {
        tellRefusedWrite(dynamic_cast<const db::Error &>(error).message());
        return;
    }
    handler()(error);
}

const std::exception &unknownError()
{
    static const std::runtime_error unknown("error inesperado");
    return unknown;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installDatabaseWaitNotice();
}

Application::~Application()
{
    removeDatabaseWaitNotice();
}

namespace {
int paintsUnderWay = 0;
} // namespace

bool insidePaint()
{
    return paintsUnderWay > 0;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    const bool painting = event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest;
    struct Painting
    {
        bool on;
        explicit Painting(bool on) : on(on) { paintsUnderWay += on ? 1 : 0; }
        ~Painting() { paintsUnderWay -= on ? 1 : 0; }
    } mark(painting);
    try {
        // The windows hear of a press before Qt moves the focus for it.
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous())
            detail::mousePressComing(receiver);
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUntrapped(error);
    } catch (...) {
        reportUntrapped(unknownError());
    }
    return true;
}

} // namespace ui
