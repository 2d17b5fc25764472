/*
 * Turns article text into blocks, inline runs and label markup, and formats a source as one line
 * of reference text. articleBlocks judges every line by its prefix alone and carries no state from
 * one line to the next. inlineRichText builds on inlineRuns, which takes the markers out, and
 * escapes each run before putting its own tags round it.
 */
#include "features/knowledge/article_markup.h"

#include <QStringList>

namespace tvl {

namespace {

QString withoutTrailingSpace(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    return line.left(end);
}

}  // namespace

QList<ArticleBlock> articleBlocks(const QString& body) {
    QList<ArticleBlock> blocks;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming comes before the tests, so a line of blanks is a gap and "## " with nothing
        // after it becomes "##", a paragraph.
        const QString line = withoutTrailingSpace(raw);
        if (line.isEmpty()) {
            blocks.append({ArticleBlock::Kind::gap, QString()});
        } else if (line.startsWith(QStringLiteral("## "))) {
            blocks.append({ArticleBlock::Kind::heading, line.mid(3)});
        } else if (line.startsWith(QStringLiteral("- "))) {
            blocks.append({ArticleBlock::Kind::bullet, line.mid(2)});
        } else {
            blocks.append({ArticleBlock::Kind::paragraph, line});
        }
    }
    return blocks;
}

QList<InlineRun> inlineRuns(const QString& line) {
    QList<InlineRun> runs;
    const QStringList pieces = line.split(QStringLiteral("**"));
    // The index counts empty pieces too: "**b**" splits into "", "b" and "", so "b" is at index 1
    // and stays bold.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].isEmpty()) runs.append({pieces[i], i % 2 == 1});
    }
    return runs;
}

QString inlineRichText(const QString& line) {
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const InlineRun& run : inlineRuns(line)) {
        const QString text = run.text.toHtmlEscaped();
        html += run.bold ? QStringLiteral("<span style=\"font-weight:600\">") + text + QStringLiteral("</span>")
                         : text;
    }
    return html + QStringLiteral("</span>");
}

QString sourceLine(const EvidenceSource& source) {
    QString line = source.authors + QStringLiteral(" (") + QString::number(source.year) + QStringLiteral("). ") +
                   source.title + QLatin1Char('.');
    if (source.publication && !source.publication->isEmpty()) {
        line += QLatin1Char(' ') + *source.publication + QLatin1Char('.');
    }
    if (source.pmid) line += QStringLiteral(" PMID ") + *source.pmid + QLatin1Char('.');
    if (source.doi) line += QStringLiteral(" doi:") + *source.doi;
    return line;
}

}  // namespace tvl
