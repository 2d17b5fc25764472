#pragma once

// What every printed record (a workout plan, a diet plan, an invoice, a report) has in common, whatever its layout:
// one section per record, each page headed by the record's name, a line of facts and the date it was printed, and
// the document titled after the one record in it or, with several, after their kind.

#include "features/common/pdf/page_flow.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tvl::pdf {

// The record's name in 16-point bold over its facts in grey 9 point, joined by "  |  "; the printed date at the
// right, level with the facts; a black rule across under them, and room before the body.
BlockPtr recordHeading(const QString& name, const QStringList& facts, const QString& printedOn);

// One section per record, titled after the record when there is one, else `kindTitle` ("Training plans").
Document recordsDocument(const QList<Section>& sections, const QString& singleTitle, const QString& kindTitle);

}  // namespace tvl::pdf
