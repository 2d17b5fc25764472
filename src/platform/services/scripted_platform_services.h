#pragma once

// Platform services for tests: every question gets the next scripted answer, and every request is recorded so a
// test can check what the program asked. Nothing reaches the desktop; the secrets stay in memory.
//
// Without a scripted answer the fake answers as a user who backs out: file dialogs and the print dialog are
// cancelled and confirmations declined. Web pages open unless told otherwise.

#include "platform/services/platform_services.h"

#include <QList>
#include <QQueue>

namespace tvl {

class ScriptedPlatformServices final : public PlatformServices {
public:
    ScriptedPlatformServices();

    bool openUrl(const QUrl& url) override;
    std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> existingDirectory(QWidget* parent, const FileDialogRequest& request) override;
    // A scripted print prints to a PDF file: request.print gets a printer whose output is that file.
    bool print(QWidget* parent, const PrintRequest& request) override;
    std::shared_ptr<SecureStorage> secureStorage() override { return storage_; }
    // Answers on the next turn of the event loop, as the real dialog does.
    void confirm(QWidget* parent, const ConfirmationRequest& request, std::function<void(bool)> answer) override;
    // Makes no sound; only records the cue.
    void alert(AlertStrength strength) override { alerts_.append(strength); }

    // --- the script ---
    // Whether openUrl succeeds; with a failure text it throws a StateError with that text instead.
    void setOpensUrls(bool opens) { opensUrls_ = opens; }
    void setUrlFailure(std::optional<QString> message) { urlFailure_ = std::move(message); }
    // The next file dialogs' answers, in order; none is a cancel.
    void answerOpenFile(std::optional<QString> path) { openAnswers_.enqueue(std::move(path)); }
    void answerSaveFile(std::optional<QString> path) { saveAnswers_.enqueue(std::move(path)); }
    void answerDirectory(std::optional<QString> path) { directoryAnswers_.enqueue(std::move(path)); }
    // The next print dialog is confirmed, printing to a PDF file at `path`.
    void answerPrintToFile(QString path) { printAnswers_.enqueue(std::move(path)); }
    void answerConfirmation(bool confirmed) { confirmAnswers_.enqueue(confirmed); }

    // --- what was asked ---
    const QList<QUrl>& openedUrls() const { return openedUrls_; }
    const QList<FileDialogRequest>& openFileRequests() const { return openRequests_; }
    const QList<FileDialogRequest>& saveFileRequests() const { return saveRequests_; }
    const QList<FileDialogRequest>& directoryRequests() const { return directoryRequests_; }
    // The document names of the print requests.
    const QList<QString>& printRequests() const { return printRequests_; }
    const QList<ConfirmationRequest>& confirmations() const { return confirmations_; }
    // Every alert cue, in order.
    const QList<AlertStrength>& alerts() const { return alerts_; }
    void clearAlerts() { alerts_.clear(); }
    // The parent of the latest dialog.
    QWidget* lastParent() const { return lastParent_; }
    InMemorySecureStorage& storage() { return *storage_; }

private:
    std::shared_ptr<InMemorySecureStorage> storage_;
    bool opensUrls_ = true;
    std::optional<QString> urlFailure_;
    QQueue<std::optional<QString>> openAnswers_, saveAnswers_, directoryAnswers_;
    QQueue<QString> printAnswers_;
    QQueue<bool> confirmAnswers_;
    QList<QUrl> openedUrls_;
    QList<FileDialogRequest> openRequests_, saveRequests_, directoryRequests_;
    QList<QString> printRequests_;
    QList<ConfirmationRequest> confirmations_;
    QList<AlertStrength> alerts_;
    QWidget* lastParent_ = nullptr;
};

}  // namespace tvl
