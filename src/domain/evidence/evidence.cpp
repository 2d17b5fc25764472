/*
 * Turns an evidence strength into its key, badge label and description through one constant table,
 * and writes a citation as a single line.
 */
#include "domain/evidence/evidence.h"

namespace tvl {

namespace {

struct StrengthText {
    const char* key;
    const char* label;
    const char* description;
};

// The first four come from the knowledge library's own grading; the program never assigns them to a figure.
const StrengthText kStrengths[] = {
    {"established", "Established",
     "Supported by consistent results from many well-designed studies."},
    {"moderate", "Moderate",
     "Supported by several studies, with some limits in their size, design or agreement."},
    {"preliminary", "Preliminary",
     "Based on early or small studies; later research may change the picture."},
    {"expertRecommendation", "Expert recommendation",
     "Reflects the guidance of professional bodies or experts rather than direct study results."},
    {"appEstimate", "Estimated",
     "Calculated by Tarvolin from a population-level formula. Individual results vary \u2014 sometimes "
     "substantially. This is an estimate, not a measurement."},
    {"userEntered", "Your entry", "Entered by you. Tarvolin displays it as recorded."},
};

// Picks the row by enum position, so the table needs one row per value in enum order: appEstimate
// is 4 and reads the fifth row.
const StrengthText& strengthText(EvidenceStrength strength) { return kStrengths[static_cast<int>(strength)]; }

}  // namespace

QString evidenceStrengthKey(EvidenceStrength strength) { return QString::fromUtf8(strengthText(strength).key); }

QString evidenceStrengthLabel(EvidenceStrength strength) { return QString::fromUtf8(strengthText(strength).label); }

// The appEstimate text holds a dash outside ASCII, so UTF-8 decoding matters here.
QString evidenceStrengthDescription(EvidenceStrength strength) {
    return QString::fromUtf8(strengthText(strength).description);
}

QString SourceRef::full() const {
    QString s = authors + QStringLiteral(" (") + QString::number(year) + QStringLiteral("). ") + title +
                QLatin1Char('.') + QLatin1Char(' ') + publication + QLatin1Char('.');
    // Each identifier brings its own leading space, so an absent one leaves no gap: with only a
    // PMID of 12 the line ends "Publication. PMID:12".
    if (doi) s += QStringLiteral(" doi:") + *doi;
    if (pmid) s += QStringLiteral(" PMID:") + *pmid;
    return s;
}

}  // namespace tvl
