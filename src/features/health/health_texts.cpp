/*
 * Turns lab panels and results into the lines the screens show, and reads a typed number back into
 * a double. The two meta lines gather the parts that are present and join them with a middle dot,
 * while the result texts add a unit where there is one. parseLabNumber goes the other way and
 * serves the entry sheets, where no value means the text was not a number.
 */
#include "features/health/health_texts.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "domain/time/date_range.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace tvl {

namespace {

const QString kJoin = QStringLiteral(" \u00b7 ");

QString plural(qsizetype n, const QString& word) {
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

// Trimming only decides whether the part is blank; the text itself is added as stored.
void addPresent(QStringList& parts, const std::optional<QString>& text) {
    if (text && !text->trimmed().isEmpty()) parts.append(*text);
}

}  // namespace

QString labDate(const QDate& date) {
    return dateWithYear(date);
}

QString labPanelSummary(const std::optional<LabPanelDetail>& detail) {
    if (!detail) return QStringLiteral("Loading\u2026");
    const qsizetype n = detail->results.size();
    // Tested before the range count, so an empty panel does not claim that none of its results are
    // outside the range.
    if (n == 0) return QStringLiteral("No results entered yet");
    const qsizetype k = detail->outsideRange().size();
    const QString counted = plural(n, QStringLiteral("result")) + QStringLiteral(", ");
    if (k == 0) return counted + QStringLiteral("none outside the range your laboratory printed");
    return counted + QString::number(k) + QStringLiteral(" outside the range your laboratory printed");
}

QString labCardMetaLine(const LabPanel& panel) {
    QStringList parts{labDate(QDateTime::fromMSecsSinceEpoch(panel.collectedAt).date())};
    addPresent(parts, panel.laboratory);
    // Three states: an absent value adds nothing, while a stored false is spelled out as "not
    // fasting".
    if (panel.fasting) parts.append(*panel.fasting ? QStringLiteral("fasting") : QStringLiteral("not fasting"));
    return parts.join(kJoin);
}

QString labScreenMetaLine(const LabPanel& panel) {
    QStringList parts{labDate(QDateTime::fromMSecsSinceEpoch(panel.collectedAt).date())};
    addPresent(parts, panel.laboratory);
    addPresent(parts, panel.provider);
    return parts.join(kJoin);
}

QString labNumberText(double value) {
    // The finite test sends infinities and NaN to formatTrimmed, not down the exponent branch.
    if (std::isfinite(value) && std::abs(value) >= 1e21) return ecmaScriptNumber(value);
    return formatTrimmed(value, 3);
}

// A number wins over a printed text when both are set, and the unit is added to the number alone:
// 5.2 with "mmol/L" gives "5.2 mmol/L", but the text "negative" stays as it is.
QString labValueText(const LabResult& result) {
    if (result.value) {
        QString text = labNumberText(*result.value);
        if (result.unit && !result.unit->isEmpty()) text += QLatin1Char(' ') + *result.unit;
        return text;
    }
    if (result.textValue) return *result.textValue;
    return QStringLiteral("\u2014");
}

QString labReferenceText(const LabResult& result) {
    const std::optional<QString> range = LabRepository::rangeLabel(result);
    if (!range) return QStringLiteral("no range printed on the report");
    QString text = QStringLiteral("reference ") + *range;
    if (result.unit && !result.unit->isEmpty()) text += QLatin1Char(' ') + *result.unit;
    return text;
}

// The patterns cover the whole string and allow no spaces, so callers trim first if they need to.
// "5." and ".5" are read, a lone "." is not.
std::optional<double> parseLabNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
    static const QRegularExpression word(QStringLiteral(R"(^([+-]?)(Infinity|NaN)$)"));
    if (number.match(text).hasMatch()) {
        // Out of range reads as an infinity, too small as zero, as the digits say.
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok) return value;
        const QString digits = text.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
        const bool negative = text.startsWith(QLatin1Char('-'));
        const bool big = !text.contains(QStringLiteral("e-"), Qt::CaseInsensitive) &&
                         digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
        const double magnitude = big ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    const QRegularExpressionMatch m = word.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // A sign before NaN is accepted and dropped. Spelling and case must match, so "nan" and "inf"
    // give no value.
    if (m.captured(2) == QStringLiteral("NaN")) return std::numeric_limits<double>::quiet_NaN();
    return m.captured(1) == QStringLiteral("-") ? -std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::infinity();
}

}  // namespace tvl
