/*
 * Lists the feedback packages stored on the device, imports one from a file the user picks, and
 * shows a single package on a page of its own. Both screens get their rows in rebuild() from the
 * same provider and compare them with shown_, so widgets are made anew only when the data differ.
 * Writes go to the repository through runAction and do not touch the widgets that show a package:
 * those follow the rows. A card passes only the package's uuid to the second screen, which looks
 * the row up itself.
 */
#include "features/feedback/feedback_screen.h"

#include "data/repositories/coaching/feedback_repository.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "platform/futures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/clamped_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/coaching/coach_money_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tvl {

namespace {

// Fixed English names, so a date reads the same whatever the system's locale; the index is QDate's
// month less one.
const char* const kFeedbackMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString feedbackItems(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

// The business name wins over the coach's own name. An empty string counts as missing, so a caller
// that joins the parts never gets a blank one in front of a separator.
std::optional<QString> feedbackCoach(const ReceivedFeedbackData& row) {
    if (row.coachBusiness && !row.coachBusiness->isEmpty()) return row.coachBusiness;
    if (row.coachName && !row.coachName->isEmpty()) return row.coachName;
    return std::nullopt;
}

// An empty title is treated like a missing one, so neither the card nor the page's bar is left
// blank.
QString feedbackTitle(const ReceivedFeedbackData& row) {
    return row.title && !row.title->isEmpty() ? *row.title : QStringLiteral("Feedback");
}

// "NEW" in the accent colour on a pale accent pill.
class FeedbackNewBadge final : public QLabel {
public:
    explicit FeedbackNewBadge(QWidget* parent) : QLabel(QStringLiteral("NEW"), parent) {
        setObjectName(QStringLiteral("feedbackNew"));
        followTextStyle(*this, &TvlTextTheme::labelSmall, &TvlPalette::accent);
        setContentsMargins(6, 2, 6, 2);
        // The badge stays at the size of its text and margins, so the pill is not stretched by the
        // row it stands in.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read from the theme at each paint rather than kept, so a repaint after a change of theme
        // uses the new accent.
        QColor fill = ThemeHost::instance().palette().accent;
        fill.setAlphaF(0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 4, 4);
        // Only one painter may be active on a widget at a time, and QLabel opens its own to draw
        // the text. The pill has to be finished first, which also puts it behind the text.
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

// Kinds are matched exactly, case included. One that is not listed here still gets a heading,
// "Note", so its item can be shown.
QString feedbackKindLabel(const QString& kind) {
    if (kind == QLatin1String("comment")) return QStringLiteral("Comment");
    if (kind == QLatin1String("exerciseComment")) return QStringLiteral("On an exercise");
    if (kind == QLatin1String("progressComment")) return QStringLiteral("On your progress");
    if (kind == QLatin1String("recommendation")) return QStringLiteral("Suggestion");
    if (kind == QLatin1String("checkInResponse")) return QStringLiteral("On your check-in");
    return QStringLiteral("Note");
}

// The day is the one in the user's time zone: 0 ms gives "1 Jan 1970" in UTC, but "31 Dec 1969" in
// a zone behind it.
QString feedbackDateText(qint64 ms) {
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
    return QString::number(d.day()) + QLatin1Char(' ') + QLatin1String(kFeedbackMonths[d.month() - 1]) +
           QLatin1Char(' ') + QString::number(d.year());
}

// The coach and the archived mark are left out when they do not apply, and joining a list keeps
// the separators right: with neither, the line is just the date and, say, "1 item".
QString feedbackCardLine(const ReceivedFeedbackData& row, int items) {
    QStringList parts;
    if (const std::optional<QString> coach = feedbackCoach(row)) parts << *coach;
    parts << feedbackDateText(row.feedbackDate) << feedbackItems(items);
    if (row.archived) parts << QStringLiteral("archived");
    return parts.join(QStringLiteral(" \u00b7 "));
}

// One item without a coach's name gives "Imported 1 item."; the full stop is added last because
// the name is optional.
QString feedbackImportedMessage(const FeedbackPayload& payload) {
    QString text = QStringLiteral("Imported ") + feedbackItems(payload.items.size());
    if (payload.coachName && !payload.coachName->isEmpty()) text += QStringLiteral(" from ") + *payload.coachName;
    return text + QLatin1Char('.');
}

FeedbackScreen::FeedbackScreen(ProviderScope& scope, QWidget* parent)
    : StatePage(scope, QStringLiteral("feedback"), nullptr, &TvlTextTheme::bodyMedium, parent) {
    QVBoxLayout* page = column();
    page->setSpacing(12);
    page->addWidget(new StyledLabel(QStringLiteral("A coach sends feedback as a single .tvlfeedback file. Open it here "
                                                   "and it is stored on this device. Nothing is downloaded and nothing "
                                                   "is sent back."),
                                    &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    // The cards have a container of their own, so rebuild() can clear them all and leave the text
    // above and the toggle below in place.
    cards_ = new QWidget(this);
    cards_->setObjectName(QStringLiteral("feedbackPackages"));
    auto* cardColumn = new QVBoxLayout(cards_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    page->addWidget(cards_);
    archivedToggle_ = new TvlButton(QStringLiteral("Show archived"), TvlButton::Variant::text, this);
    archivedToggle_->setObjectName(QStringLiteral("feedbackArchivedToggle"));
    page->addWidget(archivedToggle_, 0, Qt::AlignLeft);
    connect(archivedToggle_, &QAbstractButton::clicked, this, [this] {
        showArchived_ = !showArchived_;
        // Both lists can hold the same rows, for instance none at all, while the text for an empty
        // list differs. Without the reset rebuild() would see no change and keep the old text.
        shown_.reset();
        rebuild();
    });
    addFab(icon(u"file_open"), QStringLiteral("Open a package"), QStringLiteral("feedbackOpen"));
    connect(fab(), &QAbstractButton::clicked, this, &FeedbackScreen::importPackage);
    // The base page starts on its loading ring. This screen switches to the content once and stays
    // there, so the introduction and the toggle are there whatever the list holds.
    showContent();
    rebuild();
}

// Keeps the count per package so that the items are not taken out of the payload again for each
// card that is drawn. The hash of the payload is stored with the count: when the payload changes
// the hash no longer matches, and the insert replaces the old entry under the same uuid.
int FeedbackScreen::itemCount(const ReceivedFeedbackData& row) {
    const size_t stamp = qHash(row.payloadJson.value_or(QString()));
    auto it = counts_.find(row.uuid);
    if (it == counts_.end() || it->first != stamp)
        it = counts_.insert(row.uuid, {stamp, int(FeedbackRepository::itemsOf(row).size())});
    return it->second;
}

void FeedbackScreen::rebuild() {
    // The button names what a click will do, not what the list shows now.
    archivedToggle_->setText(showArchived_ ? QStringLiteral("Hide archived") : QStringLiteral("Show archived"));
    archivedToggle_->setGlyph(icon(showArchived_ ? u"visibility_off" : u"archive"));
    const AsyncValue<QList<ReceivedFeedbackData>>& rows = watch(receivedFeedbackProvider(showArchived_));
    // While there is no value the list counts as empty.
    const QList<ReceivedFeedbackData> now = rows.valueOrNull().value_or(QList<ReceivedFeedbackData>{});
    // Before the first run and after a reset shown_ holds nothing, which differs even from an
    // empty list, so the text for an empty list is still drawn. Later runs with equal rows keep
    // the cards as they are.
    if (shown_ == now) return;
    shown_ = now;
    clearLayout(cards_->layout());
    if (now.isEmpty()) {
        auto* none = new StyledLabel(showArchived_ ? QStringLiteral("Nothing here, archived or otherwise.")
                                                   : QStringLiteral("No feedback yet."),
                                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, cards_);
        none->setObjectName(QStringLiteral("feedbackNone"));
        cards_->layout()->addWidget(none);
        return;
    }
    for (const ReceivedFeedbackData& row : now) cards_->layout()->addWidget(packageCard(row));
}

// Builds one card from a row. The unread state shows twice, as the accent border and as the badge,
// and both come from the same flag.
QWidget* FeedbackScreen::packageCard(const ReceivedFeedbackData& row) {
    auto* card = new TvlCard(cards_);
    card->setObjectName(QStringLiteral("feedbackPackage_") + row.uuid);
    card->setClickable(true);
    card->setAccentBorder(!row.reviewed);
    card->setAccessibleName(feedbackTitle(row));
    QVBoxLayout* lines = card->contentLayout();
    lines->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = new StyledLabel(feedbackTitle(row), &TvlTextTheme::titleSmall, &TvlPalette::text, card);
    title->setObjectName(QStringLiteral("feedbackTitle"));
    // The title takes all the width the badge leaves; the badge stays at the top when the title
    // needs more height.
    top->addWidget(title, 1);
    if (!row.reviewed) top->addWidget(new FeedbackNewBadge(card), 0, Qt::AlignTop);
    lines->addLayout(top);
    auto* line = new StyledLabel(feedbackCardLine(row, itemCount(row)), &TvlTextTheme::labelMedium,
                                 &TvlPalette::textMuted, card);
    line->setObjectName(QStringLiteral("feedbackLine"));
    lines->addWidget(line);
    if (row.summary && !row.summary->isEmpty()) {
        // At most three lines of the summary; the whole text is on the package's page.
        auto* summary = new ClampedLabel(*row.summary, 3, &TvlTextTheme::bodySmall, &TvlPalette::text, card);
        summary->setObjectName(QStringLiteral("feedbackSummary"));
        lines->addWidget(summary);
    }
    ProviderScope& s = scope();
    // The uuid is copied because the row is only a reference into the caller's list, which is gone
    // by the time of a click. The scope is captured by reference and has to outlive the card.
    const QString uuid = row.uuid;
    connect(card, &TvlCard::clicked, this, [this, &s, uuid] {
        // Without a page stack around this screen a click does nothing.
        if (PageStack* stack = PageStack::of(this)) stack->push(new ReceivedFeedbackScreen(s, uuid));
    });
    return card;
}

// Runs in two parts: the profile, the path, the repository and the time are gathered here, then a
// worker does the reading and storing with copies of them, so it needs neither the screen nor the
// scope.
void FeedbackScreen::importPackage() {
    const AsyncValue<std::optional<UserProfile>>& profile = read(primaryProfileProvider);
    // A package is stored for a profile. Until one is loaded the button does nothing, and no file
    // dialog opens whose choice could not be used.
    if (!profile.hasData() || !profile.value()) return;
    // Copied before the dialog opens, since the profile is a reference to the provider's value and
    // that may be replaced meanwhile.
    const QString profileUuid = profile.value()->uuid;
    const std::shared_ptr<PlatformServices> services = read(platformServicesProvider);
    const std::optional<QString> path = services->openFileName(
        this, {QStringLiteral("Open a feedback package"), QString(),
               QStringLiteral("Feedback package (*.tvlfeedback *.json)"), QStringLiteral("Open"),
               QStringLiteral("feedback")});
    // No path means the user chose no file, so nothing is reported.
    if (!path) return;
    const std::shared_ptr<FeedbackRepository> repo = read(feedbackRepositoryProvider);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs(), Qt::LocalTime);
    // The result is announced through the window's host and not through this screen, so the
    // message still appears if the screen was closed during the import. The pointer is guarded in
    // case the host has gone too.
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    // The file is read, decoded and stored on a worker; the button is held until then. A refusal of the format is
    // shown as the decoder words it, any other failure after "That file could not be read: ".
    runAction(
        OverlayHost::of(this), {fab()},
        [repo, file = *path, now, profileUuid] {
            return QtConcurrent::run([repo, file, now, profileUuid] {
                try {
                    FeedbackPayload payload = FeedbackPayload::readFile(file, now);
                    // The import comes before the message is built, so when it throws, the error
                    // leaves the worker and no success text is made.
                    resultOf(repo->importPayload(payload, profileUuid));
                    return feedbackImportedMessage(payload);
                } catch (const FeedbackFormatException&) {
                    throw;
                } catch (const std::exception& e) {
                    throw TvlError(QStringLiteral("That file could not be read: ") + QString::fromUtf8(e.what()));
                }
            });
        },
        [host](const QString& message) {
            if (host) host->showSnackBar(message);
        });
}

ReceivedFeedbackScreen::ReceivedFeedbackScreen(ProviderScope& scope, QString receivedUuid, QWidget* parent)
    : RecordPage(scope, QStringLiteral("receivedFeedback"), QString(), parent, &TvlTextTheme::bodyMedium),
      uuid_(std::move(receivedUuid)) {
    rebuild();
}

// Picks one of three outcomes: the ring, the message that the package is gone, or the package
// itself.
void ReceivedFeedbackScreen::rebuild() {
    // Archived rows are asked for as well. Otherwise archiving the package from this page would
    // make the page report it as gone.
    const AsyncValue<QList<ReceivedFeedbackData>>& rows = watch(receivedFeedbackProvider(true));
    if (rows.isLoading()) {
        // A ring while the packages are read, rather than a moment of "no longer here" on every opening.
        showLoading();
        return;
    }
    std::optional<ReceivedFeedbackData> row;
    for (const ReceivedFeedbackData& r : rows.valueOrNull().value_or(QList<ReceivedFeedbackData>{}))
        if (r.uuid == uuid_) row = r;
    if (!row) {
        // Forgetting the row makes the page build itself again should the same package come back.
        // The actions go with the title, since they would write to a row that does not exist.
        shown_.reset();
        appBar()->setTitle(QString());
        appBar()->clearActions();
        showMessage(QStringLiteral("That package is no longer here."), false);
        return;
    }
    // An unchanged row keeps its widgets, and with them any text the user has selected. A change
    // in the row, such as its read mark, builds the page and its actions anew.
    if (shown_ == row) return;
    shown_ = row;
    showPackage(*row);
}

// Fills the bar and the column from scratch for the given row. It runs again after each change of
// the row, so whatever it adds must be cleared first: the actions here, the column further down.
void ReceivedFeedbackScreen::showPackage(const ReceivedFeedbackData& row) {
    appBar()->setTitle(feedbackTitle(row));
    appBar()->clearActions();
    ProviderScope& s = scope();
    const QString uuid = row.uuid;
    // The actions hold the state as it was drawn and write its opposite. Two quick clicks on an
    // unread package therefore both mark it as read, instead of the second undoing the first; the
    // buttons made for the changed row carry the new state.
    const bool reviewed = row.reviewed;
    const bool archived = row.archived;
    QPointer<ReceivedFeedbackScreen> self(this);
    appBar()->addAction(icon(reviewed ? u"mark_email_read" : u"mark_email_unread"),
                        reviewed ? QStringLiteral("Mark as unread") : QStringLiteral("Mark as read"),
                        [self, &s, uuid, reviewed] {
                            if (!self) return;
                            runAction(OverlayHost::of(self), {},
                                      [&s, uuid, reviewed] { return s.read(feedbackRepositoryProvider)->setReviewed(uuid, !reviewed); });
                        });
    // Added without a handler because the menu is placed at this button, and the pointer to it
    // exists only once addAction has returned.
    QToolButton* more = appBar()->addAction(icon(u"more_vert"), QStringLiteral("More"), {});
    more->setObjectName(QStringLiteral("receivedFeedbackMenu"));
    connect(more, &QToolButton::clicked, this, [this, &s, uuid, archived, more] {
        // An entry may be chosen when the page is already gone, so each one checks this pointer
        // before it acts.
        QPointer<ReceivedFeedbackScreen> guard(this);
        showMenuAt(this, QStringLiteral("receivedFeedbackOptions"),
                   {{QStringLiteral("feedbackArchive"), icon(archived ? u"unarchive" : u"archive"),
                     archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"),
                     [guard, &s, uuid, archived] {
                         if (!guard) return;
                         runAction(OverlayHost::of(guard), {}, [&s, uuid, archived] {
                             return s.read(feedbackRepositoryProvider)->setArchived(uuid, !archived);
                         });
                     }},
                    {QStringLiteral("feedbackDelete"), icon(u"delete_outline"), QStringLiteral("Delete"),
                     [guard, uuid] {
                         if (guard) guard->confirmDelete(uuid);
                     }}},
                   more, MenuWhenNarrow::sheet);
    });

    QVBoxLayout* page = column();
    clearLayout(page);
    page->setSpacing(12);
    // Same order as on the card, coach before date, but without the item count, as the items
    // themselves follow.
    QStringList head;
    if (const std::optional<QString> coach = feedbackCoach(row)) head << *coach;
    head << feedbackDateText(row.feedbackDate);
    page->addWidget(new StyledLabel(head.join(QStringLiteral(" \u00b7 ")), &TvlTextTheme::labelMedium,
                                    &TvlPalette::textMuted, this));
    if (row.summary && !row.summary->isEmpty()) {
        auto* summary = new StyledLabel(*row.summary, &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
        summary->setObjectName(QStringLiteral("receivedFeedbackSummary"));
        summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        page->addWidget(summary);
    }
    const QList<FeedbackItem> items = FeedbackRepository::itemsOf(row);
    if (items.isEmpty()) {
        // The two texts tell a package whose payload is there but yields no items from one that
        // has no payload stored.
        auto* none = new StyledLabel(row.payloadJson ? QStringLiteral("This package has no items in it, or its contents "
                                                                      "can no longer be read.")
                                                     : QStringLiteral("This package was stored without its contents."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        none->setObjectName(QStringLiteral("receivedFeedbackNoItems"));
        page->addWidget(none);
    }
    for (const FeedbackItem& item : items) {
        auto* tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("feedbackItem"));
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(2);
        // The heading is the kind's label in capitals: "exerciseComment" becomes "ON AN EXERCISE".
        auto* kind = new StyledLabel(feedbackKindLabel(item.kind).toUpper(), &TvlTextTheme::labelSmall,
                                     &TvlPalette::textSubtle, tile);
        kind->setObjectName(QStringLiteral("feedbackItemKind"));
        lines->addWidget(kind);
        // The label is optional, and an empty one would leave a blank line between the heading and
        // the text.
        if (item.label && !item.label->isEmpty())
            lines->addWidget(new StyledLabel(*item.label, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, tile));
        auto* body = new StyledLabel(item.body, &TvlTextTheme::bodyMedium, &TvlPalette::text, tile);
        body->setObjectName(QStringLiteral("feedbackItemBody"));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lines->addWidget(body);
        page->addWidget(tile);
    }
    page->addWidget(new StyledLabel(
        QStringLiteral("Feedback packages hold text only. Anything your coach referred to \u2014 an exercise, a "
                       "measurement \u2014 is named in their words and is not linked to your own records, because an "
                       "identifier from their database would not mean the same thing in yours."),
        &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
    // The page may still be on the ring or on the message, so it switches only when the column is
    // filled.
    showContent();
}

// Deletes in three steps, each of which waits for the one before: the user's answer, the write,
// and leaving the page. The page can be closed during the first two, so the guarded pointer is
// checked again after each.
void ReceivedFeedbackScreen::confirmDelete(const QString& uuid) {
    ConfirmationRequest request;
    request.title = QStringLiteral("Delete this feedback?");
    request.message = QStringLiteral("It is removed from this device. If you still have the file your coach sent, you "
                                     "can open it again.");
    request.confirmLabel = QStringLiteral("Delete");
    request.cancelLabel = QStringLiteral("Cancel");
    QPointer<ReceivedFeedbackScreen> self(this);
    ProviderScope& s = scope();
    read(platformServicesProvider)->confirm(this, request, [self, &s, uuid](bool yes) {
        // Nothing is deleted when the answer is no, nor when the page closed before the answer
        // came.
        if (!yes || !self) return;
        runAction(OverlayHost::of(self), {}, [&s, uuid] { return s.read(feedbackRepositoryProvider)->deleteReceived(uuid); },
                  [self] {
                      // Reached only after a successful delete. If the write fails the page stays
                      // open, with the error in the snack bar, and the user can try again.
                      if (self) self->leave();
                  });
    });
}

}  // namespace tvl
