/*
 * Stands in for the desktop by recording each request and then taking the next answer from a queue
 * for that kind of question. Answers must be queued before the call that uses them, because each
 * is taken during the call, even for a confirmation that reports later.
 */
#include "platform/services/scripted_platform_services.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QTimer>

namespace tvl {

namespace {

// The outer optional says whether the script had an answer left. For file dialogs T is itself
// optional, so a scripted cancel and an empty queue both end as none after value_or().
template <class T>
std::optional<T> next(QQueue<T>& answers) {
    if (answers.isEmpty()) return std::nullopt;
    return answers.dequeue();
}

}  // namespace

ScriptedPlatformServices::ScriptedPlatformServices() : storage_(std::make_shared<InMemorySecureStorage>()) {}

bool ScriptedPlatformServices::openUrl(const QUrl& url) {
    openedUrls_ << url;
    // The address is recorded before the throw, and the failure stays set for later calls until it
    // is cleared.
    if (urlFailure_) throw StateError(*urlFailure_);
    return opensUrls_;
}

std::optional<QString> ScriptedPlatformServices::openFileName(QWidget* parent, const FileDialogRequest& request) {
    lastParent_ = parent;
    openRequests_ << request;
    return next(openAnswers_).value_or(std::nullopt);
}

std::optional<QString> ScriptedPlatformServices::saveFileName(QWidget* parent, const FileDialogRequest& request) {
    lastParent_ = parent;
    saveRequests_ << request;
    return next(saveAnswers_).value_or(std::nullopt);
}

std::optional<QString> ScriptedPlatformServices::existingDirectory(QWidget* parent, const FileDialogRequest& request) {
    lastParent_ = parent;
    directoryRequests_ << request;
    return next(directoryAnswers_).value_or(std::nullopt);
}

bool ScriptedPlatformServices::print(QWidget* parent, const PrintRequest& request) {
    lastParent_ = parent;
    printRequests_ << request.documentName;
    const std::optional<QString> file = next(printAnswers_);
    if (!file) return false;
    QPrinter printer;
    // Set explicitly, so the output is PDF whatever suffix the scripted path has.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*file);
    printer.setDocName(request.documentName);
    printer.setPageLayout(request.pageLayout);
    return request.print ? request.print(printer) : false;
}

void ScriptedPlatformServices::confirm(QWidget* parent, const ConfirmationRequest& request,
                                       std::function<void(bool)> answer) {
    lastParent_ = parent;
    confirmations_ << request;
    const bool confirmed = next(confirmAnswers_).value_or(false);
    // The answer is already fixed here, so a test must let the event loop turn before it expects
    // the callback.
    QTimer::singleShot(0, QCoreApplication::instance(), [answer = std::move(answer), confirmed] {
        if (answer) answer(confirmed);
    });
}

}  // namespace tvl
