#pragma once

// Reads back what a PDF says with the poppler tools (pdftotext, pdftoppm), which scripts/setup installs. A tool that
// is missing or fails throws, so a test cannot pass without having looked at the document.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tvl::test {

// The text of every page, in page order, laid out as on the page (pdftotext -layout). The tool guesses blanks from
// where the glyphs stand, so every run of blanks comes back as one blank.
QStringList pdfPageTexts(const QByteArray& pdf);
// What pdfinfo says of the document ("Title:", "Creator:", "Pages:" ...), one field a line.
QString pdfInfo(const QByteArray& pdf);
// Renders every page to a PNG named `<stem>-<n>.png` in `folder` at `dpi`; returns the files written.
QStringList renderPdfPages(const QByteArray& pdf, const QString& folder, const QString& stem, int dpi = 60);

}  // namespace tvl::test
