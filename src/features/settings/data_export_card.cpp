/*
 * Lets the user tick record sheets, builds those from the database and saves them as one ZIP, with
 * the outcome shown under the button. The chips edit include_, and exportSheets() hands that set
 * to the sheet builder. An export goes through the save dialog, then the building of the sheets,
 * then a worker thread that packs and writes them. busy_ is set before the dialog opens, and
 * cancelling, failing and succeeding each clear it. finish() has to follow every change of busy_
 * or hasProfile_, because it turns the two into the button's label and enabled state.
 */
#include "features/settings/data_export_card.h"

#include "data/transfer/data_export.h"
#include "features/settings/settings_widgets.h"
#include "platform/services/platform_services.h"
#include "platform/text/error_text.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/section_label.h"
#include "platform/futures.h"
#include "platform/ui/sliced_build.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace tvl {

namespace {

// `key` is what include_ holds and what the sheet builder receives, and it also forms the chip's
// object name, such as "include-labs". `label` is only shown.
struct Choice {
    const char* key;
    const char* label;
    // Adds an icon to the chip and nothing more; a health sheet starts ticked like the others.
    bool health;
};

// In the order shown, which is not the order of the sheets in the ZIP.
constexpr Choice kChoices[] = {
    {"measurements", "Measurements", false}, {"food-log", "Food diary", false}, {"sets", "Sets logged", false},
    {"cardio", "Cardio", false},             {"goals", "Goals", false},         {"fasting", "Fasting", false},
    {"medical", "Medical file", true},       {"labs", "Lab results", true},
};

// Totals for the success message: two sheets of 10 and 5 rows give files = 2 and rows = 15.
struct Written {
    int files = 0;
    qsizetype rows = 0;
};

// Packs the sheets and writes them to `path` on a worker thread; the file appears only once it is whole.
QFuture<Written> writeZip(QList<ExportSheet> sheets, QString path, QDateTime now) {
    return QtConcurrent::run([sheets = std::move(sheets), path, now](QPromise<Written>& promise) {
        // Any exception is stored in the promise as it was thrown, so it reaches the failure
        // handler on the card's side and its text can be shown there.
        try {
            const QByteArray bytes = DataExport::zipOf(sheets, now);
            QSaveFile file(path);
            // The order matters: open, write all bytes, then commit. QSaveFile writes to a
            // temporary file and replaces `path` only in commit(), so a throw before that discards
            // the temporary file and leaves an older export at `path` as it was. A short write
            // counts as a failure too.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw TvlError(file.errorString());
            Written w;
            w.files = int(sheets.size());
            for (const ExportSheet& s : sheets) w.rows += s.rows.size();
            promise.addResult(w);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

}  // namespace

// Month and day are padded to two digits, so 7 March 2025 gives "tarvolin-data-2025-03-07.zip".
QString DataExportCard::suggestedName(const QDate& today) {
    return QStringLiteral("tarvolin-data-") + QString::number(today.year()) + today.toString(QStringLiteral("-MM-dd")) +
           QStringLiteral(".zip");
}

DataExportCard::DataExportCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("dataExportCard"));
    // The set has to be filled here, because the chips below are ticked before their toggled
    // handler is connected and so do not report their first state. Both loops run over kChoices,
    // which keeps the set and the ticks in step.
    for (const Choice& c : kChoices) include_.insert(QString::fromLatin1(c.key));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TvlCard* card = makeCard("dataExportCardFrame", this);
    outer->addWidget(card);
    QVBoxLayout* l = card->contentLayout();

    l->addWidget(new StyledLabel(
        QStringLiteral("Your records as CSV spreadsheets in one ZIP file. Choose what goes in it below."),
        &TvlTextTheme::bodySmall, &TvlPalette::text, card));
    l->addSpacing(12);
    l->addWidget(heading(QStringLiteral("WHAT TO INCLUDE"), card));
    l->addSpacing(8);
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Choice& c : kChoices) {
        auto* chip = new TvlChip(QString::fromLatin1(c.label), TvlChip::Kind::filter, chips);
        chip->setObjectName(QStringLiteral("include-") + QString::fromLatin1(c.key));
        if (c.health) chip->setLeadingIcon(icon(u"health_and_safety"));
        chip->setChecked(true);
        const QString key = QString::fromLatin1(c.key);
        connect(chip, &QAbstractButton::toggled, this, [this, key](bool on) {
            if (on) {
                include_.insert(key);
            } else {
                include_.remove(key);
            }
        });
        flow->addWidget(chip);
    }
    l->addWidget(chips);
    l->addSpacing(8);
    l->addWidget(helpText(QStringLiteral("Your medical file and lab results are health information. They are included "
                                         "by default because this is your own record \u2014 untick them before "
                                         "sending this to anyone who should not have them."),
                          card, &TvlPalette::text));
    l->addSpacing(12);
    export_ = outlinedButton(QStringLiteral("Export as spreadsheets"), u"table_chart", card);
    export_->setObjectName(QStringLiteral("exportSpreadsheets"));
    connect(export_, &QAbstractButton::clicked, this, [this] { exportSheets(); });
    l->addWidget(export_, 0, Qt::AlignLeft);
    message_ = new StyledLabel({}, &TvlTextTheme::labelSmall, &TvlPalette::text, card, QStringLiteral("dataExportMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both result labels stay hidden until an export ends, and exportSheets() hides them again at
    // its start so that an old result does not stand beside a running export.
    message_->hide();
    error_ = new StyledLabel({}, &TvlTextTheme::labelSmall, &TvlPalette::danger, card, QStringLiteral("dataExportError"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    error_->hide();
    l->addSpacing(4);
    l->addWidget(message_);
    l->addWidget(error_);
    l->addSpacing(8);
    l->addWidget(helpText(
        QStringLiteral("This is for reading your data elsewhere. It cannot be imported back \u2014 use Backup above for "
                       "something you can restore from. Every number is written in the unit it is stored in, with the "
                       "unit in the column heading, so the file means the same thing whatever the app is set to show."),
        card, &TvlPalette::textMuted));
    // Comes last because it ends in finish(), which uses export_.
    rebuild();
}

// hasProfile_ is true only when the provider has data and that data holds a profile, so the button
// stays disabled while the profile loads or is absent. busy_ is left alone: a profile change
// during an export does not enable the button again.
void DataExportCard::rebuild() {
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    hasProfile_ = profile.hasData() && profile.value().has_value();
    finish();
}

// Runs at the start of an export as well as at its end. Without a profile the button keeps its
// normal label but is disabled; "Working…" appears only while busy_ is set.
void DataExportCard::finish() {
    export_->setText(busy_ ? QStringLiteral("Working\u2026") : QStringLiteral("Export as spreadsheets"));
    export_->setEnabled(!busy_ && hasProfile_);
}

void DataExportCard::exportSheets() {
    const AsyncValue<std::optional<UserProfile>>& profile = read(primaryProfileProvider);
    if (busy_ || !profile.hasData() || !profile.value()) return;
    // Copied out of the provider's value before the dialog opens, so the later steps do not depend
    // on the `profile` reference.
    const QString uuid = profile.value()->uuid;
    // Set before the dialog opens, so a second call made meanwhile returns at the check above.
    busy_ = true;
    message_->hide();
    error_->hide();
    finish();
    const QDate today = read(clockProvider)->today();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::optional<QString> path = read(platformServicesProvider)
                                            ->saveFileName(this, {QStringLiteral("Export your data"),
                                                                  QDir(documents).filePath(suggestedName(today)),
                                                                  QStringLiteral("ZIP archive (*.zip)"), {},
                                                                  QStringLiteral("export")});
    // No path means no file was chosen: the button is restored and neither result label is shown.
    if (!path) {
        busy_ = false;
        finish();
        return;
    }
    // Read after the dialog closes, so it can fall on a later day than the suggested name: a
    // dialog opened at 23:59 and confirmed at 00:01 keeps the earlier date in the name.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs());
    QPointer<DataExportCard> self(this);
    // Shared by the catch below and by both asynchronous stages, so each failure frees the button
    // and shows its reason in the same way. The card may be gone by then, hence the check of
    // `self`.
    auto fail = [self](std::exception_ptr e) {
        if (!self) return;
        self->busy_ = false;
        self->finish();
        self->error_->setText(QStringLiteral("The export did not finish: ") + errorText(e) +
                              QStringLiteral(". Nothing was changed."));
        self->error_->show();
    };
    QFuture<QList<ExportSheet>> sheets;
    // buildSheets() may throw before it returns a future. Without this catch busy_ would stay set
    // and the button disabled.
    try {
        sheets = DataExport(read(databaseProvider)).buildSheets(uuid, include_);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    // The second stage is started from the first one's result, so no file is touched until all
    // sheets are built. `path` is captured as a copy because the local optional ends with this
    // method.
    whenDone(
        sheets, this,
        [this, self, fail, path = *path, now](QList<ExportSheet> built) {
            whenDone(
                writeZip(std::move(built), path, now), this,
                [self, path](Written w) {
                    if (!self) return;
                    self->busy_ = false;
                    self->finish();
                    self->message_->setText(QString::number(w.files) + QStringLiteral(" files, ") +
                                            QString::number(w.rows) + QStringLiteral(" rows in total, saved to ") +
                                            QDir::toNativeSeparators(path));
                    self->message_->show();
                },
                fail);
        },
        fail);
}

// Does nothing when the page has no such slot or the slot has no layout. The slot is the card's
// parent and so deletes it. The card is added before the slot is revealed.
void placeDataExportCard(QWidget& settingsPage, ProviderScope& scope) {
    auto* slot = settingsPage.findChild<QWidget*>(QStringLiteral("dataExportCardSlot"));
    if (!slot || !slot->layout()) return;
    slot->layout()->addWidget(new DataExportCard(scope, slot));
    revealInScrolledPage(settingsPage, *slot);
}

}  // namespace tvl
