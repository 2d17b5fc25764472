/*
 * Shows the size of the media folder and runs the clean-up of unused files. Both jobs go to the
 * attachment store and come back through whenDone, which gets this card as context. The size is
 * measured once after construction and again after each sweep, whether it succeeded or failed. The
 * busy flag and the disabled button keep a second sweep from starting while one runs.
 */
#include "features/settings/storage_card.h"

#include "features/settings/settings_screen.h"
#include "features/settings/settings_widgets.h"
#include "platform/text/error_text.h"
#include "platform/text/number_format.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

StorageCard::StorageCard(QWidget* parent, std::shared_ptr<AttachmentStore> store)
    : TvlCard(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("storageCard"));
    QVBoxLayout* l = contentLayout();
    l->setSpacing(0);
    auto* top = new QHBoxLayout;
    auto* title = new StyledLabel(QStringLiteral("Photos and attachments"), &TvlTextTheme::bodyMedium,
                                  &TvlPalette::text, this);
    // The dash stands until a first measurement succeeds.
    size_ = new StyledLabel(QStringLiteral("\u2014"), &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
    size_->setObjectName(QStringLiteral("mediaSize"));
    size_->setWordWrap(false);
    top->addWidget(title, 1);
    top->addWidget(size_);
    l->addLayout(top);
    if (store_) {
        l->addSpacing(4);
        auto* path = helpText(QDir::toNativeSeparators(store_->mediaDirectory()), this);
        path->setObjectName(QStringLiteral("mediaFolder"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(path);
    }
    l->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    clear_ = outlinedButton(QStringLiteral("Clear unused media"), u"cleaning_services", this);
    clear_->setObjectName(QStringLiteral("clearUnusedMedia"));
    clear_->setEnabled(store_ != nullptr);
    QObject::connect(clear_, &QPushButton::clicked, this, [this] { sweep(); });
    status_ = helpText({}, this, &TvlPalette::textMuted);
    status_->setObjectName(QStringLiteral("sweepResult"));
    status_->hide();
    actions->addWidget(clear_);
    actions->addWidget(status_);
    actions->addStretch(1);
    l->addLayout(actions);
    l->addSpacing(4);
    l->addWidget(helpText(QStringLiteral("This deletes only files that no record points at any more. Photos "
                                         "still on your timeline are never touched."),
                          this));
    // The zero timer puts the measurement off to a later turn of the event loop, after the
    // constructor has returned. With the card as context, the call is dropped if the card is
    // destroyed first.
    if (store_) QTimer::singleShot(0, this, [this] { measure(); });
}

// Needs a store and does not test for one: the constructor checks before queuing the call, and
// sweep returns early without one.
void StorageCard::measure() {
    whenDone(
        store_->bytesOnDisk(), this, [this](qint64 bytes) { size_->setText(formatByteSize(bytes)); },
        [this](std::exception_ptr e) {
            // A figure from an earlier measurement is taken down too, as a sweep may have made it
            // outdated.
            size_->setText(QStringLiteral("\u2014"));
            showStatus(QStringLiteral("Could not measure the folder: ") + errorText(e));
        });
}

void StorageCard::sweep() {
    if (!store_ || busy_) return;
    busy_ = true;
    clear_->setEnabled(false);
    whenDone(
        store_->sweep(), this,
        [this](AttachmentSweep result) {
            // Both outcomes have to reset the flag and the button, or no further sweep could be
            // started from this card.
            busy_ = false;
            clear_->setEnabled(true);
            const int removed = result.removed;
            // Three removed and one skipped reads "3 files removed, 1 skipped"; none removed and
            // two skipped reads "Nothing to remove, 2 skipped".
            QString status = removed == 0 ? QStringLiteral("Nothing to remove")
                                          : QString::number(removed) +
                                                (removed == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                                                QStringLiteral(" removed");
            if (result.skipped > 0)
                status += QStringLiteral(", ") + QString::number(result.skipped) + QStringLiteral(" skipped");
            showStatus(status);
            // Comes after the status, so if measuring fails, its message replaces the sweep's
            // result.
            measure();
        },
        [this](std::exception_ptr e) {
            busy_ = false;
            clear_->setEnabled(true);
            showStatus(QStringLiteral("The clean-up stopped: ") + errorText(e));
            // Files may have been deleted before the failure, so the size is read again here too.
            measure();
        });
}

void StorageCard::showStatus(const QString& text) {
    status_->setText(text);
    status_->show();
}

}  // namespace tvl
