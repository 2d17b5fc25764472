#pragma once

// Hands a finished PDF document to the system print dialog or writes it where the user chooses, and names its file.

#include "platform/services/platform_services.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace tvl {

enum class PdfDestination { print, save };

// Paints the document's pages on a paged device (begins its own QPainter, calls newPage() between pages): the
// routine that made the PDF. Qt here has no PDF renderer, so a real printer can only be fed by painting again;
// without a routine only the print dialog's "print to file" can take the document.
using PdfPaint = std::function<void(QPagedPaintDevice& device)>;

// Longest stem, in UTF-16 units, that pdfFilename keeps from a title before the date; keeps names well inside
// the path limits of every file system the program meets.
constexpr int kPdfFilenameStemMax = 80;

// A safe lower-case file name from a title and a date: "Push / Pull: Week 1" on 5 March 2024 gives
// "push-pull-week-1-2024-03-05.pdf"; a title with nothing usable gives "document-2024-03-05.pdf". The date is
// taken as given (its own zone or offset), not converted.
QString pdfFilename(const QString& title, const QDateTime& date);
QString pdfFilename(const QString& title, QDate date);

// Prints `bytes` through the print dialog of `services` or saves them where the user chooses in its save dialog.
// `context` is the calling view: a save shows "Saved to " and the path in its window's snack bar. The result is
// whether the document was printed or written; a cancelled dialog gives false. A save's file is written on a pool
// thread after its dialog: the future ends (and the snack bar shows) once the file is in place, so its value is
// taken with whenDone or runAction. A failing printer or file write fails the future. `paint` is what a real printer is fed with (see PdfPaint); saving never uses it.
QFuture<bool> deliverPdf(PlatformServices& services, const QByteArray& bytes, QWidget* context,
                         PdfDestination destination, const QString& name, const PdfPaint& paint = {});

// The page documents are printed on: A4 portrait with 2 cm margins.
QPageLayout pdfPageLayout();

// What printing does once the user confirmed the print dialog: on "print to file" the finished bytes are written
// unchanged to the chosen file; on a real printer the document is painted with `paint`, and without one the
// print fails with a StateError.
bool printPdfOn(QPrinter& printer, const QByteArray& bytes, const PdfPaint& paint);

}  // namespace tvl
