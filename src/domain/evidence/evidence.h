#pragma once

// Figures that carry their basis: how well supported they are, the literature behind them, a caveat and the name of
// the equation or method, so a screen can show the figure with its badge, caveat and full citations.

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// How well a figure is supported. Same values in the same order as the stored EvidenceStrengthValue of the
// knowledge tables, so the two convert by position. The program itself produces only appEstimate and userEntered.
enum class EvidenceStrength { established, moderate, preliminary, expertRecommendation, appEstimate, userEntered };

// The value's name as written in code and storage ("expertRecommendation").
QString evidenceStrengthKey(EvidenceStrength strength);
// The short badge text ("Estimated").
QString evidenceStrengthLabel(EvidenceStrength strength);
// One or two sentences on what the badge means.
QString evidenceStrengthDescription(EvidenceStrength strength);

// One literature citation. Every built-in citation is a constant beside the calculation that uses it.
struct SourceRef {
    QString key;          // lower case with underscores, ending in the year: "mifflin_st_jeor_1990"
    QString title;
    QString authors;      // as printed: family names and initials, or an organisation
    int year = 0;
    QString publication;  // journal with volume, issue and pages; or publisher and place; or report series
    std::optional<QString> doi;   // without the "doi:" or resolver prefix
    std::optional<QString> pmid;
    std::optional<QString> url;   // where the work has no DOI
    QString note;         // what it is the source of, or why it has no identifier

    // The citation as one line: "Authors (year). Title. Publication. doi:… PMID:…". The full stops are written
    // whatever the title or publication ends with. `url` and `note` are not part of it.
    QString full() const;

    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

// A computed or entered figure with its basis. `value` is in canonical units.
template <class T>
struct Estimated {
    T value{};
    EvidenceStrength strength = EvidenceStrength::appEstimate;  // userEntered for what the user measured
    QList<SourceRef> sources;  // empty for user-entered figures
    QString note;              // the caveat shown under the figure
    QString label;             // the equation or method: "Navy circumference method"

    friend bool operator==(const Estimated&, const Estimated&) = default;
};

}  // namespace tvl
