/*
 * Lets a coach gather written comments and shareable notes into a package for one client, then
 * write that package to a file. The list page follows the client's packages and watches the
 * entries of each one for its item count; opening a row or creating a package pushes the composer
 * for that uuid. The composer draws its tiles from the entries provider, while adding, pulling in
 * and removing only write through FeedbackRepository, so a change shows once the entries are
 * delivered again. Export reads the payload, asks for a path, writes the file and marks the
 * package, with one busy flag held throughout. Answers and results arrive in callbacks that can
 * outlive a page, so these hold a QPointer and test it first.
 */
#include "features/coach/feedback/client_feedback_screen.h"

#include "data/repositories/coaching/feedback_repository.h"
#include "data/transfer/feedback_package.h"
#include "domain/time/date_range.h"
#include "features/coach/coach_openers.h"
#include "features/common/dialog_answer.h"
#include "features/common/keyed_widgets.h"
#include "features/common/text_limit.h"
#include "features/common/write_action.h"
#include "platform/errors.h"
#include "platform/futures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/clamped_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

// File messages stay up this long.
constexpr int kFeedbackSnackMs = 4000;

// The day depends on the device's time zone: 1735687800000 is 23:30 UTC on 31 December 2024, which
// one hour east of UTC already gives 1 January 2025.
QString feedbackLocalDate(qint64 ms) { return dateWithYear(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date()); }

QLabel* feedbackFieldLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    followTextStyle(*label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted);
    return label;
}

// A plain-text editor of `lines` to `most` lines, where Tab moves on rather than typing a tab.
QPlainTextEdit* feedbackTextBox(const QString& name, const QString& accessible, const QString& hint, int lines,
                                int most, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setPlaceholderText(hint);
    box->setTabChangesFocus(true);
    // The height limits come from the font's line spacing, so with a spacing of 15 a box of 2 to 5
    // lines is held between 15 * 2 + 16 = 46 and 15 * 5 + 16 = 91 pixels. They are worked out
    // once, here; a later font change does not move them.
    const int line = QFontMetrics(box->font()).lineSpacing();
    box->setMinimumHeight(line * lines + 16);
    box->setMaximumHeight(line * most + 16);
    return box;
}

// Only a string of length zero becomes none. Blanks would pass through as text, so callers have to
// trim first, as the new-package dialog does.
std::optional<QString> feedbackNoneWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// A missing title and an empty one look the same to the coach: both fall back to "Feedback". The
// list row and its accessible text share this function, so they cannot differ.
QString coachFeedbackTitle(const FeedbackPackage& package) {
    return package.title && !package.title->isEmpty() ? *package.title : QStringLiteral("Feedback");
}

// The count is passed in because the package does not carry it. One item gives "1 item", while 0
// and 2 give "0 items" and "2 items"; "sent" follows as a third part as soon as an export time is
// present, whatever that time is.
QString coachFeedbackLine(const FeedbackPackage& package, int items) {
    QStringList parts;
    parts << feedbackLocalDate(package.feedbackDate)
          << QString::number(items) + (items == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    if (package.exportedAt) parts << QStringLiteral("sent");
    return parts.join(QStringLiteral(" \u00b7 "));
}

// --- the packages of one client ------------------------------------------------------------------------------------

ClientFeedbackScreen::ClientFeedbackScreen(ProviderScope& scope, QString clientUuid, QString displayName,
                                           QWidget* parent)
    : ListPage(scope, QStringLiteral("clientFeedback"), QStringLiteral("Feedback for ") + displayName, parent),
      clientUuid_(std::move(clientUuid)), displayName_(std::move(displayName)) {
    auto* intro = new StyledLabel(QStringLiteral("A package is one file you send however you already send files. It "
                                                 "holds text only \u2014 your written comments and any note you marked "
                                                 "shareable. Private notes are never included."),
                                  &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this,
                                  QStringLiteral("clientFeedbackIntro"));
    intro->setContentsMargins(0, 8, 0, 4);
    addHeader(intro);
    // Rows are identified by uuid, and their texts are made on demand from the package plus
    // counts_. Since a count is not part of the package, the model cannot tell when one changes;
    // rebuild() has to announce that itself.
    model_ = new CoachFeedbackModel(
        [](const FeedbackPackage& p) { return p.uuid; },
        [this](const FeedbackPackage& p, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return coachFeedbackTitle(p);
                case RowDelegate::supportingRole: return coachFeedbackLine(p, counts_.value(p.uuid, 0));
                case RowDelegate::trailingRole: return QStringLiteral("\u203a");
                // Assistive tools get the title and the line below it as one text, without the
                // arrow that is drawn at the end of the row.
                case Qt::AccessibleTextRole:
                    return coachFeedbackTitle(p) + QStringLiteral(", ") + coachFeedbackLine(p, counts_.value(p.uuid, 0));
                default: return {};
            }
        },
        this);
    model_->follow(scope, clientFeedbackPackagesProvider(clientUuid_));
    setModel(model_);
    setEmptyText(QStringLiteral("Nothing prepared yet."));
    // The row number is checked against the current model before at() is called. Only the uuid is
    // handed on, so the composer reads the entries itself rather than relying on this list's copy.
    setOpen([this](int row) {
        if (row >= 0 && row < model_->rowCount()) openComposer(model_->at(row).uuid);
    });
    addFab(icon(u"add"), QStringLiteral("Prepare feedback"), QStringLiteral("clientFeedbackPrepare"));
    connect(fab(), &QAbstractButton::clicked, this, &ClientFeedbackScreen::prepare);
    // A package that comes or goes changes which item lists the rows follow.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, [this] { scheduleRebuild(); });
    // Connected apart from the two signals above because modelReset has a different signature and
    // cannot share their list. dataChanged is left out on purpose of the loop: rebuild() emits it,
    // and listening here would make each count change schedule another rebuild.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { scheduleRebuild(); });
    // follow() ran before the connections above were made, so rows it may already have delivered
    // raised no rebuild. This first pass starts the watches for them.
    rebuild();
}

ClientFeedbackScreen::~ClientFeedbackScreen() = default;

// Collects a fresh count for each package, then signals just the rows whose number moved. If
// package A goes from 2 to 3 while B stays at 4, A's row is redrawn and B's is left alone.
void ClientFeedbackScreen::rebuild() {
    QHash<QString, int> counts;
    for (const FeedbackPackage& p : model_->rows()) {
        // While a package's items load (or cannot be read) its row counts none.
        const auto& entries = watch(feedbackEntriesProvider(p.uuid));
        counts.insert(p.uuid, entries.hasData() ? int(entries.value().size()) : 0);
    }
    // A newly listed package adds a key even when its count is 0, so the hashes differ and the
    // loop runs; the loop then compares 0 with 0 and sends no signal, because the row already
    // shows 0.
    if (counts == counts_) return;
    // counts_ must hold the new numbers before the first dataChanged goes out: a view that reacts
    // to the signal asks the role callback, which reads counts_. The old numbers are kept only for
    // the comparison.
    const QHash<QString, int> before = std::exchange(counts_, counts);
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QString& uuid = model_->at(row).uuid;
        if (before.value(uuid, 0) == counts_.value(uuid, 0)) continue;
        const QModelIndex index = model_->index(row);
        Q_EMIT model_->dataChanged(index, index);
    }
}

// Used both for a tapped row and for a package just created. The stack is looked up before the
// composer is made, because the composer is built without a parent and nothing would own it if
// there were no stack to push it on.
void ClientFeedbackScreen::openComposer(const QString& packageUuid) {
    PageStack* stack = PageStack::of(this);
    if (!stack) return;
    auto* composer = new FeedbackComposerScreen(scope(), packageUuid, clientUuid_, displayName_);
    stack->push(composer);
    composer->setFocus(Qt::OtherFocusReason);
}

// Creating a package takes three steps, each started by the one before: make sure the coach has a
// profile, ask for the title and summary, then store the package and open it. The page can close
// between any two of them, so self is tested in each callback.
void ClientFeedbackScreen::prepare() {
    std::shared_ptr<CoachActions> coach = read(coachActionsProvider);
    QPointer<ClientFeedbackScreen> self(this);
    runAction(OverlayHost::of(this), {fab()}, [coach] { return coach->ensureProfile(); },
              [self](const QString& coachUuid) {
                  if (!self) return;
                  // No texts means the dialog was cancelled, and nothing is stored. Two empty
                  // texts are a valid answer and do create a package.
                  askNewFeedbackPackage(self, [self, coachUuid](std::optional<std::pair<QString, QString>> texts) {
                      if (!self || !texts) return;
                      std::shared_ptr<FeedbackRepository> repo = self->read(feedbackRepositoryProvider);
                      // The clock is read after the answer, so the package is dated when the coach
                      // confirmed and not when the dialog opened. It comes from the clock
                      // provider, which keeps the time replaceable.
                      const QDateTime now =
                          QDateTime::fromMSecsSinceEpoch(self->read(clockProvider)->nowMs()).toLocalTime();
                      runAction(
                          OverlayHost::of(self), {self->fab()},
                          [repo, client = self->clientUuid_, coachUuid, now, texts] {
                              // The dialog's pair is title then summary, but the summary is passed
                              // first here. Both are optional strings, so swapping them would
                              // still compile. With "Week 6 review" and an empty summary the call
                              // gets none, then "Week 6 review".
                              return repo->createPackage(client, coachUuid, now, feedbackNoneWhenEmpty(texts->second),
                                                         feedbackNoneWhenEmpty(texts->first));
                          },
                          [self](const QString& packageUuid) {
                              if (self) self->openComposer(packageUuid);
                          });
                  });
              });
}

// --- one item of the composer --------------------------------------------------------------------------------------

FeedbackEntryTile::FeedbackEntryTile(const FeedbackEntry& entry, QWidget* parent)
    : SwipeRow(0.18, parent), entry_(entry) {
    setObjectName(QStringLiteral("feedbackEntry_") + entry.uuid);
    // The tile takes focus by Tab and by click, so the Delete key named in the tooltip has a tile
    // to act on.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Swipe left or press Delete to take this out of the package"));
    auto* lines = new QVBoxLayout(front());
    lines->setContentsMargins(12, 8, 12, 8);
    lines->setSpacing(2);
    kind_ = plainLabel(QString(), front(), QStringLiteral("feedbackEntryKind"));
    followTextStyle(*kind_, &TvlTextTheme::labelSmall, &TvlPalette::textMuted);
    lines->addWidget(kind_);
    body_ = plainLabel(QString(), front(), QStringLiteral("feedbackEntryBody"));
    body_->setWordWrap(true);
    // The text can be selected; a drag that starts on it selects rather than swipes.
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    followTextStyle(*body_, &TvlTextTheme::bodyMedium, &TvlPalette::text);
    lines->addWidget(body_);
    // The labels are created empty and filled here, so a new tile and an updated one get their
    // texts by the same path.
    setEntry(entry);
}

// Keeps the entry as well as showing it, because the composer compares entry() with the next one
// read to decide whether the tile needs an update. An entry without a body shows an empty text.
// The kind is upper case on screen only; the accessible name keeps it as stored.
void FeedbackEntryTile::setEntry(const FeedbackEntry& entry) {
    entry_ = entry;
    kind_->setText(entry.kind.toUpper());
    body_->setText(entry.body.value_or(QString()));
    setAccessibleName(entry.kind + QStringLiteral(": ") + entry.body.value_or(QString()));
    // The body wraps, so a new text can need a different number of lines; this tells the layout to
    // ask for the size again.
    updateGeometry();
}

// --- the composer --------------------------------------------------------------------------------------------------

FeedbackComposerScreen::FeedbackComposerScreen(ProviderScope& scope, QString packageUuid, QString clientUuid,
                                               QString displayName, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("feedbackComposer"), QStringLiteral("For ") + displayName, parent),
      packageUuid_(std::move(packageUuid)), clientUuid_(std::move(clientUuid)) {
    // The list page gives the composer focus right after pushing it, which needs a focus policy on
    // the page itself.
    setFocusPolicy(Qt::StrongFocus);
    export_ = new TvlButton(QStringLiteral("Export"), TvlButton::Variant::text);
    export_->setObjectName(QStringLiteral("feedbackExport"));
    export_->setGlyph(icon(u"share"));
    // Off until rebuild() has seen at least one entry, so an empty package cannot be exported.
    export_->setEnabled(false);
    connect(export_, &QAbstractButton::clicked, this, &FeedbackComposerScreen::exportPackage);
    appBar()->addTrailingWidget(export_);

    QVBoxLayout* col = column();
    col->setSpacing(12);
    empty_ = pageText(QStringLiteral("Nothing in this package yet. Write a comment, or pull in a note you already "
                                     "marked shareable."),
                      QStringLiteral("feedbackComposerEmpty"), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    col->addWidget(empty_);
    // The tiles have a container of their own, so their positions in its layout start at 0 and the
    // page's other widgets never mix with them. New tiles find it as their parent through
    // entries_->parentWidget().
    auto* entries = new QWidget(this);
    entries->setObjectName(QStringLiteral("feedbackEntries"));
    entries_ = new QVBoxLayout(entries);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(4);
    col->addWidget(entries);
    pullNotes_ = new TvlButton(QStringLiteral("Add a shareable note"), TvlButton::Variant::outlined, this);
    pullNotes_->setObjectName(QStringLiteral("feedbackPullNotes"));
    pullNotes_->setGlyph(icon(u"sticky_note_2"));
    connect(pullNotes_, &QAbstractButton::clicked, this, &FeedbackComposerScreen::pullInNotes);
    col->addWidget(pullNotes_, 0, Qt::AlignLeft);
    col->addWidget(pageText(QStringLiteral("Text only: no photos, no PDFs, no attachments. Swipe an item to take it "
                                           "out. Nothing leaves this device until you export the file and send it "
                                           "yourself."),
                            QStringLiteral("feedbackComposerNote"), &TvlTextTheme::labelSmall, &TvlPalette::textMuted));
    col->addStretch(1);
    addFab(icon(u"add_comment"), QStringLiteral("Write something"), QStringLiteral("feedbackWrite"));
    connect(fab(), &QAbstractButton::clicked, this, &FeedbackComposerScreen::addComment);
    showContent();
    // Has to come after the widgets are built: rebuild() uses entries_, empty_ and export_ without
    // checking them.
    rebuild();
}

FeedbackComposerScreen::~FeedbackComposerScreen() = default;

void FeedbackComposerScreen::rebuild() {
    const auto& watched = watch(feedbackEntriesProvider(packageUuid_));
    // While the items load, or when they cannot be read, the package shows as empty.
    const QList<FeedbackEntry> entries = watched.hasData() ? watched.value() : QList<FeedbackEntry>();
    QPointer<FeedbackComposerScreen> self(this);
    // Matches entries to tiles by uuid, so a tile carries on across reads while its entry is still
    // in the package. The first function makes the tile for a new uuid, the second brings an
    // existing tile up to date.
    syncKeyedWidgets(
        entries_, 0, tiles_, entries, [](const FeedbackEntry& e) { return e.uuid; },
        [this, self](const FeedbackEntry& e) {
            auto* tile = new FeedbackEntryTile(e, entries_->parentWidget());
            // The tile is the sender of this signal, so its plain pointer is valid when the slot
            // runs; removeEntry() makes its own guard for the time after that.
            connect(tile, &FeedbackEntryTile::removeRequested, this, [self, tile] {
                if (self) self->removeEntry(tile);
            });
            return tile;
        },
        [](FeedbackEntryTile* tile, const FeedbackEntry& e) {
            // A read delivers the whole list again even if one entry changed, so tiles whose entry
            // is equal are skipped and keep their labels and layout as they are.
            if (!(tile->entry() == e)) tile->setEntry(e);
        });
    // Remembered because setBusy() needs it later without reading the entries again. If entries
    // arrive during an export, the button stays off until the busy flag is cleared.
    hasEntries_ = !entries.isEmpty();
    empty_->setVisible(!hasEntries_);
    export_->setEnabled(hasEntries_ && !busy_);
}

// Works out the button's state from the same two conditions as rebuild(), so the order in which
// they change does not matter: if the package was emptied while it was being exported, ending the
// export leaves the button off.
void FeedbackComposerScreen::setBusy(bool busy) {
    busy_ = busy;
    export_->setEnabled(hasEntries_ && !busy_);
}

void FeedbackComposerScreen::removeEntry(FeedbackEntryTile* tile) {
    std::shared_ptr<FeedbackRepository> repo = read(feedbackRepositoryProvider);
    // The write can finish after the tile has been deleted, so the callback reaches it through a
    // guard.
    QPointer<FeedbackEntryTile> guard(tile);
    // The tile leaves when the items are read again; after a failure it comes back, its item still there.
    const ActionControls removing = ActionControls::busy(
        tile,
        [guard](bool on) {
            if (!on && guard) guard->restore();
        },
        BusyUntil::failure);
    // The uuid is copied into the work before it starts, which means the repository call never has
    // to reach back to the tile.
    runAction(OverlayHost::of(this), removing, [repo, uuid = tile->entry().uuid] { return repo->removeEntry(uuid); });
}

void FeedbackComposerScreen::addComment() {
    QPointer<FeedbackComposerScreen> self(this);
    askFeedbackComment(this, [self](std::optional<QString> text) {
        // The dialog's text is already trimmed, so a comment of nothing but blanks arrives empty
        // and is dropped in the same way as a cancelled one.
        if (!self || !text || text->isEmpty()) return;
        std::shared_ptr<FeedbackRepository> repo = self->read(feedbackRepositoryProvider);
        // There is no success callback: the new comment gets its tile from rebuild() when the
        // watched entries change.
        runAction(OverlayHost::of(self), {self->fab()},
                  [repo, package = self->packageUuid_, body = *text] { return repo->addEntry(package, body); });
    });
}

// Offers the client's shareable notes in a bottom sheet and adds the chosen one. Unlike prepare(),
// it does not create a coach profile; without a coach uuid there are no notes to ask for and it
// returns.
void FeedbackComposerScreen::pullInNotes() {
    const std::optional<QString> coach = read(coachUuidProvider);
    if (!coach) return;
    std::shared_ptr<FeedbackRepository> repo = read(feedbackRepositoryProvider);
    QPointer<FeedbackComposerScreen> self(this);
    runAction(
        OverlayHost::of(this), {pullNotes_}, [repo, client = clientUuid_, coach] { return repo->shareableNotes(client, *coach); },
        [self, repo](const QList<CoachNote>& notes) {
            if (!self) return;
            OverlayHost& host = OverlayHost::of(self);
            if (notes.isEmpty()) {
                host.showSnackBar(QStringLiteral("No shareable notes for this client. Mark a note shareable on their "
                                                 "page first \u2014 private notes are never offered here."),
                                  SnackBarOptions{{}, {}, kFeedbackSnackMs});
                return;
            }
            auto* content = new QWidget;
            content->setObjectName(QStringLiteral("feedbackNotesSheet"));
            auto* col = new QVBoxLayout(content);
            col->setContentsMargins(16, 0, 16, 16);
            col->setSpacing(6);
            col->addWidget(new StyledLabel(QStringLiteral("Add a shareable note"), &TvlTextTheme::titleMedium,
                                           &TvlPalette::text, content));
            // The cards' click handlers must be able to close the sheet, yet the sheet exists only
            // after the finished content is handed to showBottomSheet(). The handlers therefore
            // share this holder, which is filled in afterwards. The QPointer inside turns null if
            // the sheet is deleted first.
            auto sheet = std::make_shared<QPointer<BottomSheet>>();
            TvlCard* first = nullptr;
            for (const CoachNote& note : notes) {
                auto* card = new TvlCard(content);
                card->setObjectName(QStringLiteral("feedbackNote_") + note.uuid);
                card->setClickable(true);
                card->setAccessibleName(note.body);
                card->contentLayout()->setSpacing(2);
                // The start of the note, three lines at most; the whole text goes into the package.
                card->contentLayout()->addWidget(
                    new ClampedLabel(note.body, 3, &TvlTextTheme::bodyMedium, &TvlPalette::text, card));
                card->contentLayout()->addWidget(new StyledLabel(feedbackLocalDate(note.createdAt),
                                                                 &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
                col->addWidget(card);
                if (!first) first = card;
                // The note is captured by value because the list belongs to the result callback,
                // which has long returned when a card is clicked. The sheet is closed before the
                // page is tested, so it goes away even if the page already has.
                QObject::connect(card, &TvlCard::clicked, content, [self, repo, sheet, note] {
                    if (*sheet) (*sheet)->close();
                    if (!self) return;
                    runAction(OverlayHost::of(self), {self->pullNotes_},
                              [repo, package = self->packageUuid_, note] {
                                  // A pulled-in note passes its own uuid along with its text,
                                  // whereas a comment typed in addComment() passes the text alone.
                                  return repo->addEntry(package, note.body, note.uuid);
                              });
                });
            }
            *sheet = host.showBottomSheet(content);
            (*sheet)->setObjectName(QStringLiteral("feedbackNotesPicker"));
            // Focus moves only once the sheet is shown, so the keyboard starts on the first note
            // offered.
            if (first) first->setFocus(Qt::OtherFocusReason);
        });
}

// Runs two actions with a file dialog between them. The controls passed to each action clear the
// busy flag only on failure, so a missing package, a cancelled file dialog and a finished export
// each clear it by hand.
void FeedbackComposerScreen::exportPackage() {
    if (busy_) return;
    std::shared_ptr<FeedbackRepository> repo = read(feedbackRepositoryProvider);
    QPointer<FeedbackComposerScreen> self(this);
    // Held apart from the page so that messages do not depend on it: if the coach leaves the
    // composer while the file is being written, the "Saved to" message can still appear.
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    setBusy(true);
    // Busy lasts from here until the export ends, however it ends; a failure clears it and shows its message.
    const auto releaseOnFailure = [self] {
        // Called once for each action, so both get controls of their own with the same release
        // rule.
        return ActionControls::busy(
            self,
            [self](bool on) {
                if (!on && self) self->setBusy(false);
            },
            BusyUntil::failure);
    };
    const QString package = packageUuid_;
    runAction(
        *host, releaseOnFailure(), [repo, package] { return repo->buildPayload(package); },
        [self, host, repo, package, releaseOnFailure](const std::optional<FeedbackPayload>& payload) {
            // No payload counts as a successful read of a package that is gone, not as a failed
            // action, so the message and the release both have to happen here.
            if (!payload) {
                if (host) {
                    host->showSnackBar(QStringLiteral("That package no longer exists."),
                                       SnackBarOptions{{}, {}, kFeedbackSnackMs});
                }
                if (self) self->setBusy(false);
                return;
            }
            // The file dialog needs the page as its parent, so the export ends here if the page
            // has closed.
            if (!self) return;
            const std::optional<QString> path = self->read(platformServicesProvider)
                                                    ->saveFileName(self, {QStringLiteral("Export feedback"),
                                                                          feedbackFileName(payload->clientName,
                                                                                           payload->feedbackDate.date()),
                                                                          QStringLiteral("Feedback package (*.tvlfeedback)"),
                                                                          QStringLiteral("Export"),
                                                                          QStringLiteral("feedback")});
            // No path means the coach backed out, which is not an error and shows no message. The
            // page is tested again because it may have closed while the dialog was waiting for an
            // answer.
            if (!path) {
                if (self) self->setBusy(false);
                return;
            }
            if (!host) return;
            // Written on a worker through a temporary file, and marked exported only once the file is whole.
            runAction(
                *host, releaseOnFailure(),
                [repo, package, payload = *payload, file = *path] {
                    // Everything the worker uses is captured by value: it runs on another thread
                    // after this callback has returned, and must not touch the page.
                    return onPool([repo, package, payload, file] {
                        try {
                            payload.writeFile(file);
                        } catch (const std::exception& e) {
                            // Turns a write error into a TvlError whose text says that saving
                            // failed, followed by the reason given by the exception.
                            throw TvlError(QStringLiteral("The package could not be saved: ") +
                                           QString::fromUtf8(e.what()));
                        }
                        // Stands outside the try, so a failure to mark the package is not reported
                        // as a failure to save the file. By then the file has been written.
                        resultOf(repo->markExported(package, file));
                    });
                },
                [self, host, file = *path] {
                    if (host) host->showSnackBar(QStringLiteral("Saved to ") + file, SnackBarOptions{{}, {}, kFeedbackSnackMs});
                    if (self) self->setBusy(false);
                });
        });
}

// --- the dialogs ---------------------------------------------------------------------------------------------------

TvlDialog* askNewFeedbackPackage(QWidget* from, std::function<void(std::optional<std::pair<QString, QString>>)> answer) {
    // Asks for the title and summary of a new package. Neither is required: the answer may hold
    // empty strings, which the caller stores as none.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("newFeedbackContent"));
    content->setMinimumWidth(320);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(feedbackFieldLabel(QStringLiteral("Title"), content));
    auto* title = new QLineEdit(content);
    title->setObjectName(QStringLiteral("newFeedbackTitle"));
    title->setAccessibleName(QStringLiteral("Title"));
    title->setPlaceholderText(QStringLiteral("Week 6 review"));
    col->addWidget(title);
    QLabel* limit = plainLabel(QString(), content, QStringLiteral("newFeedbackTitleLimit"));
    followTextStyle(*limit, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    limitOneLineText(*title, *limit);
    col->addWidget(limit);
    col->addWidget(feedbackFieldLabel(QStringLiteral("Summary"), content));
    QPlainTextEdit* summary = feedbackTextBox(QStringLiteral("newFeedbackSummary"), QStringLiteral("Summary"),
                                              QStringLiteral("The short version, before the detail."), 2, 5, content);
    col->addWidget(summary);

    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Prepare feedback"));
    dialog->setObjectName(QStringLiteral("newFeedbackDialog"));
    // Made after the dialog because it is tied to it. Cancel, Create and Return in the title field
    // all end through this one function.
    const auto finish = answerOnce<std::pair<QString, QString>>(dialog, std::move(answer));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); })
        ->setObjectName(QStringLiteral("newFeedbackCancel"));
    const auto create = [finish, title, summary] {
        // Trims both texts, so "  Week 6 " becomes "Week 6" and a blank field becomes an empty
        // string.
        finish(std::pair<QString, QString>(title->text().trimmed(), summary->toPlainText().trimmed()));
    };
    dialog->addButton(QStringLiteral("Create"), TvlDialog::Role::primary, create)
        ->setObjectName(QStringLiteral("newFeedbackCreate"));
    // Return confirms from the one-line title only; in the summary it starts a new line. The
    // dialog is the connection's context, so the connection ends with it.
    QObject::connect(title, &QLineEdit::returnPressed, dialog, create);
    title->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// The answer tells two cases apart: none for Cancel, and a trimmed string, possibly empty, for
// Add. Return has no shortcut here because it starts a new line in the comment box.
TvlDialog* askFeedbackComment(QWidget* from, std::function<void(std::optional<QString>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("feedbackCommentContent"));
    content->setMinimumWidth(340);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    QPlainTextEdit* text = feedbackTextBox(QStringLiteral("feedbackCommentText"), QStringLiteral("Comment"),
                                           QStringLiteral("What went well, what to change, what to watch\u2026"), 3, 8,
                                           content);
    col->addWidget(text);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Write something"));
    dialog->setObjectName(QStringLiteral("feedbackCommentDialog"));
    const auto finish = answerOnce<QString>(dialog, std::move(answer));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); })
        ->setObjectName(QStringLiteral("feedbackCommentCancel"));
    dialog->addButton(QStringLiteral("Add"), TvlDialog::Role::primary,
                      [finish, text] { finish(text->toPlainText().trimmed()); })
        ->setObjectName(QStringLiteral("feedbackCommentAdd"));
    text->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// Registers how the feedback page is opened, so other pages can reach it through coachOpeners()
// without knowing its class. This has to run before openClientFeedback is first called. The widget
// passed in serves only to find the page stack; outside one, nothing is created.
void installFeedbackOpeners() {
    coachOpeners().openClientFeedback = [](QWidget* from, ProviderScope& scope, const QString& clientUuid,
                                           const QString& displayName) {
        PageStack* stack = PageStack::of(from);
        if (!stack) return;
        auto* screen = new ClientFeedbackScreen(scope, clientUuid, displayName);
        stack->push(screen);
        // Focus goes to the list rather than the page, so the keyboard can move through the
        // packages straight away.
        screen->list()->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace tvl
