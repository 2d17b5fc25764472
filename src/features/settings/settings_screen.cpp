#include "features/settings/settings_screen.h"

#include "domain/units/units.h"
#include "features/settings/about_card.h"
#include "features/settings/accessibility_card.h"
#include "features/settings/app_lock_card.h"
#include "features/settings/appearance_card.h"
#include "features/settings/backup_card.h"
#include "features/settings/coach_card.h"
#include "features/settings/data_export_card.h"
#include "features/settings/food_library_card.h"
#include "features/settings/mode_card.h"
#include "features/settings/profile_package_card.h"
#include "features/settings/profile_card.h"
#include "features/settings/reminders_card.h"
#include "features/settings/settings_widgets.h"
#include "features/settings/storage_card.h"
#include "features/settings/units_card.h"
#include "platform/ui/scroll_anchor.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/sliced_build.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/settings/settings_providers.h"
#include "profile_tables.g.h"
#include "system_tables.g.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

// ---------------------------------------------------------------------------------------------------------------

struct SettingsScreen::Cards {
    ProfileCard* profile = nullptr;
    UnitsCard* units = nullptr;
    AppearanceCard* appearance = nullptr;
    ModeCard* mode = nullptr;
    CoachCard* coach = nullptr;
    AccessibilityCard* accessibility = nullptr;
    std::optional<UserProfile> shownProfile;
    SlicedBuild* build = nullptr;
};

SettingsScreen::SettingsScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    loading_ = new LinearProgress(this);
    loading_->setObjectName(QStringLiteral("settingsLoading"));
    loading_->setFixedWidth(160);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("settingsError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setContentsMargins(24, 24, 24, 24);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepScrollPlace(*scroll_);
    layout->addWidget(loading_, 1, Qt::AlignCenter);
    layout->addWidget(error_, 1);
    layout->addWidget(scroll_, 1);
    error_->hide();
    scroll_->hide();

    followTextStyle(*error_, &TvlTextTheme::bodyMedium, &TvlPalette::text);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    rebuild();
}

SettingsScreen::~SettingsScreen() = default;

bool SettingsScreen::isBuilt() const { return cards_ && cards_->build->isFinished(); }

void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void SettingsScreen::buildList() {
    cards_ = std::make_unique<Cards>();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsList"));
    page->setProperty("tvlRole", QStringLiteral("page"));
    page->setAutoFillBackground(false);
    // The page grows downwards as its cards are made: only what each card adds is painted, not the cards above it
    // again at every turn.
    page->setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 56);
    column->setSpacing(0);

    const std::shared_ptr<SettingsRepository> repo = read(settingsRepositoryProvider);

    // The sections' frames and labels, and the slots for cards owned elsewhere, are all made at once: they are
    // cheap, and whoever places a card into a slot finds it as soon as the list exists. The cards, where the cost
    // lies (word-wrapped texts to measure), are made top first, a few per turn of the event loop.
    auto* build = new SlicedBuild(this);
    cards_->build = build;

    // A section: its label (20 above, 8 below) and its cards, 8 apart. Sections owned elsewhere come as hidden
    // slots that hold only their label until their card is added.
    auto section = [&](const QString& label, QWidget* holder = nullptr) {
        QWidget* box = holder ? holder : new QWidget(page);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        auto* title = new SectionLabel(label.toUpper(), box);
        title->setTone(SectionLabel::Tone::subtle);
        // The space above is a layout item, not the label's margin, so the label's own geometry stays its text's.
        l->addSpacing(20);
        l->addWidget(title);
        column->addWidget(box);
        return l;
    };
    auto slot = [&](const QString& label, const char* name) {
        auto* box = new QWidget(page);
        box->setObjectName(QString::fromLatin1(name));
        section(label, box);
        box->hide();
    };
    // A section whose card is made in its turn; `make` returns the card. Until then the section is hidden, so a
    // first paint shows the top of the page and no column of bare labels below it.
    auto later = [&, page](const QString& label, std::function<QWidget*()> make) {
        QVBoxLayout* l = section(label);
        l->parentWidget()->hide();
        build->add([this, l, page, make = std::move(make)] {
            QWidget* card = make();
            l->addWidget(card);
            revealInScrolledPage(*page, *l->parentWidget());
            showValues(card);
        });
    };

    later(QStringLiteral("Profile"), [this, page] {
        return cards_->profile = new ProfileCard(page, [this] { Q_EMIT editProfileRequested(); });
    });
    later(QStringLiteral("Units"), [this, page] {
        return cards_->units = new UnitsCard(page, [this](UnitSystemValue system) {
            const std::optional<UserProfile>& profile = cards_->shownProfile;
            if (!profile) return;
            UserProfilesCompanion change;
            change.unitSystem = system;
            cards_->units->display(profile);  // shows the stored value until the stream brings the new one
            writeFromCard(cards_->units, [this, uuid = profile->uuid, change] {
                return read(profileRepositoryProvider)->updateProfile(uuid, change);
            });
        });
    });
    later(QStringLiteral("Appearance"), [this, page, repo] { return cards_->appearance = new AppearanceCard(page, repo); });
    later(QStringLiteral("How much to show"), [this, page, repo] { return cards_->mode = new ModeCard(page, repo); });
    later(QStringLiteral("Coaching"), [this, page, repo] { return cards_->coach = new CoachCard(page, repo); });
    later(QStringLiteral("Accessibility"),
          [this, page, repo] { return cards_->accessibility = new AccessibilityCard(page, repo); });
    later(QStringLiteral("Reminders"), [page] { return new RemindersCard(page); });

    QVBoxLayout* privacy = section(QStringLiteral("Privacy"));
    privacy->parentWidget()->hide();
    auto* lockSlot = new QWidget(page);
    lockSlot->setObjectName(QStringLiteral("appLockCardSlot"));
    auto* lockLayout = new QVBoxLayout(lockSlot);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    lockLayout->setSpacing(0);
    privacy->addWidget(lockSlot);
    // The lock card and the text under it are laid out in turns of their own.
    build->add([this, page, lockSlot, lockLayout, privacy] {
        lockLayout->addWidget(new AppLockCard(scope(), lockSlot));
        revealInScrolledPage(*page, *privacy->parentWidget());
    });
    build->add([page, privacy] {
        TvlCard* privacyCard = makeCard("privacyCard", page);
        privacyCard->contentLayout()->addWidget(new StyledLabel(
            QStringLiteral("Tarvolin has no account, no analytics and no crash reporting, and it makes no network "
                           "request at all. There is no setting for that because there is nothing to turn off: on "
                           "Android the app does not even ask for permission to use the network."),
            &TvlTextTheme::bodySmall, &TvlPalette::text, privacyCard));
        privacy->addWidget(privacyCard);
    });

    slot(QStringLiteral("Food libraries"), "foodPacksCardSlot");
    build->add([this, page] { placeFoodPacksCard(*page, scope()); });
    // Made in their turns like the rest: made at once, these cards far down the page would be measured and shown
    // in the first turn, above the sections not made yet.
    slot(QStringLiteral("Backup"), "backupCardSlot");
    build->add([this, page] { placeBackupCard(*page, scope()); });
    slot(QStringLiteral("Export your data"), "dataExportCardSlot");
    build->add([this, page] { placeDataExportCard(*page, scope()); });
    slot(QStringLiteral("Move to another device"), "profilePackageCardSlot");
    build->add([this, page] { placeProfilePackageCard(*page, scope()); });

    later(QStringLiteral("Storage"), [this, page] { return new StorageCard(page, read(attachmentStoreProvider)); });
    later(QStringLiteral("About"), [this, page] { return new AboutCard(page, read(platformServicesProvider)); });
    column->addStretch(1);

    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
    build->start();
}

void SettingsScreen::rebuild() {
    const AsyncValue<AppSetting>& settings = watch(settingsProvider);
    watch(primaryProfileProvider);
    watch(profileHealthEntriesProvider);

    loading_->setVisible(settings.isLoading());
    error_->setVisible(settings.hasError());
    scroll_->setVisible(settings.hasData());
    if (settings.hasError())
        error_->setText(QStringLiteral("Settings could not be loaded: ") + settings.errorText());
    if (!settings.hasData()) return;

    if (!cards_) buildList();
    showValues();
}

void SettingsScreen::showValues(const QWidget* only) {
    const AsyncValue<AppSetting>& settings = read(settingsProvider);
    if (!cards_ || !settings.hasData()) return;
    const AsyncValue<std::optional<UserProfile>>& profile = read(primaryProfileProvider);
    const AsyncValue<QList<HealthEntry>>& entries = read(profileHealthEntriesProvider);
    // Cards not made yet are left out; each shows the stored values as soon as it is made, and only it is given
    // them then: the cards made before show them already.
    const auto shows = [only](const QWidget* card) { return card && (!only || only == card); };
    const AppSetting& row = settings.value();
    if (shows(cards_->appearance)) cards_->appearance->display(row);
    if (shows(cards_->mode)) cards_->mode->display(row);
    if (shows(cards_->coach)) cards_->coach->display(row);
    if (shows(cards_->accessibility)) cards_->accessibility->display(row);

    cards_->shownProfile = profile.hasData() ? profile.value() : std::nullopt;
    int active = 0;
    if (entries.hasData())
        for (const HealthEntry& e : entries.value()) active += e.active ? 1 : 0;
    if (shows(cards_->profile)) cards_->profile->display(cards_->shownProfile, active, read(clockProvider)->today());
    if (shows(cards_->units)) cards_->units->display(cards_->shownProfile);
}

}  // namespace tvl
