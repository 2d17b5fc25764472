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
#include "features/settings/profile_card.h"
#include "features/settings/reminders_card.h"
#include "features/settings/settings_widgets.h"
#include "features/settings/storage_card.h"
#include "features/settings/units_card.h"
#include "platform/ui/scroll_anchor.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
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
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 56);
    column->setSpacing(0);

    const std::shared_ptr<SettingsRepository> repo = read(settingsRepositoryProvider);

    // A section: its label (20 above, 8 below) and its cards, 8 apart. Sections owned elsewhere come as hidden
    // slots that hold only their label until their card is added.
    auto section = [&](const QString& label, QWidget* holder = nullptr) {
        QWidget* box = holder ? holder : new QWidget(page);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        auto* title = new SectionLabel(label.toUpper(), box);
        title->setTone(SectionLabel::Tone::subtle);
        // The space above is a layout item, not the label's margin: a slot shown later gets its label polished
        // again by the style sheet, which drops margins set on the label.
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

    cards_->profile = new ProfileCard(page, [this] { Q_EMIT editProfileRequested(); });
    section(QStringLiteral("Profile"))->addWidget(cards_->profile);

    cards_->units = new UnitsCard(page, [this](UnitSystemValue system) {
        const std::optional<UserProfile>& profile = cards_->shownProfile;
        if (!profile) return;
        UserProfilesCompanion change;
        change.unitSystem = system;
        cards_->units->display(profile);  // shows the stored value until the stream brings the new one
        writeFromCard(cards_->units, [this, uuid = profile->uuid, change] {
            return read(profileRepositoryProvider)->updateProfile(uuid, change);
        });
    });
    section(QStringLiteral("Units"))->addWidget(cards_->units);

    cards_->appearance = new AppearanceCard(page, repo);
    section(QStringLiteral("Appearance"))->addWidget(cards_->appearance);
    cards_->mode = new ModeCard(page, repo);
    section(QStringLiteral("How much to show"))->addWidget(cards_->mode);
    cards_->coach = new CoachCard(page, repo);
    section(QStringLiteral("Coaching"))->addWidget(cards_->coach);
    cards_->accessibility = new AccessibilityCard(page, repo);
    section(QStringLiteral("Accessibility"))->addWidget(cards_->accessibility);
    section(QStringLiteral("Reminders"))->addWidget(new RemindersCard(page));

    QVBoxLayout* privacy = section(QStringLiteral("Privacy"));
    auto* lockSlot = new QWidget(page);
    lockSlot->setObjectName(QStringLiteral("appLockCardSlot"));
    auto* lockLayout = new QVBoxLayout(lockSlot);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    lockLayout->setSpacing(0);
    lockLayout->addWidget(new AppLockCard(scope(), lockSlot));
    privacy->addWidget(lockSlot);
    TvlCard* privacyCard = makeCard("privacyCard", page);
    privacyCard->contentLayout()->addWidget(new StyledLabel(
        QStringLiteral("Tarvolin has no account, no analytics and no crash reporting, and it makes no network request "
                       "at all. There is no setting for that because there is nothing to turn off: on Android the app "
                       "does not even ask for permission to use the network."),
        &TvlTextTheme::bodySmall, &TvlPalette::text, privacyCard));
    privacy->addWidget(privacyCard);

    slot(QStringLiteral("Food libraries"), "foodPacksCardSlot");
    placeFoodPacksCard(*page, scope());
    slot(QStringLiteral("Backup"), "backupCardSlot");
    placeBackupCard(*page, scope());
    slot(QStringLiteral("Export your data"), "dataExportCardSlot");
    placeDataExportCard(*page, scope());
    slot(QStringLiteral("Move to another device"), "profilePackageCardSlot");

    section(QStringLiteral("Storage"))->addWidget(new StorageCard(page, read(attachmentStoreProvider)));
    section(QStringLiteral("About"))->addWidget(new AboutCard(page, read(platformServicesProvider)));
    column->addStretch(1);

    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
}

void SettingsScreen::rebuild() {
    const AsyncValue<AppSetting>& settings = watch(settingsProvider);
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    const AsyncValue<QList<HealthEntry>>& entries = watch(profileHealthEntriesProvider);

    loading_->setVisible(settings.isLoading());
    error_->setVisible(settings.hasError());
    scroll_->setVisible(settings.hasData());
    if (settings.hasError())
        error_->setText(QStringLiteral("Settings could not be loaded: ") + settings.errorText());
    if (!settings.hasData()) return;

    if (!cards_) buildList();
    const AppSetting& row = settings.value();
    cards_->appearance->display(row);
    cards_->mode->display(row);
    cards_->coach->display(row);
    cards_->accessibility->display(row);

    cards_->shownProfile = profile.hasData() ? profile.value() : std::nullopt;
    int active = 0;
    if (entries.hasData())
        for (const HealthEntry& e : entries.value()) active += e.active ? 1 : 0;
    cards_->profile->display(cards_->shownProfile, active, read(clockProvider)->today());
    cards_->units->display(cards_->shownProfile);
}

}  // namespace tvl
