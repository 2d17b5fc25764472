#pragma once

// The small line-based markup of article bodies and the texts of an article page that are worked out rather than
// stored. Nothing here reads packaged text as rich text: a bold run is made from the run's own text with every
// character escaped, so a "<" in an article shows as "<".

#include "profile_tables.g.h"

#include <QList>
#include <QString>

namespace tvl {

struct ArticleBlock {
    enum class Kind { gap, heading, bullet, paragraph };
    Kind kind;
    QString text;  // the line without its marker; empty for a gap
    bool operator==(const ArticleBlock&) const = default;
};

// One block per line of `body` (split at "\n", trailing white space removed, leading white space kept): an empty
// line is a gap, "## " starts a heading, "- " a bullet item, anything else is a paragraph of its own.
QList<ArticleBlock> articleBlocks(const QString& body);

struct InlineRun {
    QString text;
    bool bold;
    bool operator==(const InlineRun&) const = default;
};

// The line split at every "**", the pieces alternating plain and bold from a plain first piece; empty pieces are
// left out. An odd number of markers leaves the text after the last one bold.
QList<InlineRun> inlineRuns(const QString& line);

// The runs of `line` as label rich text: each run escaped, bold runs at weight 600, blanks kept as typed.
QString inlineRichText(const QString& line);

// "Authors (2001). Title. Journal." then " PMID 123." when there is a PMID and " doi:10.1/x" when there is a DOI.
// Without a publication the line goes on from the title's full stop.
QString sourceLine(const EvidenceSource& source);

}  // namespace tvl
