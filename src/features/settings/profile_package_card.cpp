/*
 * Writes the user's profile and chosen categories to a package file, and opens such a file for
 * import. Export runs in steps: file dialog, buildPackage, then encoding and writing through
 * onPool, with the outcome shown in one of two labels. Import reads the file and hands the payload
 * to an ImportScreen pushed on the page stack, whose result comes back as a message. setWorking()
 * ties it together: it sets the buttons from working_, hasProfile_ and include_, so it is called
 * again whenever one of these changes.
 */
#include "features/settings/profile_package_card.h"

#include "features/common/import_screen.h"
#include "features/settings/settings_widgets.h"
#include "platform/futures.h"
#include "platform/services/platform_services.h"
#include "platform/text/error_text.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/futures.h"
#include "platform/ui/sliced_build.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/transfer/transfer_providers.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

// Shared by both dialogs, so the files offered for opening match the kind that is saved.
const QString kPackageFilter = QStringLiteral("Tarvolin profile (*.tvlprofile)");

// The few figures the closing message needs, taken on the worker so that the payload itself need
// not come back.
struct WrittenPackage {
    qsizetype records = 0;
    qsizetype categories = 0;
    bool health = false;
};

// A package file read and checked: the payload and the sections this build does not read.
QString packagesFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

}  // namespace

ProfilePackageCard::ProfilePackageCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("profilePackageCard"));
    // The chips' starting state: each category except the profile and those with health
    // information. The profile gets no chip below either, so include_ never holds it.
    for (ImportCategory c : kImportCategories)
        if (c != ImportCategory::profile && !categoryCarriesHealthInformation(c)) include_.insert(c);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TvlCard* card = makeCard("profilePackageCardFrame", this);
    outer->addWidget(card);
    QVBoxLayout* l = card->contentLayout();

    l->addWidget(new StyledLabel(QStringLiteral("One file carrying your own record, which another copy of Tarvolin can "
                                                "read back in. Use it to move to a new phone, or to give a coach what "
                                                "they need."),
                                 &TvlTextTheme::bodySmall, &TvlPalette::text, card));
    l->addSpacing(12);
    l->addWidget(heading(QStringLiteral("WHAT TO INCLUDE"), card));
    l->addSpacing(8);
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (ImportCategory c : kImportCategories) {
        if (c == ImportCategory::profile) continue;
        auto* chip = new TvlChip(categoryLabel(c), TvlChip::Kind::filter, chips);
        chip->setObjectName(QStringLiteral("packageInclude-") + categoryKey(c));
        if (categoryCarriesHealthInformation(c)) chip->setLeadingIcon(icon(u"health_and_safety"));
        // Set before the handler is connected: the handler calls setWorking(), which uses create_,
        // open_ and progress_, and none of them exists yet at this point.
        chip->setChecked(include_.contains(c));
        connect(chip, &QAbstractButton::toggled, this, [this, c](bool on) {
            if (on)
                include_.insert(c);
            else
                include_.remove(c);
            // The working state stays as it is; the call is for the Create button, which must go
            // off when the last chip is cleared and come back with the first one ticked.
            setWorking(working_);
        });
        flow->addWidget(chip);
    }
    l->addWidget(chips);
    l->addSpacing(8);
    l->addWidget(helpText(QStringLiteral("Your medical file starts switched off, because a package is usually made to "
                                         "give to somebody. Tick it only if they should have it."),
                          card, &TvlPalette::text));
    l->addSpacing(12);
    auto* buttons = new QWidget(card);
    auto* bl = new FlowLayout(buttons, 8, 8);
    bl->setContentsMargins(0, 0, 0, 0);
    create_ = outlinedButton(QStringLiteral("Create a package"), u"share", buttons);
    create_->setObjectName(QStringLiteral("createPackage"));
    open_ = outlinedButton(QStringLiteral("Open a package"), u"file_open", buttons);
    open_->setObjectName(QStringLiteral("openPackage"));
    bl->addWidget(create_);
    bl->addWidget(open_);
    l->addWidget(buttons);
    connect(create_, &QAbstractButton::clicked, this, [this] { exportPackage(); });
    connect(open_, &QAbstractButton::clicked, this, [this] { openImport(); });
    progress_ = new LinearProgress(card);
    progress_->setObjectName(QStringLiteral("packageProgress"));
    progress_->hide();
    l->addSpacing(8);
    l->addWidget(progress_);
    message_ = new StyledLabel({}, &TvlTextTheme::labelSmall, &TvlPalette::text, card, QStringLiteral("packageMessage"));
    error_ = new StyledLabel({}, &TvlTextTheme::labelSmall, &TvlPalette::danger, card, QStringLiteral("packageError"));
    for (StyledLabel* label : {message_, error_}) {
        // These labels show file paths and error texts, which can be long and hold characters that
        // look like markup. Plain text shows them as they are, and selection lets the user copy
        // them.
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->hide();
        l->addWidget(label);
    }
    l->addSpacing(8);
    l->addWidget(helpText(QStringLiteral("Opening a package merges it into what is already here, and shows you exactly "
                                         "what it would do before anything is written. It never replaces this device "
                                         "wholesale \u2014 that is what Restore is for."),
                          card, &TvlPalette::textMuted));
    setTabOrder(create_, open_);
    // Has to come after the buttons and the progress bar are made, since it ends in setWorking().
    rebuild();
}

void ProfilePackageCard::rebuild() {
    // Watched, not just read, so the buttons follow when a profile is loaded, created or removed.
    // Until the provider has data, hasProfile_ is false and both buttons are off.
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    hasProfile_ = profile.hasData() && profile.value().has_value();
    setWorking(working_);
}

// The one place that enables the buttons. With a profile, no work running and no chip ticked,
// Create is off but Open stays on, since opening does not depend on the chips.
void ProfilePackageCard::setWorking(bool working) {
    working_ = working;
    create_->setText(working ? QStringLiteral("Working\u2026") : QStringLiteral("Create a package"));
    create_->setEnabled(!working && hasProfile_ && !include_.isEmpty());
    open_->setEnabled(!working && hasProfile_);
    progress_->setVisible(working);
    // No value is given because the share of work done is not known here.
    if (working) progress_->setValue(std::nullopt);
}

void ProfilePackageCard::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
}

void ProfilePackageCard::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

void ProfilePackageCard::exportPackage() {
    const AsyncValue<std::optional<UserProfile>>& profile = read(primaryProfileProvider);
    // Checked again here, because the code below takes the profile out of its optional.
    if (working_ || !profile.hasData() || !profile.value()) return;
    // A copy, so the name and uuid used below stay those of one profile even if the provider's
    // value changes while the dialog is open.
    const UserProfile person = *profile.value();
    // Set before the dialog opens, so a second click cannot start another export in the meantime.
    // Each way out from here on must call setWorking(false), or the buttons stay off.
    setWorking(true);
    message_->hide();
    error_->hide();
    const QDate today = read(clockProvider)->today();
    const std::optional<QString> path = read(platformServicesProvider)
                                            ->saveFileName(this, {QStringLiteral("Create a package"),
                                                                  QDir(packagesFolder()).filePath(profilePackageFileName(
                                                                      person.displayName, today)),
                                                                  kPackageFilter});
    // The user cancelled: the card goes back to idle without a message.
    if (!path) {
        setWorking(false);
        return;
    }
    // Both stages and the catch below share this failure handler, which checks through the
    // QPointer that the card still exists before touching it.
    QPointer<ProfilePackageCard> self(this);
    auto fail = [self](std::exception_ptr e) {
        if (!self) return;
        self->setWorking(false);
        self->showError(QStringLiteral("The package was not written: ") + errorText(e) +
                        QStringLiteral(". Nothing was changed."));
    };
    QFuture<std::shared_ptr<const ProfilePayload>> built;
    // buildPackage can fail by throwing before there is a future to wait on; that ends in the same
    // error text as a failure inside the future.
    try {
        built = read(profileTransferRepositoryProvider)->buildPackage(person.uuid, include_);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    whenDone(
        built, this,
        [this, fail, path = *path](std::shared_ptr<const ProfilePayload> payload) {
            // Encoding and writing are handed to the pool to keep the window responding. The task
            // owns its path and a share of the payload and does not use the card, so it can finish
            // after the card is gone.
            QFuture<WrittenPackage> written = onPool([payload = std::move(payload), path] {
                ProfilePayload::writeFile(path, payload->encode());
                return WrittenPackage{payload->totalRecords(), payload->records.size(),
                                      payload->carriesHealthInformation()};
            });
            whenDone(
                written, this,
                [this, path](const WrittenPackage& w) {
                    setWorking(false);
                    // For example, 120 records in 3 categories read "120 records across 3
                    // categories, saved to" and the path; the sentence on health information
                    // follows only when the payload carries some.
                    showMessage(QString::number(w.records) + QStringLiteral(" records across ") +
                                QString::number(w.categories) + QStringLiteral(" categories, saved to ") +
                                QDir::toNativeSeparators(path) +
                                (w.health ? QStringLiteral(". This file contains health information.") : QString()));
                },
                fail);
        },
        fail);
}

void ProfilePackageCard::openImport() {
    const AsyncValue<std::optional<UserProfile>>& profile = read(primaryProfileProvider);
    if (working_ || !profile.hasData() || !profile.value()) return;
    // Copied now, so the import goes to the profile that was current when the button was clicked,
    // even if that changes while the file is read.
    const QString target = profile.value()->uuid;
    message_->hide();
    error_->hide();
    const std::optional<QString> path = read(platformServicesProvider)
                                            ->openFileName(this, {QStringLiteral("Open a package"), packagesFolder(),
                                                                  kPackageFilter});
    // Nothing to undo on cancel, since the working state is set only after a file was chosen.
    if (!path) return;
    setWorking(true);
    const QDateTime now = read(clockProvider)->nowUtc();
    QFuture<OpenedProfilePackage> opened = openProfilePackage(*path, now);
    whenDone(
        opened, this,
        [this, target](const OpenedProfilePackage& package) {
            // Comes first, so the card is ready for use again when the user returns from the
            // import screen.
            setWorking(false);
            // Made without a parent, so nothing else would delete it; when the card is not inside
            // a PageStack it is deleted below and the import ends there.
            auto* screen = new ImportScreen(scope(), package.payload, target, package.unread);
            PageStack* stack = PageStack::of(this);
            if (!stack) {
                delete screen;
                return;
            }
            // The callback runs when the import screen is done, and the card may have been deleted
            // by then.
            QPointer<ProfilePackageCard> self(this);
            stack->push(screen, [self](const QVariant& result) {
                // A result of another kind, such as the empty QVariant, means there is no import
                // to report, so no message is shown.
                if (!self || !result.canConvert<ImportResult>()) return;
                self->showMessage(import_texts::resultMessage(result.value<ImportResult>()));
            });
            screen->setFocus(Qt::OtherFocusReason);
        },
        [this](std::exception_ptr e) {
            setWorking(false);
            showError(profilePackageOpenError(e));
        });
}

// Puts the card into the place the settings page keeps for it, found by object name. A page
// without that slot, or a slot without a layout, is left as it is. Each call adds another card, so
// it should run once per page. The slot is the card's parent and deletes it.
void placeProfilePackageCard(QWidget& settingsPage, ProviderScope& scope) {
    auto* slot = settingsPage.findChild<QWidget*>(QStringLiteral("profilePackageCardSlot"));
    if (!slot || !slot->layout()) return;
    slot->layout()->addWidget(new ProfilePackageCard(scope, slot));
    revealInScrolledPage(settingsPage, *slot);
}

}  // namespace tvl
