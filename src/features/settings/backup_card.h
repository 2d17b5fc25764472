#pragma once

// The settings card under "Backup": writes a backup file into a folder the user picks and restores one after a
// confirmation, with the database closed for the swap and opened again after every attempt. Both run off the UI
// thread with a progress bar and a Cancel button that stops them before anything of the live data is touched.
// Below the buttons it lists the backups found in the folders backed up to in this run and in the documents
// folder, newest first, with their dates and sizes.

#include "data/backup/backup_service.h"
#include "platform/ui/consumer_widget.h"

#include <QDateTime>
#include <QFuture>

#include <atomic>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace tvl {

class LinearProgress;
class StyledLabel;
class TvlButton;

class BackupCard final : public ConsumerWidget {
public:
    explicit BackupCard(ProviderScope& scope, QWidget* parent = nullptr);
    ~BackupCard() override;

    // "4 Mar 2026 at 09:05": the day unpadded, the English month, the year, the 24-hour time.
    static QString formatWhen(const QDateTime& when);

protected:
    void rebuild() override;

private:
    void backUp();
    void restore();
    void confirmRestore(const QString& file, const BackupManifest& manifest);
    void runRestore(const QString& file, const BackupManifest& manifest);
    // After a restore: a lock the backup had on without a verifier on this computer is switched off, said and
    // offered again.
    void settleLock(const QString& restored);
    void setBusy(bool busy);
    void clearResults();
    void showMessage(const QString& text);
    void showError(const QString& text);
    void listBackups();
    // Starts the restore once the database is closed.
    void startRestore(std::shared_ptr<BackupService> service, const QString& file, const BackupManifest& manifest);
    // Lets Cancel raise `stop` while the running backup or restore lasts.
    void offerCancel(std::shared_ptr<std::atomic<bool>> stop);

    TvlButton* backUp_;
    TvlButton* restore_;
    TvlButton* cancel_;
    TvlButton* setLock_;
    LinearProgress* progress_;
    StyledLabel* message_;
    StyledLabel* error_;
    QWidget* list_;
    QVBoxLayout* listRows_;
    std::function<void()> cancelRunning_;
    bool busy_ = false;
    int listing_ = 0;
};

// Adds the card to the settings page's "Backup" slot and shows the slot.
void placeBackupCard(QWidget& settingsPage, ProviderScope& scope);

}  // namespace tvl
