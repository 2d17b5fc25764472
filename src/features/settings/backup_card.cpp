/*
 * Runs backups and restores from one card and lists the backup files found on disk. Slow work goes
 * through futures, and their callbacks bring results back to the widgets; busy_ keeps the two jobs
 * from overlapping, and a shared stop flag links Cancel to the running one. A restore goes through
 * a fixed chain: read the manifest, ask the user, close the database, swap the data, reopen the
 * database, then settle the app lock. From the closing step on, callbacks hang on the provider
 * scope and not on the card, so the database is reopened even if the page has gone.
 */
#include "features/settings/backup_card.h"

#include "data/backup/restored_lock.h"
#include "features/settings/lock_flows.h"
#include "features/settings/settings_widgets.h"
#include "platform/services/platform_services.h"
#include "platform/text/error_text.h"
#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/futures.h"
#include "platform/ui/sliced_build.h"
#include "state/backup/backup_providers.h"
#include "state/database/database_providers.h"
#include "state/security/lock_providers.h"
#include "state/services/platform_providers.h"
#include "domain/time/date_range.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// A backup file found on disk, for the list.
struct FoundBackup {
    // The absolute path, which also serves to recognise a file that was already found through
    // another entry in the folder list.
    QString path;
    QDateTime modified;
    qint64 bytes = 0;
};

// Runs on a pool thread, so it works on plain values and touches no widget. The folder list may
// name the same folder twice, as when the user backs up to the documents folder, which
// listBackups() appends as well; the list of seen paths keeps such files from showing twice.
QList<FoundBackup> findBackups(const QStringList& folders) {
    QList<FoundBackup> found;
    QStringList seen;
    for (const QString& folder : folders) {
        // What a backup killed while writing left is never listed, and goes as soon as its folder is looked at.
        removeUnfinishedBackups(folder);
        // Looks only at the folder itself, not at its subfolders, and skips symbolic links.
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.tvlbackup")}, QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo& f : files) {
            if (seen.contains(f.absoluteFilePath())) continue;
            seen << f.absoluteFilePath();
            found.append({f.absoluteFilePath(), f.lastModified(), f.size()});
        }
    }
    // Sorting has to come before the cut, so that the newest ten survive: of 13 files, the three
    // oldest are dropped.
    std::sort(found.begin(), found.end(),
              [](const FoundBackup& a, const FoundBackup& b) { return a.modified > b.modified; });
    if (found.size() > 10) found.resize(10);
    return found;
}

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// The label starts hidden, so an empty result takes up no room; showMessage() and showError() fill
// it before they show it.
StyledLabel* selectableText(QWidget* parent, const char* name, StyledLabel::Style style, StyledLabel::Role role) {
    StyledLabel* label = new StyledLabel({}, style, role, parent, QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->hide();
    return label;
}

}  // namespace

QString BackupCard::formatWhen(const QDateTime& when) {
    // Takes the date and the time as the value holds them, without converting between time zones.
    return dateWithYear(when.date()) + QStringLiteral(" at ") + when.time().toString(QStringLiteral("HH:mm"));
}

BackupCard::BackupCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("backupCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TvlCard* card = makeCard("backupCardFrame", this);
    outer->addWidget(card);
    QVBoxLayout* l = card->contentLayout();

    l->addWidget(new StyledLabel(
        QStringLiteral("A backup is one file holding your database and every photo. You choose where it goes. It is "
                       "not uploaded anywhere, and it is not encrypted \u2014 keep it somewhere you would keep any "
                       "other personal record."),
        &TvlTextTheme::bodySmall, &TvlPalette::text, card));
    l->addSpacing(12);

    auto* buttons = new QWidget(card);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    backUp_ = new TvlButton(QStringLiteral("Back up now"), TvlButton::Variant::filled, buttons);
    backUp_->setObjectName(QStringLiteral("backUpNow"));
    backUp_->setGlyph(icon(u"save"));
    restore_ = outlinedButton(QStringLiteral("Restore from a backup"), u"restore", buttons);
    restore_->setObjectName(QStringLiteral("restoreBackup"));
    cancel_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, buttons);
    cancel_->setObjectName(QStringLiteral("cancelBackup"));
    cancel_->hide();
    flow->addWidget(backUp_);
    flow->addWidget(restore_);
    flow->addWidget(cancel_);
    l->addWidget(buttons);
    connect(backUp_, &QAbstractButton::clicked, this, [this] { backUp(); });
    connect(restore_, &QAbstractButton::clicked, this, [this] { restore(); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        // The function is empty while nothing can be cancelled, and calling an empty std::function
        // throws.
        if (cancelRunning_) cancelRunning_();
    });

    progress_ = new LinearProgress(card);
    progress_->setObjectName(QStringLiteral("backupProgress"));
    progress_->hide();
    l->addSpacing(8);
    l->addWidget(progress_);
    message_ = selectableText(card, "backupMessage", &TvlTextTheme::labelSmall, &TvlPalette::success);
    error_ = selectableText(card, "backupError", &TvlTextTheme::bodySmall, &TvlPalette::danger);
    l->addWidget(message_);
    l->addWidget(error_);

    setLock_ = outlinedButton(QStringLiteral("Set a new lock"), u"lock", card);
    setLock_->setObjectName(QStringLiteral("setNewLock"));
    setLock_->hide();
    connect(setLock_, &QAbstractButton::clicked, this, [this] {
        // The flow may report back after the page has closed, hence the guarded pointer. If no
        // lock was stored, the button stays so that the user can try again.
        runSetLock(this->scope(), this, false, [self = QPointer<BackupCard>(this)](bool stored) {
            if (self && stored) self->setLock_->hide();
        });
    });
    l->addWidget(setLock_, 0, Qt::AlignLeft);

    list_ = new QWidget(card);
    list_->setObjectName(QStringLiteral("backupList"));
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 12, 0, 0);
    listLayout->setSpacing(4);
    listLayout->addWidget(heading(QStringLiteral("BACKUPS ON THIS COMPUTER"), list_));
    listRows_ = new QVBoxLayout;
    listRows_->setSpacing(6);
    listLayout->addLayout(listRows_);
    list_->hide();
    l->addWidget(list_);

    setTabOrder(backUp_, restore_);
    setTabOrder(restore_, cancel_);
    rebuild();
}

BackupCard::~BackupCard() {
    // A backup still running is stopped; a restore past its swap finishes on its own.
    if (cancelRunning_) cancelRunning_();
}

void BackupCard::rebuild() {
    // The value is not used here, as listBackups() reads it again; watching ties the list to
    // changes in the folders.
    watch(backupFoldersProvider);
    listBackups();
}

void BackupCard::listBackups() {
    QStringList folders = read(backupFoldersProvider);
    folders << documentsFolder();
    // Scans can overlap and finish out of order, so each takes a number. If scan 1 ends after scan
    // 2 has started, listing_ is already 2 and the older result is thrown away.
    const int ticket = ++listing_;
    // The folder list is captured by value because the scan runs on another thread. If the scan
    // fails, the rows already shown stay as they are.
    whenDone(
        onPool([folders] { return findBackups(folders); }), this,
        [this, ticket](const QList<FoundBackup>& found) {
            if (ticket != listing_) return;
            // Deleting a layout item does not delete its widget, so both are deleted. takeAt(0)
            // returns null once the layout is empty, which ends the loop.
            while (QLayoutItem* item = listRows_->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (const FoundBackup& b : found) {
                auto* row = new QWidget(list_);
                auto* rl = new QVBoxLayout(row);
                rl->setContentsMargins(0, 0, 0, 0);
                rl->setSpacing(0);
                StyledLabel* when = new StyledLabel(formatWhen(b.modified) + QStringLiteral(" \u00b7 ") +
                                                    formatByteSize(b.bytes), &TvlTextTheme::bodySmall, &TvlPalette::text, row, QStringLiteral("backupListWhen"));
                StyledLabel* where = helpText(QDir::toNativeSeparators(b.path), row);
                where->setObjectName(QStringLiteral("backupListPath"));
                where->setTextInteractionFlags(Qt::TextSelectableByMouse);
                rl->addWidget(when);
                rl->addWidget(where);
                listRows_->addWidget(row);
            }
            // The heading sits inside this widget, so it disappears along with the rows when
            // nothing was found.
            list_->setVisible(!found.isEmpty());
        },
        [](std::exception_ptr) {});
}

// Every path that sets the card busy must come back here with false, or both buttons stay disabled
// and no further job can start.
void BackupCard::setBusy(bool busy) {
    busy_ = busy;
    backUp_->setEnabled(!busy);
    restore_->setEnabled(!busy);
    progress_->setVisible(busy);
    // Clears the figure left by the previous run until the new job reports its own progress.
    if (busy) progress_->setValue(std::nullopt);
    // Usually still hidden when a job begins, as there is no stop function yet; offerCancel()
    // shows the button once there is one.
    cancel_->setVisible(busy && cancelRunning_ != nullptr);
    // Drops the finished job's flag, so that neither the button nor the destructor acts on a job
    // that is over.
    if (!busy) cancelRunning_ = nullptr;
}

// Success and failure have separate labels, so without this an old error could stand next to a new
// success.
void BackupCard::clearResults() {
    setLock_->hide();
    message_->hide();
    error_->hide();
}

void BackupCard::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
}

void BackupCard::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

// Call it after setBusy(true): the matching setBusy(false) hides the button and forgets the
// function. The flag is shared, so it lives as long as either the job or this card still holds it.
void BackupCard::offerCancel(std::shared_ptr<std::atomic<bool>> stop) {
    cancelRunning_ = [stop] { stop->store(true); };
    cancel_->setVisible(true);
}

void BackupCard::backUp() {
    if (busy_) return;
    clearResults();
    // Set before the folder dialog opens, so the buttons are already disabled while the user
    // chooses.
    setBusy(true);
    std::shared_ptr<BackupService> service;
    try {
        service = read(backupServiceProvider);
    } catch (const std::exception& e) {
        // No future exists yet at this point, so no callback would release the card; it has to be
        // done here.
        setBusy(false);
        showError(QStringLiteral("The backup could not be written: ") + errorText(e));
        return;
    }
    const std::shared_ptr<PlatformServices> platform = read(platformServicesProvider);
    FileDialogRequest request{QStringLiteral("Choose a folder for the backup"), documentsFolder(), {},
                              QStringLiteral("Back up here"), QStringLiteral("backup")};
    const QString folder = platform->existingDirectory(this, request).value_or(documentsFolder());
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QFuture<QString> future = service->create(folder, stop);
    offerCancel(stop);
    whenDone(
        future, this, [this](double done) { progress_->setValue(done); },
        [this, folder](const QString& file) {
            setBusy(false);
            showMessage(QStringLiteral("Saved ") + formatByteSize(QFileInfo(file).size()) + QStringLiteral(" to ") +
                        QDir::toNativeSeparators(file));
            // The folder is remembered only after a backup succeeded there, so a failed attempt
            // does not add it to the list.
            notifier(backupFoldersProvider).used(folder);
            // Needed even if the folder was known before, because the new file still has to
            // appear. Should the line above also cause a scan, the ticket keeps only the later
            // result.
            listBackups();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            // The exception is thrown again to sort it by type. A cancelled backup is an outcome
            // the user asked for, so it goes to the message label and not to the error label.
            try {
                std::rethrow_exception(error);
            } catch (const CancelledError&) {
                showMessage(QStringLiteral("The backup was cancelled. No file was written."));
            } catch (const BackupException& refused) {
                // Already in the card's words (a full disk, say).
                showError(refused.message());
            } catch (...) {
                showError(QStringLiteral("The backup could not be written: ") + errorText(error));
            }
        });
}

void BackupCard::restore() {
    if (busy_) return;
    const std::shared_ptr<PlatformServices> platform = read(platformServicesProvider);
    // The dialog starts where the last backup of this run was written.
    const QStringList used = read(backupFoldersProvider);
    const std::optional<QString> file = platform->openFileName(
        this, {QStringLiteral("Choose a backup"), used.isEmpty() ? documentsFolder() : used.front(), QStringLiteral("Tarvolin backup (*.tvlbackup)"),
               {}, QStringLiteral("backup")});
    // Leaving without a file returns before clearResults(), so the result of the last job stays on
    // screen.
    if (!file) return;
    clearResults();
    setBusy(true);
    // Only the manifest is read at this stage. A file that is refused here ends the attempt before
    // the user is asked and while the database is still open.
    whenDone(
        BackupService::inspectLater(*file), this,
        [this, path = *file](const BackupManifest& manifest) {
            // The card is released while the question is open, since answering no, or closing the
            // page, leads to no further step that would release it.
            setBusy(false);
            confirmRestore(path, manifest);
        },
        [this](std::exception_ptr e) {
            setBusy(false);
            try {
                std::rethrow_exception(e);
            } catch (const BackupException& refused) {
                showError(refused.message());
            } catch (...) {
                showError(QStringLiteral("The restore did not complete: ") + errorText(e));
            }
        });
}

void BackupCard::confirmRestore(const QString& file, const BackupManifest& manifest) {
    // Decides the plural in the text below: 1 gives "1 media file", while 0 and 2 give "0 media
    // files" and "2 media files".
    const qint64 count = manifest.mediaFileCount;
    ConfirmationRequest request;
    request.title = QStringLiteral("Replace everything with this backup?");
    request.message = QStringLiteral("Taken ") + formatWhen(manifest.createdAt) + QStringLiteral(" by version ") +
                      manifest.appVersion + QStringLiteral(". It holds ") + QString::number(count) +
                      QStringLiteral(" media file") + (count == 1 ? QString() : QStringLiteral("s")) +
                      QStringLiteral(".\n\nEverything currently on this device \u2014 workouts, food, measurements, "
                                     "photos \u2014 is replaced by what is in the backup. This cannot be undone. "
                                     "Consider backing up first.");
    request.confirmLabel = QStringLiteral("Replace everything");
    request.cancelLabel = QStringLiteral("Cancel");
    // The answer can arrive after the card is destroyed, so the callback checks this pointer
    // first. It also keeps its own copies of the path and the manifest.
    QPointer<BackupCard> self(this);
    read(platformServicesProvider)->confirm(this, request, [self, file, manifest](bool yes) {
        if (!self || !yes) return;
        self->runRestore(file, manifest);
    });
}

void BackupCard::runRestore(const QString& file, const BackupManifest& manifest) {
    // Checked again because the card was not busy during the question, so another job may have
    // started in the meantime.
    if (busy_) return;
    setBusy(true);
    std::shared_ptr<BackupService> service;
    std::shared_ptr<TvlDatabase> db;
    // Both objects are fetched before anything is closed, so a failure here leaves the open
    // database as it was.
    try {
        service = read(backupServiceProvider);
        db = read(databaseProvider);
    } catch (const std::exception& e) {
        setBusy(false);
        showError(QStringLiteral("The restore did not complete: ") + errorText(e));
        return;
    }
    // The database lets the jobs already sent finish and closes on a pool thread; the window stays live meanwhile.
    // Whatever the outcome from here on, the next reader opens a new database on the file then in place.
    ProviderScope* scope = &this->scope();
    auto reopen = [scope] { scope->notifier(databaseGenerationProvider).reopen(); };
    QPointer<BackupCard> self(this);
    // The file must not be swapped under an open database, so the restore starts only from the
    // success callback of the close.
    whenDone(
        db->closeLater(), scope->context(),
        [self, reopen, service, file, manifest] {
            // With the card gone the restore is given up, but the database is closed by now and
            // has to be reopened. Otherwise startRestore() takes over the duty to reopen it.
            if (!self) {
                reopen();
                return;
            }
            self->startRestore(service, file, manifest);
        },
        [self, reopen](std::exception_ptr error) {
            // Comes before the check on the card, as the rest of the app needs a database whether
            // or not this page still exists.
            reopen();
            if (!self) return;
            self->setBusy(false);
            self->showError(QStringLiteral("The restore did not complete: ") + errorText(error));
        });
}

void BackupCard::startRestore(std::shared_ptr<BackupService> service, const QString& file,
                              const BackupManifest& manifest) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QFuture<BackupManifest> future = service->restore(file, stop);
    // Cancel is offered only from here on; while the database was closing there was no flag to
    // raise.
    offerCancel(stop);
    ProviderScope* scope = &this->scope();
    auto reopen = [scope] { scope->notifier(databaseGenerationProvider).reopen(); };
    QPointer<BackupCard> self(this);
    // Followed from the scope, not the card: the database is reopened even when the card is gone by the end.
    whenDone(
        future, scope->context(),
        [self](double done) {
            if (self) self->progress_->setValue(done);
        },
        [reopen, self, manifest](const BackupManifest&) {
            // Must come before settleLock(), which reads the database provider and has to get the
            // restored data, not the closed database.
            reopen();
            if (!self) return;
            self->setBusy(false);
            const QString restored = QStringLiteral("Restored the backup from ") + formatWhen(manifest.createdAt) +
                                     QStringLiteral(". If anything looks stale, close and reopen the app.");
            // Shown at once, since the lock check takes its own time and may fail; the restore
            // itself has succeeded either way.
            self->showMessage(restored);
            self->settleLock(restored);
        },
        [reopen, self](std::exception_ptr error) {
            reopen();
            if (!self) return;
            self->setBusy(false);
            try {
                std::rethrow_exception(error);
            } catch (const CancelledError&) {
                self->showMessage(QStringLiteral("The restore was cancelled. Nothing was changed."));
            } catch (const BackupException& refused) {
                self->showError(refused.message());
            } catch (...) {
                self->showError(QStringLiteral("The restore did not complete: ") + errorText(error));
            }
        });
}

void BackupCard::settleLock(const QString& restored) {
    std::shared_ptr<TvlDatabase> db;
    std::shared_ptr<SecureStorage> storage;
    try {
        db = read(databaseProvider);
        storage = read(secureStorageProvider);
    } catch (const std::exception&) {
        return;  // the lock gate of the reopened database reports a store it cannot reach
    }
    whenDone(
        releaseOrphanedLock(db, storage), this,
        [this, restored](bool released) {
            // With nothing released, the message about the restore stands unchanged.
            if (!released) return;
            // showMessage() replaces the whole text, so the sentence about the restore is passed
            // in and repeated in front of the one about the lock.
            showMessage(restored + QStringLiteral(" The backup had the app lock on, but this computer holds no key "
                                                  "for that lock, so the lock is off now."));
            setLock_->show();
        },
        [](std::exception_ptr) {});
}

void placeBackupCard(QWidget& settingsPage, ProviderScope& scope) {
    auto* slot = settingsPage.findChild<QWidget*>(QStringLiteral("backupCardSlot"));
    // A page without this slot, or with a slot that has no layout, is left unchanged and gets no
    // card.
    if (!slot || !slot->layout()) return;
    slot->layout()->addWidget(new BackupCard(scope, slot));
    revealInScrolledPage(settingsPage, *slot);
}

}  // namespace tvl
