#pragma once

// "Open a package": what a profile package would do for one target profile, category by category, with a tick per
// category to bring in and, where records are already here, the choice of what happens to them; then the import,
// in one transaction off the UI thread with a progress bar and a Cancel that rolls it back. Pushed as a full page
// by the settings card (for the primary profile) and by a coach's client page (for the client's profile); it pops
// with the ImportResult after a finished import and with nothing when the user goes back.

#include "data/repositories/transfer/profile_transfer_repository.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tvl {

class AppBar;
class LinearProgress;
class StyledLabel;
class TvlButton;

// The texts of the screen, apart from its widgets.
namespace import_texts {
// "Nothing in the file", or "12 in the file · 9 new · 2 already here · 1 look the same".
QString summary(const CategoryPreview& preview);
// "For example: a, b…" (the dots when there are more new records than examples); empty without examples.
QString examples(const CategoryPreview& preview);
// "Made 5/3/2025 · 40 records", the day in local time.
QString made(const ImportPreview& preview);
// The warning for sections this build does not read; empty for none.
QString unreadSections(const QStringList& keys);
// "Importing…", "Choose what to bring in", "Import 1 category", "Import 3 categories".
QString importButton(int chosen, bool importing);
// Why a category offers no copy.
QString noCopy(ImportCategory category);
// "3 brought in, 1 replaced, 2 left alone."
QString resultMessage(const ImportResult& result);
}  // namespace import_texts

// A package file read and decoded off the UI thread, with the record sections this build does not read.
struct OpenedProfilePackage {
    std::shared_ptr<const ProfilePayload> payload;
    QStringList unread;
};
// Reads and decodes the file at `path` on a worker thread, as read at `now`; a refusal fails the future with the
// package's own exception.
QFuture<OpenedProfilePackage> openProfilePackage(const QString& path, const QDateTime& now);
// What to tell the user about a file that could not be opened: a package refusal's own message, otherwise
// "That file could not be read: " and the error.
QString profilePackageOpenError(std::exception_ptr error);

class ImportScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    ImportScreen(ProviderScope& scope, std::shared_ptr<const ProfilePayload> payload, QString targetProfileUuid,
                 QStringList unreadSections, QWidget* parent = nullptr);
    ~ImportScreen() override;

    const std::map<ImportCategory, ImportStrategy>& strategies() const { return strategies_; }

Q_SIGNALS:
    // After a finished import (and the notes dialog, when there were notes); the page pops itself with the result
    // when it is on a page stack.
    void imported(const ImportResult& result);

protected:
    void rebuild() override {}
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPreview(const ImportPreview& preview);
    void showError(const QString& text);
    void choose(ImportCategory category, std::optional<ImportStrategy> strategy);
    void updateButton();
    void runImport();
    void finish(const ImportResult& result);

    std::shared_ptr<const ProfilePayload> payload_;
    QString target_;
    QStringList unread_;
    std::map<ImportCategory, ImportStrategy> strategies_;
    std::shared_ptr<TransferProgress> progress_;
    bool importing_ = false;

    AppBar* appBar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    StyledLabel* error_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QWidget*> tiles_;
    TvlButton* import_ = nullptr;
    TvlButton* cancel_ = nullptr;
    LinearProgress* bar_ = nullptr;
    QTimer progressTimer_;
};

}  // namespace tvl
