/*
 * Merges the printers Qt reports with an optional PDF entry and turns a chosen name into a canvas.
 * names() is the base that defaultName() and open() check against. Nothing is cached, so a changed
 * folder or printer shows in the next call.
 */
#include "platform/print/printers.h"

#include "platform/print/printer_canvas.h"

#include <QPrinterInfo>

namespace print {

SystemPrinters::SystemPrinters(const QString &pdfFolder)
    : pdfFolder_(pdfFolder)
{
}

QStringList SystemPrinters::installedNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::systemDefaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList SystemPrinters::names() const
{
    QStringList result;
    const bool pdf = !pdfFolder_.isEmpty();
    for (const QString &name : installedNames()) {
        // The configured PDF printer owns its name; an installed printer of the
        // same name could not be told apart from it.
        if (pdf && name == pdfPrinterName())
            continue;
        // The first of two equal names keeps its place: A, B, A gives A, B.
        if (!name.isEmpty() && !result.contains(name))
            result.append(name);
    }
    if (pdf)
        result.append(pdfPrinterName());
    return result;
}

QString SystemPrinters::defaultName() const
{
    const QStringList listed = names();
    const QString system = systemDefaultName();
    if (!system.isEmpty() && listed.contains(system))
        return system;
    if (!pdfFolder_.isEmpty())
        return pdfPrinterName();
    return {};
}

std::unique_ptr<PageCanvas> SystemPrinters::open(const QString &name)
{
    // Tested before names(), so with a folder set this name reaches the PDF canvas even if an
    // installed printer shares it.
    if (!pdfFolder_.isEmpty() && name == pdfPrinterName())
        return PrinterCanvas::forPdfFolder(name, pdfFolder_);
    if (!names().contains(name))
        return nullptr;
    return PrinterCanvas::forInstalledPrinter(name);
}

} // namespace print
