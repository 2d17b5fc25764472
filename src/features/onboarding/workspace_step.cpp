/*
 * Offers one card per workspace mode and treats the draft as the owner of the choice. A click
 * checks its card at once and passes the mode to the controller; refresh then sets every card from
 * the draft. The pairs in cards_ tie each card to its mode for that second step.
 */
#include "features/onboarding/workspace_step.h"

#include "features/onboarding/choice_card.h"
#include "tvl_enums.g.h"

#include <QVBoxLayout>

#include <tuple>

namespace tvl {

WorkspaceStep::WorkspaceStep(OnboardingController& controller, QWidget* parent)
    : FramedStep(QStringLiteral("How will you use Tarvolin?"),
                 QStringLiteral("This only decides where you start. You can change it at any time in Settings, "
                                "and coaches keep their own training log either way."),
                 parent) {
    const std::tuple<const char*, const char*, const char*, WorkspaceMode> cards[] = {
        {"person", "For myself", "Plan and log your own training, nutrition, measurements and progress.",
         WorkspaceMode::individual},
        {"badge", "As a coach",
         "Manage clients, programmes, check-ins, sessions and invoicing \u2014 plus your own training.",
         WorkspaceMode::coach},
        {"swap_horiz", "Both, and let me switch", "Show both workspaces with a switcher in the sidebar.",
         WorkspaceMode::both},
    };
    bool first = true;
    for (const auto& [glyph, title, text, mode] : cards) {
        // The gap goes before each card but the first, so there is none above the first or below
        // the last.
        if (!first) column_->addSpacing(12);
        first = false;
        auto* card = new ChoiceCard(QString::fromLatin1(glyph), QString::fromUtf8(title), QString::fromUtf8(text),
                                    this);
        card->setObjectName(QStringLiteral("workspace_") + enumName(mode));
        // The mode is copied because the binding refers to the local table, which is gone when a
        // click arrives. The controller is held by reference and must outlive these connections.
        connect(card, &QAbstractButton::clicked, this, [&controller, mode = mode, card] {
            card->setChecked(true);  // a tap selects; the draft decides on the next refresh
            controller.setWorkspaceMode(mode);
        });
        column_->addWidget(card);
        cards_.append({card, mode});
    }
}

void WorkspaceStep::refresh(const OnboardingDraft& draft) {
    for (const auto& [card, mode] : cards_) {
        // A changed check state would emit toggled; blocking keeps a refresh from looking like a
        // user's choice to listeners.
        card->blockSignals(true);
        card->setChecked(mode == draft.workspaceMode);
        card->blockSignals(false);
        card->update();
    }
}

}  // namespace tvl
