#pragma once

// The printed workout plan: one or more plans as a PDF in one of four layouts. Building is a pure function of its
// input; nothing is read from the database here.

#include "data/repositories/training/plan_repository.h"
#include "domain/units/measurement_display.h"
#include "features/common/pdf/page_flow.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

enum class PlanPrintLayout { reference, singleSession, multiSession, notes };

// In the order the print sheet offers them.
QList<PlanPrintLayout> allPlanPrintLayouts();
QString planPrintLayoutLabel(PlanPrintLayout layout);
QString planPrintLayoutDescription(PlanPrintLayout layout);

struct PlanPrintData {
    QList<PlanDetail> plans;  // in print order
    PlanPrintLayout layout = PlanPrintLayout::singleSession;
    UnitSystem units = UnitSystem::metric;
    QDateTime printedAt;  // local
    std::optional<QString> profileName;
};

// "2 warm-ups  |  3 x 8-12 at 60 kg  |  90s rest"; empty without working sets.
QString planPrescriptionText(const PlannedExercise& exercise, const MeasurementDisplay& load);
// "Superset (2 exercises, performed back to back)" for a group of two or more; empty for a single exercise.
QString planGroupLabel(const QList<PlannedExercise>& group);
// "5 Mar 2026".
QString planPrintDate(const QDate& date);

// The document, ready to be written or painted on a printer.
pdf::Document buildPlanDocument(const PlanPrintData& data);
// The document's PDF bytes, made on a worker thread.
QFuture<QByteArray> buildPlanPdf(PlanPrintData data);

}  // namespace tvl
