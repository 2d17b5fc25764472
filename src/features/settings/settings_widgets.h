#pragma once

// Pieces the settings cards share: small help texts, named labels, secret entries, sub-headings, outlined buttons
// with a glyph, radio entries, and the writes a card starts.

#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <utility>

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace tvl {

class SectionLabel;
class TvlCard;

// A small wrapped help text under a control.
StyledLabel* helpText(const QString& text, QWidget* parent, StyledLabel::Role color = &TvlPalette::textSubtle);

// A masked entry for a PIN or passphrase, showing bullets.
QLineEdit* secretEntry(QWidget* parent, const char* name, const QString& accessible);

// A sub-heading inside a card ("COLOUR SCHEME").
SectionLabel* heading(const QString& text, QWidget* parent);

// A button in the outlined variant with a glyph before its text.
TvlButton* outlinedButton(const QString& text, QStringView glyph, QWidget* parent);

// A card with 12 px padding and no spacing between its children.
TvlCard* makeCard(const char* name, QWidget* parent);

// A radio entry: the label as the button, the description under it, lined up with the label's text.
QRadioButton* addRadioEntry(QVBoxLayout* layout, QButtonGroup* group, int id, const QString& objectName,
                            const QString& title, const QString& subtitle);

// Checks the button `id` of `group` without signals, or clears the group when there is no such button.
void checkOnly(QButtonGroup* group, int id);

// Runs a write that `card` started (see runAction): the card's controls wait for it and a failure shows in the
// window's snack bar. The controls follow the settings stream, so after a failure they keep showing the stored
// value. `controls` narrows what waits, for a control that must stay live while it writes (a slider being dragged).
template <class Start>
void writeFromCard(QWidget* card, Start&& start) {
    runAction(OverlayHost::of(card), {card}, std::forward<Start>(start));
}
template <class Start>
void writeFromCard(QWidget* card, const ActionControls& controls, Start&& start) {
    runAction(OverlayHost::of(card), controls, std::forward<Start>(start));
}

}  // namespace tvl
