/*
 * Turns one sheet of typed cells into CSV bytes: csv() sends the header texts straight to the
 * quoting step, while row cells go through csvCell, which applies the formula guard before the
 * quoting.
 */
#include "data/transfer/export_sheet.h"

#include "platform/text/number_format.h"

namespace tvl {

namespace {

QString quotedIfNeeded(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n')) return text;
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

}  // namespace

QString csvCell(const ExportCell& cell) {
    // The apostrophe goes on before quoting, so it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (const auto* text = std::get_if<QString>(&cell))
        return quotedIfNeeded(looksLikeFormula(*text) ? QLatin1Char('\'') + *text : *text);
    if (const auto* whole = std::get_if<qint64>(&cell)) return QString::number(*whole);
    if (const auto* real = std::get_if<double>(&cell)) return shortestRealText(*real);
    return QString();
}

QByteArray ExportSheet::csv() const {
    QStringList lines;
    QStringList cells;
    for (const QString& h : header) cells << quotedIfNeeded(h);
    lines << cells.join(u',');
    for (const QList<ExportCell>& row : rows) {
        cells.clear();
        for (const ExportCell& cell : row) cells << csvCell(cell);
        lines << cells.join(u',');
    }
    // Joining puts breaks only between lines, so nothing follows the last row and a sheet without
    // rows is just its header.
    return QByteArrayLiteral("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8();
}

}  // namespace tvl
