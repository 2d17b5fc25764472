#pragma once

// One sheet of a CSV export and the CSV text it becomes: UTF-8 with a byte-order mark, a header row first, cells
// separated by commas and quoted only when they hold a comma, a double quote or a line break (quotes inside
// doubled), lines separated by CR LF with none after the last (RFC 4180). A text cell that a spreadsheet would
// take for a formula (one starting with "=", "+", "-", "@", a tab or a carriage return) is written with an
// apostrophe in front, so opening the file never runs anything; numbers are written as they are.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tvl {

// An absent value, a text, a whole number or a real.
using ExportCell = std::variant<std::monostate, QString, qint64, double>;

struct ExportSheet {
    QString fileName;
    QStringList header;
    QList<QList<ExportCell>> rows;

    // The sheet as CSV bytes, as described above.
    QByteArray csv() const;

    bool operator==(const ExportSheet&) const = default;
};

// One cell's text: empty for an absent value, integers in decimal, reals in their shortest round-trip form with
// ".0" after a whole number, texts neutralised and quoted as needed.
QString csvCell(const ExportCell& cell);

}  // namespace tvl
