#include "features/common/pdf_delivery.h"

#include "platform/errors.h"
#include "platform/futures.h"
#include "platform/ui/overlay_host.h"

#include <QDir>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

namespace tvl {

namespace {

bool isForbidden(QChar c) {
    switch (c.unicode()) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
        default: return false;
    }
}

bool isEdge(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('.'); }

QString trimEdges(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isEdge(s.at(begin))) ++begin;
    while (end > begin && isEdge(s.at(end - 1))) --end;
    return s.mid(begin, end - begin);
}

QString stemOf(const QString& title) {
    // Forbidden characters and white space become "-", and each run of "-" one "-". Other control and format
    // characters (a bidirectional override can disguise a name's ending) are dropped.
    QString s;
    s.reserve(title.size());
    for (QChar c : title) {
        if (!c.isSpace() && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)) continue;
        const QChar out = isForbidden(c) || c.isSpace() ? QLatin1Char('-') : c;
        if (out == QLatin1Char('-') && s.endsWith(QLatin1Char('-'))) continue;
        s.append(out);
    }
    s = trimEdges(s).toLower();
    if (s.size() > kPdfFilenameStemMax) {
        qsizetype cut = kPdfFilenameStemMax;
        if (s.at(cut - 1).isHighSurrogate()) --cut;  // never keep half a character
        s = trimEdges(s.left(cut));
    }
    return s.isEmpty() ? QStringLiteral("document") : s;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw StateError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString());
    }
}

}  // namespace

QString pdfFilename(const QString& title, QDate date) {
    return stemOf(title) + QLatin1Char('-') + date.toString(Qt::ISODate).left(10) + QStringLiteral(".pdf");
}

QString pdfFilename(const QString& title, const QDateTime& date) { return pdfFilename(title, date.date()); }

QPageLayout pdfPageLayout() {
    const double margin = 72.0 * 20.0 / 25.4;  // 2 cm in points
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Point);
}

bool printPdfOn(QPrinter& printer, const QByteArray& bytes, const PdfPaint& paint) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Printing to a file: the finished document is that file, byte for byte, not a second rendering.
        writeFile(printer.outputFileName(), bytes);
        return true;
    }
    if (!paint) {
        throw StateError(QStringLiteral("This document cannot be sent to a printer. Save it as a PDF and print the "
                                        "file instead."));
    }
    paint(printer);
    if (printer.printerState() == QPrinter::Error) {
        throw StateError(QStringLiteral("The printer reported an error."));
    }
    return printer.printerState() != QPrinter::Aborted;
}

QFuture<bool> deliverPdf(PlatformServices& services, const QByteArray& bytes, QWidget* context,
                         PdfDestination destination, const QString& name, const PdfPaint& paint) {
    return futureFrom([&]() -> QFuture<bool> {
        // The snack-bar host is taken before any dialog runs: the calling view may be gone when it returns.
        QPointer<OverlayHost> host = context ? &OverlayHost::of(context) : nullptr;
        if (destination == PdfDestination::print) {
            const PrintRequest request{name, pdfPageLayout(), [&bytes, &paint](QPrinter& printer) {
                                           return printPdfOn(printer, bytes, paint);
                                       }};
            return QtFuture::makeReadyFuture(services.print(context, request));
        }
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const std::optional<QString> path = services.saveFileName(
            context, {QStringLiteral("Save PDF"), QDir(documents).filePath(name), QStringLiteral("PDF (*.pdf)"), {},
                      QStringLiteral("pdf")});
        if (!path) return QtFuture::makeReadyFuture(false);
        // The file is written on a pool thread (QSaveFile writes beside it and renames it into place), so a slow
        // disk never holds the window; the snack bar says where once the file is there.
        QFuture<void> written = onPool([path = *path, bytes] { writeFile(path, bytes); });
        if (!host) return written.then([] { return true; });
        return thenOn(std::move(written), host.data(), [host, path = *path] {
            if (host) host->showSnackBar(QStringLiteral("Saved to ") + path);
            return true;
        });
    });
}

}  // namespace tvl
