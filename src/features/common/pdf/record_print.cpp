/*
 * Composes page-flow blocks into a record's heading and wraps finished sections in a document
 * value; nothing is measured or painted until that document is laid out.
 */
#include "features/common/pdf/record_print.h"

namespace tvl::pdf {

namespace {

const QColor kRecordFactGrey(0x61, 0x61, 0x61);

}  // namespace

BlockPtr recordHeading(const QString& name, const QStringList& facts, const QString& printedOn) {
    const BlockPtr left = column({text(name, TextStyle{16, true, false, Qt::black, Qt::AlignLeft}),
                                  text(facts.join(QStringLiteral("  |  ")),
                                       TextStyle{9, false, false, kRecordFactGrey, Qt::AlignLeft}, Spacing{2, 0, 0})});
    const BlockPtr right = text(printedOn, TextStyle{9, false, false, kRecordFactGrey, Qt::AlignRight});
    // The date cell is as wide as its text; the left cell takes the rest less an 8-point gap, so a
    // long name wraps instead of overrunning the date.
    return column({row({RowCell{left, 1, std::nullopt, false, 8}, RowCell{right, 0, std::nullopt, true, 0}},
                       VAlign::bottom),
                   space(8), rule(0.8, Qt::black), space(14)});
}

Document recordsDocument(const QList<Section>& sections, const QString& singleTitle, const QString& kindTitle) {
    Document document;
    // Counts sections, not names: exactly one takes `singleTitle`, while none or several take
    // `kindTitle`.
    document.title = sections.size() == 1 ? singleTitle : kindTitle;
    document.creator = QStringLiteral("Tarvolin");
    document.sections = sections;
    return document;
}

}  // namespace tvl::pdf
