#pragma once

// The ready-made week shapes a new plan can be laid out from. A template names seven days; a training day lists
// movement slots, each a movement pattern with a packaged exercise that fills it; rest days have no slots.
// Constant data.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// One movement slot of a training day. exerciseKey is matched against the `source_id` of the live exercises the
// packaged exercise library installs; pattern names a movement pattern.
struct WorkoutTemplateSlot {
    QString exerciseKey;
    QString pattern;

    friend bool operator==(const WorkoutTemplateSlot&, const WorkoutTemplateSlot&) = default;
};

struct WorkoutTemplateDay {
    QString name;
    bool isRest = false;
    QStringList patterns;      // one movement-pattern key per slot
    QStringList exerciseKeys;  // one packaged exercise key per slot, in the same order

    // The i-th exercise key paired with the i-th pattern, for every position both lists have.
    QList<WorkoutTemplateSlot> slots() const;

    friend bool operator==(const WorkoutTemplateDay&, const WorkoutTemplateDay&) = default;
};

struct WorkoutPlanTemplate {
    QString key;  // stable identifier, stored nowhere: "full_body_3"
    QString name;
    QString description;
    QList<WorkoutTemplateDay> days;  // seven, in the order they become plan days

    // The number of days that are not rest days.
    int trainingDays() const;

    friend bool operator==(const WorkoutPlanTemplate&, const WorkoutPlanTemplate&) = default;
};

// The six templates, in the order the new-plan sheet lists them ("full_body_2" first).
const QList<WorkoutPlanTemplate>& workoutPlanTemplates();

// A movement-pattern key in words: "horizontal push", "anti-lateral flexion".
QString movementPatternLabel(const QString& key);
// The notes a template day gets, naming its movement slots; none for a day without patterns.
std::optional<QString> templateDayNotes(const WorkoutTemplateDay& day);

}  // namespace tvl
