/*
 * Lays one ReportData out as a PDF document. Small helpers turn strings into styled blocks, fact
 * grids and tables; the functions for title, training, nutrition, fasting and body return their
 * blocks as lists, and buildReportDocument appends those lists to one section in reading order,
 * with gaps between. Building is kept apart from rendering: buildReportPdf moves the record into a
 * pool task, which builds the document and calls toPdf there. Strings from the record reach the
 * page through reportText, so characters are replaced before a block is measured. The fact grid
 * relies on the 36 pt side margins that buildReportDocument sets.
 */
#include "features/reports/report_pdf.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "state/progress/progress_providers.h"
#include "platform/futures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tvl {

namespace {

using namespace pdf;

// Fixed print colours, not read from the app's palette, so the document does not change with the
// theme on screen. The first grey is for labels and notes, the lighter one for the running header
// and footer.
const QColor kReportGrey(0x61, 0x61, 0x61);
const QColor kReportPageGrey(0x9E, 0x9E, 0x9E);
const QColor kReportHeaderFill(0xEE, 0xEE, 0xEE);
const QColor kReportBorder(0xBD, 0xBD, 0xBD);
// Limit for each of the two volume tables. reportLargest cuts after sorting, so the rows dropped
// are the smallest.
constexpr int kReportTableRows = 15;

TextStyle reportStyle(double size, bool bold = false, QColor color = Qt::black, Qt::Alignment align = Qt::AlignLeft) {
    return TextStyle{size, bold, false, std::move(color), align};
}

// Text taken from the record must come through here rather than through text() directly, or a name
// with a character the font lacks would skip the replacement in reportPdfText.
BlockPtr reportText(const QString& s, const TextStyle& style, const Spacing& spacing = {}) {
    return text(reportPdfText(s), style, spacing);
}

BlockPtr reportHeading(const QString& s) { return reportText(s, reportStyle(14, true), Spacing{0, 6, 0}); }
BlockPtr reportSubheading(const QString& s) { return reportText(s, reportStyle(11, true), Spacing{0, 4, 0}); }
BlockPtr reportNote(const QString& s) { return reportText(s, reportStyle(9, false, kReportGrey)); }
BlockPtr reportEmpty(const QString& s) { return reportText(s, reportStyle(11)); }

// Labelled figures in a wrapping row: columns 150 pt wide, 24 pt apart, 6 pt between lines.
BlockPtr reportFacts(const QList<std::pair<QString, QString>>& facts) {
    constexpr double width = 150;
    constexpr double gap = 24;
    // 72 is the two 36 pt side margins of the section; change both together. One gap is added back
    // because the last column needs none after it: with a page 595 pt wide, (595 - 72 + 24) / (150
    // + 24) is 3.1, so three columns fit. The seven training facts then fall into lines of 3, 3
    // and 1.
    const int perLine = static_cast<int>((a4Points().width() - 72 + gap) / (width + gap));
    QList<BlockPtr> lines;
    for (qsizetype start = 0; start < facts.size(); start += perLine) {
        QList<RowCell> cells;
        for (qsizetype i = start; i < std::min(facts.size(), start + perLine); ++i) {
            RowCell cell{column({reportText(facts[i].first, reportStyle(8, false, kReportGrey)),
                                 reportText(facts[i].second, reportStyle(12))}),
                         0, width};
            cell.gapAfter = gap;
            cells.append(cell);
        }
        // The space goes before every line but the first, so the block has no stray gap at its top
        // or bottom.
        if (!lines.isEmpty()) lines.append(space(6));
        lines.append(row(cells));
    }
    return column(lines);
}

// A table across the width without lines: the first column left-aligned, the others right-aligned, the header
// on a grey row.
BlockPtr reportTable(const QStringList& header, const QList<QStringList>& rows) {
    const auto cellOf = [](const QString& s, int column, bool bold) {
        return TableCell{reportText(s, reportStyle(9, bold, Qt::black, column == 0 ? Qt::AlignLeft : Qt::AlignRight)),
                         QMarginsF(5, 5, 5, 5), 16};
    };
    Table t;
    // Columns share the width by how much their widest text needs.
    for (qsizetype c = 0; c < header.size(); ++c) {
        // Width is judged by character count, not by measured glyphs. value(c) gives an empty
        // string for a row shorter than the header, so a short row does no harm here. Cells beyond
        // the header would get no weight, so rows must not be longer than the header.
        qsizetype widest = header[c].size();
        for (const QStringList& r : rows) widest = std::max(widest, r.value(c).size());
        // The minimum of 4 keeps a column of very short texts from being squeezed. With longest
        // texts of 20, 8 and 2 characters the weights are 20, 8 and 4.
        t.flex.append(static_cast<double>(std::max<qsizetype>(widest, 4)));
    }
    TableRow head;
    for (qsizetype c = 0; c < header.size(); ++c) head.cells.append(cellOf(header[c], static_cast<int>(c), true));
    head.background = kReportHeaderFill;
    t.header = head;
    for (const QStringList& r : rows) {
        TableRow line;
        for (qsizetype c = 0; c < r.size(); ++c) line.cells.append(cellOf(r[c], static_cast<int>(c), false));
        t.rows.append(line);
    }
    t.lineWidth = 0;
    t.lineColor = Qt::transparent;  // a zero-width bar may still be drawn as a hairline
    return table(std::move(t));
}

// Content inside a thin border with room around it.
class ReportFramedBlock final : public Block {
public:
    ReportFramedBlock(BlockPtr content, double padding) : content_(std::move(content)), padding_(padding) {}
    // Height must be measured at the same inner width that paint uses, or the text would wrap
    // differently and overrun the frame. With a padding of 8, a box 523 pt wide measures its
    // content at 507 pt and adds 16 pt to the height.
    double height(const Context& context, double width) const override {
        return content_->height(context, width - 2 * padding_) + 2 * padding_;
    }
    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        painter.save();
        painter.setPen(QPen(kReportBorder, 0.5));
        painter.setBrush(Qt::NoBrush);
        // The pen is 0.5 pt wide and centred on the path, so moving the rectangle in by half of
        // that keeps the whole stroke inside the box.
        painter.drawRect(box.adjusted(0.25, 0.25, -0.25, -0.25));
        painter.restore();
        const QRectF inner = box.adjusted(padding_, padding_, -padding_, -padding_);
        // The content gets the height it asks for at the inner width, not whatever height the box
        // happens to have.
        content_->paint(painter, context, QRectF(inner.topLeft(), QSizeF(inner.width(), content_->height(context, inner.width()))));
    }

private:
    BlockPtr content_;
    double padding_;
};

QString reportLongDate(QDate date) {
    return QString::number(date.day()) + QLatin1Char(' ') + monthName(date.month()) + QLatin1Char(' ') +
           QString::number(date.year());
}

// Takes a ratio, not a percentage: 0.714 becomes "71%".
QString reportPercent(double ratio) { return formatFixed(ratio * 100, 0) + QLatin1Char('%'); }

// The entries with the greatest values first, at most kReportTableRows of them. QMap yields its
// keys in order and the sort is stable, so equal values stay in key order and the same record
// gives the same table each time.
template <class K>
QList<std::pair<K, double>> reportLargest(const QMap<K, double>& map) {
    QList<std::pair<K, double>> list;
    for (auto it = map.cbegin(); it != map.cend(); ++it) list.append({it.key(), it.value()});
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (list.size() > kReportTableRows) list.resize(kReportTableRows);
    return list;
}

// The last three blocks after the 8 pt gap make a 16 pt band with the rule in its middle: 7.75 +
// 0.5 + 7.75.
QList<BlockPtr> reportTitle(const ReportData& d) {
    return {reportText(QStringLiteral("Training and nutrition report"), reportStyle(20, true)),
            space(4),
            reportText(d.profileName, reportStyle(12)),
            space(2),
            reportText(reportPdfRangeLabel(d.range), reportStyle(10, false, kReportGrey)),
            reportText(QStringLiteral("Generated ") + reportLongDate(d.generatedAt.date()),
                       reportStyle(10, false, kReportGrey)),
            space(8),
            space(7.75),
            rule(0.5, Qt::black),
            space(7.75)};
}

QList<BlockPtr> reportTraining(const ReportData& d) {
    const TrainingSummary& t = d.training;
    // The whole section hangs on sessions started; a period where sessions were started but none
    // completed still gets its figures.
    if (t.sessionsStarted == 0) {
        return {reportHeading(QStringLiteral("Training")), reportEmpty(QStringLiteral("No sessions were recorded in this period."))};
    }
    QList<BlockPtr> out{
        reportHeading(QStringLiteral("Training")),
        reportFacts({{QStringLiteral("Sessions started"), QString::number(t.sessionsStarted)},
                     {QStringLiteral("Sessions completed"), QString::number(t.sessionsCompleted)},
                     {QStringLiteral("Working sets"), QString::number(t.workingSets)},
                     {QStringLiteral("Repetitions"), QString::number(t.repetitions)},
                     {QStringLiteral("Volume"), reportVolumeText(t.volumeKg, d.unitSystem)},
                     {QStringLiteral("Time training"), reportDurationText(t.timeTraining)},
                     {QStringLiteral("Personal records"), QString::number(t.personalRecords)}})};
    if (!t.volumeByExercise.isEmpty()) {
        QList<QStringList> rows;
        for (const auto& [uuid, volume] : reportLargest(t.volumeByExercise)) {
            // An exercise without a known name gets a general label, since its uuid would mean
            // nothing to a reader. Muscles below fall back to their key instead.
            rows.append({d.exerciseNames.value(uuid, QStringLiteral("Unnamed exercise")), reportVolumeText(volume, d.unitSystem)});
        }
        out << space(10) << reportSubheading(QStringLiteral("Volume by exercise"))
            << reportTable({QStringLiteral("Exercise"), QStringLiteral("Volume")}, rows);
    }
    if (!t.volumeByMuscle.isEmpty()) {
        QList<QStringList> rows;
        for (const auto& [key, volume] : reportLargest(t.volumeByMuscle)) {
            rows.append({d.muscleNames.value(key, key), reportVolumeText(volume, d.unitSystem)});
        }
        out << space(10) << reportSubheading(QStringLiteral("Volume by muscle"))
            << reportNote(QStringLiteral("A set counts toward every muscle the exercise works, so these add up to more "
                                         "than the session total."))
            << space(4) << reportTable({QStringLiteral("Muscle"), QStringLiteral("Volume")}, rows);
    }
    return out;
}

QList<BlockPtr> reportNutrition(const ReportData& d) {
    const NutritionSummary& n = d.nutrition;
    // This return also protects the averages below, which divide by the number of logged days.
    if (n.loggedDays == 0) {
        return {reportHeading(QStringLiteral("Nutrition")), reportEmpty(QStringLiteral("Nothing was logged in this period."))};
    }
    // Held as a double so that the logging rate is not an integer division: 5 logged days of 7
    // give 0.714 and "71%", where whole numbers would give 0. Averages divide by logged days as
    // well, so 10000 kcal over those 5 days reads "2000 kcal".
    const double days = n.loggedDays;
    QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Days logged"), QStringLiteral("%1 of %2").arg(n.loggedDays).arg(n.daysInRange)}};
    // An empty range has no rate, so the fact is left out rather than divided by zero.
    if (n.daysInRange != 0) facts.append({QStringLiteral("Logging rate"), reportPercent(days / n.daysInRange)});
    facts.append({QStringLiteral("Average calories"), reportPdfNumber(n.totalKcal / days) + QStringLiteral(" kcal")});
    facts.append({QStringLiteral("Average protein"), reportPdfNumber(n.totalProteinGrams / days) + QStringLiteral(" g")});
    facts.append({QStringLiteral("Average carbohydrate"), reportPdfNumber(n.totalCarbGrams / days) + QStringLiteral(" g")});
    facts.append({QStringLiteral("Average fat"), reportPdfNumber(n.totalFatGrams / days) + QStringLiteral(" g")});
    if (n.targetKcal) facts.append({QStringLiteral("Calorie target"), reportPdfNumber(*n.targetKcal) + QStringLiteral(" kcal")});
    if (n.targetProteinGrams) {
        facts.append({QStringLiteral("Protein target"), reportPdfNumber(*n.targetProteinGrams) + QStringLiteral(" g")});
    }
    return {reportHeading(QStringLiteral("Nutrition")),
            reportNote(QStringLiteral("Averages are over the %1 %2 that were actually logged, not over the whole period.")
                           .arg(n.loggedDays)
                           .arg(n.loggedDays == 1 ? QStringLiteral("day") : QStringLiteral("days"))),
            space(6), reportFacts(facts)};
}

// Has no wording for an empty summary; buildReportDocument leaves the section out in that case.
// Finished fasts are those that reached the goal plus those ended early, and the rate and the
// average appear only when the summary can give them.
QList<BlockPtr> reportFasting(const FastingSummary& f) {
    QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Fasts finished"), QString::number(f.reached + f.endedEarly)},
        {QStringLiteral("Reached the goal"), QString::number(f.reached)}};
    if (const std::optional<double> rate = f.completionRate()) facts.append({QStringLiteral("Completion rate"), reportPercent(*rate)});
    facts.append({QStringLiteral("Longest"), reportPdfHours(std::chrono::duration_cast<std::chrono::seconds>(f.longest))});
    if (const auto mean = f.meanLength()) facts.append({QStringLiteral("Average"), reportPdfHours(*mean)});
    facts.append({QStringLiteral("Days with a fast"), QString::number(f.fastDays)});
    return {reportHeading(QStringLiteral("Fasting")),
            reportNote(QStringLiteral("Counted from fasts started and ended in the app. Fasts ended early are included; "
                                      "one still running is not, because it has no length yet.")),
            space(6), reportFacts(facts)};
}

QList<BlockPtr> reportBody(const ReportData& d) {
    QList<QStringList> rows;
    for (const MeasurementTrack& t : d.measurements) {
        // The first and last points are read below, so a track without history has to be skipped
        // before that.
        if (!t.hasHistory()) continue;
        const MeasurementDisplay display = displayFor(t.definition, d.unitSystem);
        const QList<SeriesPoint>& points = t.series.points();
        // No change is available from a single reading, which the table says in words instead of
        // showing a zero. The First and Latest columns rely on the points being in time order.
        const std::optional<double> change = t.series.change();
        rows.append({t.definition.name, display.formatWithUnit(points.front().value),
                     display.formatWithUnit(points.back().value),
                     change ? display.formatDelta(*change).trimmed() : QStringLiteral("one reading"),
                     QString::number(points.size())});
    }
    // Tested on the rows, not on the tracks, so a profile whose tracks all lack history in the
    // period gets the empty text and not a table with only a header.
    if (rows.isEmpty()) {
        return {reportHeading(QStringLiteral("Body measurements")),
                reportEmpty(QStringLiteral("No measurements were recorded in this period."))};
    }
    return {reportHeading(QStringLiteral("Body measurements")),
            reportTable({QStringLiteral("Measurement"), QStringLiteral("First"), QStringLiteral("Latest"),
                         QStringLiteral("Change"), QStringLiteral("Readings")},
                        rows)};
}

}  // namespace

QString reportPdfNumber(double value) { return formatFixed(value, 0); }

QString reportPdfHours(std::chrono::seconds duration) {
    const qint64 minutes = std::max<qint64>(0, duration.count()) / 60;
    const QString hours = minutes % 60 == 0 ? QString::number(minutes / 60) : formatFixed(minutes / 60.0, 1);
    return hours + QStringLiteral(" h");
}

QString reportPdfRangeLabel(const DateRange& range) {
    if (!range.from()) return QStringLiteral("Everything recorded, up to ") + reportLongDate(range.to());
    // Both dates go in with one call, filling %1 and %2 together; the day count then takes %3, the
    // lowest marker left.
    return QStringLiteral("%1 to %2 (%3 days)")
        .arg(reportLongDate(*range.from()), reportLongDate(range.to()))
        .arg(range.days().value_or(0));
}

QString reportPdfText(const QString& text) {
    // The glyph tests below only mean something if this is the family the document is drawn with,
    // so the two must change together. QFontMetricsF needs a running QGuiApplication.
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    const QFontMetricsF metrics(font);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Minus sign, en dash and em dash. They are replaced without asking the font, so a
        // negative change reads the same whatever glyphs it has.
        if (c == QChar(0x2212) || c == QChar(0x2013) || c == QChar(0x2014)) {
            out += QLatin1Char('-');
        } else if (c == QChar(0x00D7)) {
            out += QLatin1Char('x');
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A character outside the basic plane takes two QChars. They are tested as one code
            // point and the second is skipped, so a missing emoji becomes one "?" and not two. A
            // surrogate without its partner goes on to the single-character test.
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
            out += metrics.inFontUcs4(code) ? QString::fromUcs4(&code, 1) : QStringLiteral("?");
        } else if (c.isSpace() || metrics.inFont(c)) {
            // Whitespace passes even without a glyph, so line breaks and tabs in a name are kept.
            out += c;
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}

pdf::Document buildReportDocument(const ReportData& d) {
    Section section;
    // The left and right margins are the 72 pt that reportFacts subtracts from the page width.
    section.margins = QMarginsF(36, 36, 36, 36);
    section.header = reportText(QStringLiteral("Tarvolin report - ") + d.profileName,
                                reportStyle(9, false, kReportPageGrey, Qt::AlignRight), Spacing{0, 12, 0});
    // The first page already opens with the title block, which carries the profile name.
    section.headerFromSecondPage = true;
    // A function, because the page count is known only once the body has been laid out. Its text
    // is plain ASCII, so it needs no replacement.
    section.footer = [](int page, int count) {
        return text(QStringLiteral("Page %1 of %2").arg(page).arg(count),
                    reportStyle(9, false, kReportPageGrey, Qt::AlignRight), Spacing{12, 0, 0});
    };
    section.body << reportTitle(d) << space(18) << reportTraining(d) << space(18) << reportNutrition(d);
    // The gap is appended together with the section, so leaving fasting out does not leave a
    // double space.
    if (!d.fasting.isEmpty()) section.body << space(18) << reportFasting(d.fasting);
    section.body << space(18) << reportBody(d) << space(24)
                 << std::make_shared<ReportFramedBlock>(
                        reportNote(QStringLiteral("Every figure in this report is calculated from records you entered in "
                                                  "Tarvolin. Nothing here is estimated, filled in for days you did not "
                                                  "log, or supplied by any third party. It is a summary of your own "
                                                  "data and is not medical advice.")),
                        8);
    Document doc;
    doc.title = QStringLiteral("Tarvolin report");
    doc.creator = QStringLiteral("Tarvolin");
    doc.sections.append(section);
    return doc;
}

// The record is taken by value and moved into the task, which therefore owns its data and does not
// depend on the caller's copy while it runs.
QFuture<QByteArray> buildReportPdf(ReportData data) {
    return onPool([data = std::move(data)] { return buildReportDocument(data).toPdf(); });
}

}  // namespace tvl
