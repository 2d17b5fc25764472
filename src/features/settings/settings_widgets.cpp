/*
 * Small factories that give the settings cards' labels, entries, buttons and radio choices a
 * common look, and checkOnly, which brings a radio group in line with a stored value. Most
 * factories leave placing the widget to the caller; addRadioEntry fills the given layout itself.
 */
#include "features/settings/settings_widgets.h"

#include "platform/ui/card.h"
#include "platform/ui/icons.h"
#include "platform/ui/section_label.h"
#include "platform/ui/theme_host.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

StyledLabel* helpText(const QString& text, QWidget* parent, StyledLabel::Role color) {
    return new StyledLabel(text, &TvlTextTheme::labelSmall, color, parent);
}

QLineEdit* secretEntry(QWidget* parent, const char* name, const QString& accessible) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setEchoMode(QLineEdit::Password);  // the program's style masks with the bullet U+2022
    entry->setAccessibleName(accessible);
    return entry;
}

SectionLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new SectionLabel(text, parent);
    label->setTone(SectionLabel::Tone::subtle);
    return label;
}

TvlButton* outlinedButton(const QString& text, QStringView glyph, QWidget* parent) {
    auto* button = new TvlButton(text, TvlButton::Variant::outlined, parent);
    button->setGlyph(icon(glyph));
    return button;
}

TvlCard* makeCard(const char* name, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setObjectName(QString::fromLatin1(name));
    card->contentLayout()->setSpacing(0);
    return card;
}

QRadioButton* addRadioEntry(QVBoxLayout* layout, QButtonGroup* group, int id, const QString& objectName,
                            const QString& title, const QString& subtitle) {
    auto* radio = new QRadioButton(title);
    radio->setObjectName(objectName);
    radio->setAccessibleDescription(subtitle);
    // The id is what checkOnly looks up later. It should not be -1, for which QButtonGroup picks
    // an id of its own.
    group->addButton(radio, id);
    auto* description = helpText(subtitle, nullptr, &TvlPalette::textMuted);
    description->setContentsMargins(28, 0, 0, 0);
    layout->addWidget(radio);
    layout->addWidget(description);
    layout->addSpacing(8);
    return radio;
}

void checkOnly(QButtonGroup* group, int id) {
    // Only the group's signals are held back, so its listeners don't take a stored value for a
    // user's choice; the buttons still send their own.
    const QSignalBlocker block(group);
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // that one step. With ids 0 to 2, asking for 5 leaves none checked.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

}  // namespace tvl
