/*
 * Lets the user pick a theme mode and a colour scheme, and shows what is stored rather than what
 * was last clicked. A click puts the control back to the remembered stored value and sends the new
 * choice to the repository. display() closes the loop: given a settings row, it refreshes the
 * remembered values, the controls and the description. Until its first call no mode is known and
 * the description is empty.
 */
#include "features/settings/appearance_card.h"

#include "core/theme/theme_mode.h"
#include "core/theme/tvl_themes.h"
#include "features/settings/settings_widgets.h"
#include "features/settings/theme_swatch.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "system_tables.g.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The segments in the order they are shown.
constexpr ThemeMode kModes[] = {ThemeMode::light, ThemeMode::dark, ThemeMode::system};
// Bounds both the click handler and the loop in display(), so it has to change together with
// kModes and the segments added in the constructor.
constexpr int kModeCount = 3;

}  // namespace

AppearanceCard::AppearanceCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo)
    : TvlCard(parent), repo_(std::move(repo)) {
    setObjectName(QStringLiteral("appearanceCard"));
    QVBoxLayout* l = contentLayout();
    l->setSpacing(0);
    mode_ = new SegmentedButton(this);
    mode_->setObjectName(QStringLiteral("themeMode"));
    mode_->setAccessibleName(QStringLiteral("Theme mode"));
    // The segments must follow the order of kModes, as the selected index is looked up there:
    // index 1 is written as ThemeMode::dark.
    mode_->addSegment(QStringLiteral("Light"));
    mode_->addSegment(QStringLiteral("Dark"));
    mode_->addSegment(QStringLiteral("System"));
    QObject::connect(mode_, &SegmentedButton::changed, this, [this] {
        // Read before the selection is put back below; afterwards the control would give the old
        // index and the choice would be lost.
        const int i = mode_->selectedIndex();
        if (i < 0 || i >= kModeCount) return;
        // The segments show the stored mode only; the stream selects the new one once the write lands.
        {
            const QSignalBlocker block(mode_);
            mode_->setSelected(shownMode_);
        }
        // The write holds its own reference to the repository and a copy of the mode, so it needs
        // nothing from the card to run.
        writeFromCard(this, [repo = repo_, mode = kModes[i]] { return repo->setThemeMode(mode); });
    });
    l->addWidget(mode_, 0, Qt::AlignLeft);
    l->addSpacing(16);
    l->addWidget(heading(QStringLiteral("COLOUR SCHEME"), this));
    l->addSpacing(8);

    auto* swatches = new QWidget(this);
    swatches->setObjectName(QStringLiteral("swatches"));
    auto* flow = new FlowLayout(swatches, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        auto* swatch = new ThemeSwatch(spec, swatches);
        QObject::connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            // The swatch shows the stored choice only; the stream sets it once the write lands.
            swatch->setChecked(swatch->spec().id() == shownName_);
            writeFromCard(this, [repo = repo_, id = swatch->spec().id()] { return repo->setThemeName(id); });
        });
        swatches_.push_back(swatch);
        flow->addWidget(swatch);
    }
    l->addWidget(swatches);
    l->addSpacing(8);
    description_ = helpText({}, this, &TvlPalette::textMuted);
    description_->setObjectName(QStringLiteral("themeDescription"));
    l->addWidget(description_);
    l->addSpacing(4);
    l->addWidget(helpText(QStringLiteral("Success, warning and danger colours stay the same in every scheme, so a "
                                         "red figure always means the same thing."),
                          this));
}

void AppearanceCard::display(const AppSetting& row) {
    // Showing a stored mode must not look like a choice by the user, or each refresh could cause
    // another write.
    const QSignalBlocker block(mode_);
    const std::optional<ThemeMode> stored = parseThemeMode(row.themeMode);
    // A mode that cannot be parsed equals no entry of kModes, so the index stays at -1. A stored
    // dark mode gives 1.
    shownMode_ = -1;
    for (int i = 0; i < kModeCount; ++i)
        if (stored == kModes[i]) shownMode_ = i;
    mode_->setSelected(shownMode_);
    mode_->update();
    shownName_ = row.themeName;
    // No blocker is needed for the swatches: setChecked() on a Qt button does not emit clicked,
    // the signal that writes.
    for (ThemeSwatch* swatch : swatches_) swatch->setChecked(swatch->spec().id() == row.themeName);
    description_->setText(TvlThemes::byId(row.themeName).description());
}

}  // namespace tvl
