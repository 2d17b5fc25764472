#pragma once

// The filter sheet of the exercise library. Every chip and switch changes the app-wide query at once; there is no
// apply button, and the list behind the sheet follows each change.

#include "data/repositories/training/exercise_repository.h"
#include "platform/reactive/async_value.h"
#include "platform/ui/consumer_widget.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tvl {

class FlowLayout;
class IconButton;
class LinearProgress;
class SwitchRow;
class TvlButton;
class TvlChip;

// One facet list (muscle groups, equipment types or movement patterns) as chips with their counts. A long list
// (24 facets or more) gets a field that narrows the chips by name; chosen chips stay whatever the field says.
class FacetSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameFieldFrom = 24;

    FacetSection(const QString& title, const QString& subtitle, std::function<void(const QString&)> onToggle,
                 QWidget* parent = nullptr);

    // Brings the section up to date; chips are made again only when the facets themselves changed.
    void setFacets(const AsyncValue<QList<ExerciseFacet>>& facets, const QStringList& selected);
    // The text of the name field.
    void setFilterText(const QString& text);

    // The facet keys of the chips shown now, in order.
    QStringList shownKeys() const;
    TvlChip* chip(const QString& key) const { return chips_.value(key); }
    QLineEdit* nameField() const { return field_; }
    QLabel* note() const { return note_; }

private:
    void applyFilter();

    QString title_;
    std::function<void(const QString&)> onToggle_;
    LinearProgress* progress_;
    QLabel* note_;  // the load failure or the nothing-matches line
    QWidget* fieldRow_;
    QLineEdit* field_;
    IconButton* clearField_;
    QWidget* chipBox_;
    FlowLayout* flow_;
    std::optional<QList<ExerciseFacet>> facets_;
    QHash<QString, TvlChip*> chips_;
    QStringList selected_;
    QString filter_;
};

class ExerciseFilterSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit ExerciseFilterSheet(ProviderScope& scope, QWidget* parent = nullptr);

    QString title() const;
    FacetSection* muscles() const { return muscles_; }
    FacetSection* equipment() const { return equipment_; }
    FacetSection* patterns() const { return patterns_; }

protected:
    void rebuild() override;

private:
    // A titled block of chips for one fixed option list; returns its chip per option in the list's order.
    template <class V>
    QList<TvlChip*> optionSection(QLayout* column, const QString& title, const QString& subtitle,
                                  const QList<V>& options, const QString& name);

    QLabel* title_ = nullptr;
    TvlButton* clearAll_ = nullptr;
    QList<TvlChip*> forceChips_, impactChips_, kindChips_, difficultyChips_;
    FacetSection* muscles_ = nullptr;
    FacetSection* equipment_ = nullptr;
    FacetSection* patterns_ = nullptr;
    SwitchRow* favourites_ = nullptr;
    SwitchRow* baseOnly_ = nullptr;
};

}  // namespace tvl
