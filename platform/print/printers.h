#pragma once
// The printers the program can print on, by device name.
//
// Printers is the seam the printing dialog and the reports use: the names in
// the order to list them, the default printer, and a page canvas on a printer
// chosen by name. SystemPrinters is the real one: the printers installed on
// the computer, in the order Qt lists them, followed by the PDF printer "PDF"
// when a PDF folder is configured (it writes each document to a new numbered
// PDF file there, so printing works without any printer installed). The
// default printer is the system's default, else the PDF printer. Tests use
// RecordingPrinters (recording_canvas.h) instead.
#include "platform/print/canvas.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace print {

class Printers
{
public:
    virtual ~Printers() = default;

    // Device names in the order to list them, no duplicates.
    virtual QStringList names() const = 0;
    // The printer in use when no other was chosen; empty when there is none.
    virtual QString defaultName() const = 0;
    // A canvas on the named printer; nullptr when no listed printer has that
    // name.
    virtual std::unique_ptr<PageCanvas> open(const QString &name) = 0;

    bool hasPrinters() const { return !names().isEmpty(); }
};

class SystemPrinters : public Printers
{
public:
    // The device name of the PDF printer.
    static QString pdfPrinterName() { return QStringLiteral("PDF"); }

    // pdfFolder: the PDF printer's folder; empty for no PDF printer.
    explicit SystemPrinters(const QString &pdfFolder = QString());

    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }
    QString pdfFolder() const { return pdfFolder_; }

    QStringList names() const override;
    QString defaultName() const override;
    // The PDF printer is opened whether or not its folder exists; a missing
    // folder is the document's error (PageCanvas::endDoc()).
    std::unique_ptr<PageCanvas> open(const QString &name) override;

protected:
    // What the system has installed; tests replace these.
    virtual QStringList installedNames() const;
    virtual QString systemDefaultName() const;

private:
    QString pdfFolder_;
};

} // namespace print
