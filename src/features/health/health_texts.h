#pragma once

// The texts of the medical record and the lab screens, kept apart from the widgets so that each rule can be checked
// on its own: dates in the English forms these screens use, an entry's details line, a lab card's verdict, a lab
// value as the report printed it, and the reading of a typed lab number.

#include "data/repositories/health/health_repository.h"
#include "features/common/medical/medical_texts.h"
#include "data/repositories/health/lab_repository.h"
#include "data/repositories/health/health_repository.h"
#include "data/repositories/health/lab_repository.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tvl {

// "5 Mar 2024".
QString labDate(const QDate& date);


// A panel card's verdict: "Loading…" without the detail, else how many results there are and how many of them lie
// outside the range the laboratory printed.
QString labPanelSummary(const std::optional<LabPanelDetail>& detail);
// The card's line: the date, the laboratory and the fasting state. The panel screen's line: the date, the laboratory
// and who ordered the test.
QString labCardMetaLine(const LabPanel& panel);
QString labScreenMetaLine(const LabPanel& panel);

// A number with at most three decimals, halves away from zero, without trailing zeros ("5.2", "100", "0");
// magnitudes from 1e21 on keep their exponent form.
QString labNumberText(double value);
// The value column of a result: the number with its unit, else the printed text, else an em dash.
QString labValueText(const LabResult& result);
// The line under the analyte: "reference <range> <unit>", or that the report printed no range.
QString labReferenceText(const LabResult& result);

// Reads a lab number as typed: an optional sign, digits with at most one decimal point (digits may be missing on one
// side of it), an optional exponent; also Infinity and NaN with an optional sign. Anything else gives none.
std::optional<double> parseLabNumber(const QString& text);

}  // namespace tvl
