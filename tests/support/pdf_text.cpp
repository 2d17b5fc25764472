/*
 * Writes the PDF bytes to a temporary file, runs a poppler tool on it and returns the tool's
 * output or the images it made. Problems in writing the file or running the tool are thrown as
 * runtime_error.
 */
#include "support/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace tvl::test {

namespace {

// Allows 10 seconds to start and 60 to finish. A timeout, a crash and a non-zero exit code all
// throw, with the tool's error output in the message.
QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        throw std::runtime_error((program + QStringLiteral(" could not be started; scripts/setup installs it"))
                                     .toStdString());
    }
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error((program + QStringLiteral(" failed: ") +
                                  QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    }
    return process.readAllStandardOutput();
}

// The file lives only as long as dir, so the caller has to keep dir until the tool has finished.
QString writeTemporary(const QTemporaryDir& dir, const QByteArray& pdf) {
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        throw std::runtime_error("the document could not be written for the poppler tools");
    }
    return path;
}

}  // namespace

QStringList pdfPageTexts(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, pdf);
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
    // Every page ends in a form feed.
    QStringList pages = text.split(QLatin1Char('\f'));
    // The last form feed leaves an empty piece: "A\fB\f" splits into A, B and "". Only that one is
    // removed, so an empty last page before it still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    // Matches spaces and tabs but not line breaks, so the lines of a page stay apart.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString& page : pages) page.replace(blanks, QStringLiteral(" "));
    return pages;
}

QString pdfInfo(const QByteArray& pdf) {
    QTemporaryDir dir;
    return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {writeTemporary(dir, pdf)}));
}

QStringList renderPdfPages(const QByteArray& pdf, const QString& folder, const QString& stem, int dpi) {
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, pdf);
    QDir().mkpath(folder);
    const QString prefix = QDir(folder).filePath(stem);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), path,
                                         prefix});
    QStringList files;
    // pdftoppm pads page numbers to equal width, so sorting by name gives page order.
    for (const QString& name : QDir(folder).entryList({stem + QStringLiteral("-*.png")}, QDir::Files, QDir::Name)) {
        files.append(QDir(folder).filePath(name));
    }
    return files;
}

}  // namespace tvl::test
