#pragma once

// The sheet in which the coach decides what "Not seen recently" means on the dashboard: after how many days a
// client is listed, whether a booked session keeps them off the list, and whether clients never seen count. It
// follows the stored rules until the first change, then shows and saves the edited copy; nothing is stored before
// Save, and without a coach profile Save stores nothing.

#include "domain/coaching/attention_rules.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>

#include <optional>

class QLabel;
class QSlider;

namespace tvl {

class SwitchRow;
class TvlButton;

BottomSheet* showAttentionRulesSheet(QWidget* context, ProviderScope& scope);

class AttentionRulesSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit AttentionRulesSheet(ProviderScope& scope, QWidget* parent = nullptr);

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    // The rules on display: the edited copy once something changed, else the stored ones.
    AttentionRules shownRules();

protected:
    void rebuild() override;

private:
    void edit(const AttentionRules& rules);
    void display(const AttentionRules& rules);
    void save();
    void closeSheet();

    std::optional<AttentionRules> edited_;
    QPointer<BottomSheet> sheet_;
    QLabel* daysLine_ = nullptr;
    QSlider* days_ = nullptr;
    SwitchRow* nothingBooked_ = nullptr;
    SwitchRow* neverSeen_ = nullptr;
    QLabel* preview_ = nullptr;
    QWidget* buttons_ = nullptr;
    TvlButton* defaults_ = nullptr;
    TvlButton* cancel_ = nullptr;
    TvlButton* save_ = nullptr;
};

}  // namespace tvl
