/*
 * Shows one client as a long page and runs the coach's actions on it. The constructor builds the
 * widgets once; rebuild() then fills them from the client, notes and sessions providers, or hides
 * the actions and shows a message when there is no client. Lists of the notes and sessions on show
 * are kept beside their rows, so a row index leads back to a record. Actions read the current
 * client, ask through a dialog, menu or picker, and write through the coach actions. Code that
 * resumes after such a wait first checks that the page still exists.
 */
#include "features/coach/clients/client_detail_screen.h"

#include "features/coach/clients/client_rows.h"
#include "features/coach/clients/client_sections.h"
#include "features/coach/clients/client_texts.h"
#include "features/coach/coach_openers.h"
#include "features/common/field_widgets.h"
#include "features/common/import_screen.h"
#include "features/common/menu.h"
#include "features/common/page_navigation.h"
#include "features/common/text_limit.h"
#include "features/common/write_action.h"
#include "platform/futures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/calendar.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "state/coaching/coach_actions.h"
#include "state/services/platform_providers.h"
#include "state/transfer/transfer_providers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// Keeps the tag dialog short when many tags are in use.
constexpr int kClientTagSuggestions = 12;

QLabel* clientSelectableLine(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The text comes from the client record, so it is set as plain text and any markup in it
    // appears literally. The line stays selectable by mouse and keyboard so that an address or
    // number can be copied.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    return label;
}

ClientRowTexts clientSessionRow(const ScheduledSession& s, bool past) {
    ClientRowTexts row;
    row.key = s.uuid;
    row.headline = client_texts::sessionTitle(s);
    row.supporting = client_texts::sessionSubtitle(s);
    row.struck = s.status == SessionStatus::cancelled;
    // The menu mark is shown when the session has choices. openSessionMenu() asks the same
    // function and opens nothing when it is empty, so the mark and the menu agree as long as both
    // pass the same `past` value.
    if (!client_texts::sessionMenu(s, past).isEmpty()) row.trailing = QStringLiteral("\u22ee");
    return row;
}

}  // namespace

bool openClientDetail(QWidget* from, ProviderScope& scope, const QString& clientUuid) {
    PageStack* stack = PageStack::of(from);
    // Returns before the page is made, because a page without a parent or a stack would have no
    // owner. The false result tells the caller that nothing opened.
    if (!stack) return false;
    auto* page = new ClientDetailScreen(scope, clientUuid);
    stack->push(page);
    // Puts the keyboard on the page so that Escape reaches its key handler.
    page->setFocus(Qt::OtherFocusReason);
    return true;
}

// --- the dialogs ----------------------------------------------------------------------------------------------------

void showClientTagDialog(QWidget* from, const QStringList& suggestions, std::function<void(QString)> answer) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("clientTagContent"));
    content->setMinimumWidth(300);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLineEdit* field = addLabelledField(column, content, QStringLiteral("Tag"), QStringLiteral("clientTagField"),
                                        QStringLiteral("online, powerlifting, Tuesday 6am\u2026"));
    auto* reason = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, content,
                              QStringLiteral("clientTagFieldCap"));
    column->addWidget(reason);
    limitOneLineText(*field, *reason);
    QList<TvlChip*> chips;
    if (!suggestions.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(new StyledLabel(QStringLiteral("Already used"), &TvlTextTheme::labelSmall, &TvlPalette::textMuted,
                                     content, QStringLiteral("clientTagSuggestionsCaption")));
        auto* box = new QWidget(content);
        auto* flow = new FlowLayout(box);
        flow->setContentsMargins(0, 0, 0, 0);
        // Takes the first twelve in the order given: 15 suggestions show 12, and 5 show all 5. The
        // caller has already left out the tags the client has.
        for (const QString& tag : suggestions.mid(0, kClientTagSuggestions)) {
            auto* chip = new TvlChip(tag, TvlChip::Kind::action, box);
            chip->setObjectName(QStringLiteral("clientTagSuggestion"));
            flow->addWidget(chip);
            chips.append(chip);
        }
        column->addWidget(box);
    }
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Add a tag"));
    dialog->setObjectName(QStringLiteral("clientTagDialog"));
    // The handlers for Add, Return and each chip hold copies of `finish`; sharing the answer
    // function gives them one callable instead of a copy each.
    auto shared = std::make_shared<std::function<void(QString)>>(std::move(answer));
    auto finish = [dialog, shared](const QString& text) {
        // Add, Return and a chip can all end the dialog. Whichever comes first closes it, and a
        // further one that arrives while it is closing is dropped, so a tag is not answered twice.
        if (dialog->isClosing()) return;
        dialog->close(QVariant(true));
        // The text is passed on as typed. Trimming and the refusal of empty or repeated tags are
        // left to the receiver, as addTag() does.
        if (*shared) (*shared)(text);
    };
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text)->setObjectName(QStringLiteral("clientTagCancel"));
    dialog->addButton(QStringLiteral("Add"), TvlDialog::Role::primary, [field, finish] { finish(field->text()); })
        ->setObjectName(QStringLiteral("clientTagAdd"));
    // The dialog is the context of this connection and of the chips' ones, so they end with it and
    // its plain pointer stays valid inside them.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [field, finish] { finish(field->text()); });
    for (TvlChip* chip : chips) {
        QObject::connect(chip, &QAbstractButton::clicked, dialog, [chip, finish] { finish(chip->text()); });
    }
    field->setFocus(Qt::OtherFocusReason);
}

void showClientNoteDialog(QWidget* from, std::function<void(QString, bool)> answer) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("clientNoteContent"));
    content->setFixedWidth(360);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* text = new QPlainTextEdit(content);
    text->setObjectName(QStringLiteral("clientNoteText"));
    text->setAccessibleName(QStringLiteral("Note"));
    text->setPlaceholderText(QStringLiteral("What happened, what to watch, what to change\u2026"));
    text->setTabChangesFocus(true);
    // Room for five lines of text plus 16 pixels, measured in the editor's own font.
    text->setFixedHeight(QFontMetrics(text->font()).lineSpacing() * 5 + 16);
    column->addWidget(text);
    auto* shareable = new SwitchRow(QStringLiteral("Shareable with the client"),
                                    QStringLiteral("Off by default. A private note is never included when you send "
                                                   "anything to the client."),
                                    content);
    shareable->setObjectName(QStringLiteral("clientNoteShareable"));
    column->addWidget(shareable);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Add a note"));
    dialog->setObjectName(QStringLiteral("clientNoteDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text)->setObjectName(QStringLiteral("clientNoteCancel"));
    dialog
        ->addButton(QStringLiteral("Save"), TvlDialog::Role::primary,
                    [dialog, text, shareable, answer = std::move(answer)] {
                        // The text and the switch are read before the close, since both widgets
                        // are part of the dialog's content. A note of blanks becomes an empty body
                        // and still calls the answer, so the receiver must handle it.
                        const QString body = text->toPlainText().trimmed();
                        const bool share = shareable->isChecked();
                        dialog->close(QVariant(true));
                        if (answer) answer(body, share);
                    })
        ->setObjectName(QStringLiteral("clientNoteSave"));
    text->setFocus(Qt::OtherFocusReason);
}

// --- the page -------------------------------------------------------------------------------------------------------

ClientDetailScreen::ClientDetailScreen(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : StatePage(scope, QStringLiteral("clientDetail"), new AppBar, &TvlTextTheme::bodyMedium, parent),
      clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientDetailScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // The cast holds because the initialiser above gave the base an AppBar as its top bar.
    bar_ = static_cast<AppBar*>(topBar());
    bar_->setObjectName(QStringLiteral("clientDetailBar"));
    // The actions come first in the Tab order; they show once the client is read.
    importButton_ = bar_->addAction(icon(u"upload_file"), QString(), [this] { importPackage(); });
    importButton_->setObjectName(QStringLiteral("clientImportPackage"));
    QToolButton* feedback = bar_->addAction(icon(u"rate_review"), QString(), [this] {
        // The click checks again for both the client and the opener: client_ is empty until the
        // client is read and after it has gone, and the opener is a function that may not be set.
        if (client_ && coachOpeners().openClientFeedback) {
            coachOpeners().openClientFeedback(this, this->scope(), clientUuid_, client_->displayName);
        }
    });
    feedback->setObjectName(QStringLiteral("clientFeedback"));
    QToolButton* menu =
        bar_->addAction(icon(u"more_vert"), QStringLiteral("Change the status"), [this] { openStatusMenu(); });
    menu->setObjectName(QStringLiteral("clientStatusMenu"));
    statusButton_ = menu;

    QVBoxLayout* col = column();
    // The widgets are parented to the widget that carries the column layout, not to the page
    // itself, so they belong with the content that layout arranges.
    QWidget* page = col->parentWidget();

    // The details panel.
    TvlCard* details = new TvlCard(page);
    details->setObjectName(QStringLiteral("clientDetails"));
    status_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, details);
    status_->setObjectName(QStringLiteral("clientStatusCaption"));
    details->contentLayout()->addWidget(status_);
    email_ = clientSelectableLine(details, QStringLiteral("clientEmail"));
    phone_ = clientSelectableLine(details, QStringLiteral("clientPhone"));
    details->contentLayout()->addWidget(email_);
    details->contentLayout()->addWidget(phone_);
    since_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, details);
    since_->setObjectName(QStringLiteral("clientSince"));
    details->contentLayout()->addWidget(since_);
    col->addWidget(details);

    // The tags.
    tagBox_ = new QWidget(page);
    tagBox_->setObjectName(QStringLiteral("clientTags"));
    tagFlow_ = new FlowLayout(tagBox_);
    tagFlow_->setContentsMargins(0, 4, 0, 4);
    addTag_ = new TvlChip(QStringLiteral("Add a tag"), TvlChip::Kind::action, tagBox_);
    addTag_->setObjectName(QStringLiteral("clientAddTag"));
    addTag_->setLeadingIcon(icon(u"add"));
    connect(addTag_, &QAbstractButton::clicked, this, &ClientDetailScreen::addTag);
    tagFlow_->addWidget(addTag_);
    tagHint_ = new StyledLabel(QStringLiteral("Your own labels — they are never shown to the client."),
                               &TvlTextTheme::labelSmall, &TvlPalette::textMuted, tagBox_);
    tagHint_->setObjectName(QStringLiteral("clientTagHint"));
    tagFlow_->addWidget(tagHint_);
    col->addWidget(tagBox_);

    // The sessions.
    col->addWidget(clientHeading(QStringLiteral("Upcoming"), page, QStringLiteral("clientUpcomingHeading")));
    upcoming_ = std::make_unique<ClientBlockRows>(col, page, QStringLiteral("clientUpcoming"),
                                                  QStringLiteral("Nothing booked."));
    // Both session lists share one menu function. The flag says which of the two stored lists the
    // row index refers to, so it must match the list that sent the signal.
    connect(upcoming_->view(), &RowListView::rowChosen, this, [this](int row) { openSessionMenu(false, row); });
    col->addWidget(clientHeading(QStringLiteral("Past sessions"), page, QStringLiteral("clientPastHeading")));
    past_ = std::make_unique<ClientBlockRows>(col, page, QStringLiteral("clientPast"), QStringLiteral("None yet."));
    connect(past_->view(), &RowListView::rowChosen, this, [this](int row) { openSessionMenu(true, row); });

    // The blocks of the other features.
    col->addWidget(clientHeading(QStringLiteral("Medical"), page, QStringLiteral("clientMedicalHeading")));
    // These blocks get the scope and the client's uuid, not the client record, so they can be
    // built here before the client has been read.
    col->addWidget(new ClientMedicalBlock(scope, clientUuid_, page));
    col->addWidget(new ClientPlanBlock(scope, clientUuid_, page));
    col->addWidget(new ClientCheckInsBlock(scope, clientUuid_, page));
    col->addWidget(new ClientBillingBlock(scope, clientUuid_, page));
    TvlButton* openDocuments = addClientHeadingRow(col, page, QStringLiteral("Documents"), QStringLiteral("Open"),
                                                   QStringLiteral("folder_open"), QStringLiteral("clientDocuments"));
    connect(openDocuments, &QAbstractButton::clicked, this, [this] {
        // The opener is looked up at the click, and without one the click does nothing.
        if (coachOpeners().openClientDocuments) coachOpeners().openClientDocuments(this, this->scope(), clientUuid_);
    });
    col->addWidget(new ClientDocumentsBlock(scope, clientUuid_, page));

    // The notes.
    addNote_ = addClientHeadingRow(col, page, QStringLiteral("Notes"), QStringLiteral("Add"), QStringLiteral("add"),
                                   QStringLiteral("clientNotes"));
    connect(addNote_, &QAbstractButton::clicked, this, &ClientDetailScreen::addNote);
    noteList_ = new SwipeRowList(page);
    noteList_->setAccessibleName(QStringLiteral("Notes"));
    // The list is made first and handed in, because the notes use a list whose rows can be swiped,
    // unlike the two session lists.
    notes_ = std::make_unique<ClientBlockRows>(col, page, QStringLiteral("clientNotes"), QStringLiteral("No notes yet."),
                                               noteList_);
    connect(noteList_, &SwipeRowList::rowSwiped, this, [this](int row) {
        // The row is checked against shownNotes_, the list the rows were made from. A swipe
        // deletes the note without asking first. The uuid is copied into the action, so a new
        // delivery that replaces the list cannot change which note is deleted.
        if (row < 0 || row >= shownNotes_.size()) return;
        std::shared_ptr<CoachActions> actions = read(coachActionsProvider);
        runAction(OverlayHost::of(this), {noteList_},
                  [actions, uuid = shownNotes_.at(row).uuid] { return actions->deleteNote(uuid); });
    });
    col->addWidget(new StyledLabel(QStringLiteral("Notes are private to you unless you mark one shareable. Nothing "
                                                  "about this client is sent anywhere."),
                                   &TvlTextTheme::labelSmall, &TvlPalette::textMuted, page));

    addFab(icon(u"event_available"), QStringLiteral("Book a session"), QStringLiteral("clientBook"));
    connect(fab(), &QAbstractButton::clicked, this, &ClientDetailScreen::book);
    // Must come last: it fills the widgets made above and shows or hides the floating button.
    rebuild();
}

ClientDetailScreen::~ClientDetailScreen() = default;

void ClientDetailScreen::showEvent(QShowEvent* event) {
    StatePage::showEvent(event);
    // Done on each show because the page is constructed before it is pushed, so the constructor
    // cannot know whether a back arrow belongs.
    showBackWhenPushed(this, bar_);
}

void ClientDetailScreen::keyPressEvent(QKeyEvent* event) {
    // An Escape that closed the page ends here; passing it on would let the base handle the same
    // key again.
    if (popOnEscape(this, event)) return;
    StatePage::keyPressEvent(event);
}

void ClientDetailScreen::rebuild() {
    // All three are watched before the first branch, so the page watches the same providers
    // whether it is showing the client, an error or the loading state.
    const auto& client = watch(clientProvider(clientUuid_));
    const auto& notes = watch(clientNotesProvider(clientUuid_));
    const auto& sessions = watch(clientScheduleProvider(clientUuid_));
    // Two conditions, because a finished read can still deliver no client. Only the client decides
    // whether the page shows; the notes and sessions merely fill their own parts.
    if (client.hasData() && client.value()) {
        showClient(*client.value());
        // Notes and sessions that cannot be read show as none.
        shownNotes_ = notes.hasData() ? notes.value() : QList<CoachNote>();
        QList<ClientRowTexts> noteRows;
        // Rows are added in the order of shownNotes_, which is what lets a swiped row index find
        // its note.
        for (const CoachNote& n : shownNotes_) noteRows.append({n.uuid, n.body, client_texts::noteLine(n), QString(), false, false});
        notes_->show(noteRows);
        showSessions(sessions.hasData() ? sessions.value() : QList<ScheduledSession>());
        return showContent();
    }
    // Reached while loading, after an error and when the client is gone. Clearing client_ makes
    // addTag(), removeTag() and the feedback action do nothing, and an open tag dialog then has no
    // effect either.
    client_.reset();
    bar_->setTitle(QString());
    for (QToolButton* b : bar_->actionButtons()) b->hide();
    if (fab()) fab()->hide();
    if (client.hasError()) return showMessage(client.errorText());
    // Data at this point means the read finished without a client. The order matters: an error is
    // reported first, and loading remains when there is neither an error nor data.
    if (client.hasData()) return showMessage(QStringLiteral("That client is no longer here."), false);
    showLoading();
}

void ClientDetailScreen::showClient(const Client& client) {
    // Stored first, as the tag actions start from this copy and not from the widgets.
    client_ = client;
    bar_->setTitle(client.displayName);
    // Undoes the hiding that rebuild() does when there is no client. The feedback button is then
    // decided separately, so this loop has to run before it.
    for (QToolButton* b : bar_->actionButtons()) b->show();
    // Feedback shows only where the program can compose it, so the bar never holds a button that does nothing.
    if (QToolButton* feedback = bar_->findChild<QToolButton*>(QStringLiteral("clientFeedback")))
        feedback->setVisible(bool(coachOpeners().openClientFeedback));
    // These two tooltips contain the client's name, so they are set on each delivery and follow a
    // rename. The same text becomes the accessible name because the buttons were added without
    // one.
    for (QToolButton* b : bar_->actionButtons()) {
        if (b->objectName() == QStringLiteral("clientImportPackage")) {
            b->setToolTip(QStringLiteral("Open a package from ") + client.displayName);
            b->setAccessibleName(b->toolTip());
        } else if (b->objectName() == QStringLiteral("clientFeedback")) {
            b->setToolTip(QStringLiteral("Feedback for ") + client.displayName);
            b->setAccessibleName(b->toolTip());
        }
    }
    if (fab()) fab()->show();
    status_->setText(client_texts::statusCaption(client.status));
    email_->setText(client.email.value_or(QString()));
    // A missing value and an empty one both hide the line, so no blank row is left in the panel.
    email_->setVisible(client.email.has_value() && !client.email->isEmpty());
    phone_->setText(client.phone.value_or(QString()));
    phone_->setVisible(client.phone.has_value() && !client.phone->isEmpty());
    if (client.startDate) {
        since_->setText(QStringLiteral("Client since ") +
                        client_texts::day(QDateTime::fromMSecsSinceEpoch(*client.startDate)));
    }
    // Without a start date the old text is left in place, but the label is hidden, so it is not
    // seen.
    since_->setVisible(client.startDate.has_value());
    showTags(client);
}

void ClientDetailScreen::showTags(const Client& client) {
    QStringList tags = client.tags;
    // Plain code-unit order: capitals before small letters.
    std::sort(tags.begin(), tags.end(), [](const QString& a, const QString& b) { return a < b; });
    // The chips are rebuilt just when the sorted tags differ from those shown. A delivery that
    // changed something else, such as the status, leaves the chips in place along with any
    // keyboard focus on them. The second test compares emptiness, so chips and tags cannot
    // disagree on whether there are any.
    if (tags != shownTags_ || tagChips_.isEmpty() != tags.isEmpty()) {
        for (TvlChip* chip : std::as_const(tagChips_)) {
            tagFlow_->removeWidget(chip);
            // Deletion waits for the event loop, so a chip whose own remove signal led here is not
            // destroyed while it is still handling that signal.
            chip->deleteLater();
        }
        tagChips_.clear();
        // The chips go before the add chip, in order.
        tagFlow_->removeWidget(addTag_);
        // The add chip and the hint are taken out and put back after the new chips, since
        // addWidget() appends. With tags "online" and "Tuesday 6am" the final order is Tuesday
        // 6am, online, the add chip, the hint.
        tagFlow_->removeWidget(tagHint_);
        for (const QString& tag : tags) {
            auto* chip = new TvlChip(tag, TvlChip::Kind::input, tagBox_);
            chip->setObjectName(QStringLiteral("clientTag"));
            // The tag is copied into the handler, so it does not depend on the chip's text or its
            // position.
            connect(chip, &TvlChip::removeRequested, this, [this, tag] { removeTag(tag); });
            tagFlow_->addWidget(chip);
            tagChips_.append(chip);
        }
        tagFlow_->addWidget(addTag_);
        tagFlow_->addWidget(tagHint_);
        shownTags_ = tags;
    }
    // Set on every call, outside the comparison above: the chip explains itself in full while
    // there are no tags and shortens once there are some.
    addTag_->setText(tags.isEmpty() ? QStringLiteral("Add a tag") : QStringLiteral("Add"));
    tagHint_->setVisible(tags.isEmpty());
}

void ClientDetailScreen::showSessions(const QList<ScheduledSession>& sessions) {
    // The split uses the time of this call. No timer is set here, so a session whose time has
    // passed stays under the upcoming ones until the next delivery.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs());
    client_texts::SplitSessions split = client_texts::splitSessions(sessions, now);
    upcomingSessions_ = split.upcoming;
    pastSessions_ = split.past;
    // The rows follow the order of the two stored lists, which openSessionMenu() relies on when it
    // turns a row into a session.
    QList<ClientRowTexts> up, past;
    for (const ScheduledSession& s : upcomingSessions_) up.append(clientSessionRow(s, false));
    for (const ScheduledSession& s : pastSessions_) past.append(clientSessionRow(s, true));
    upcoming_->show(up);
    past_->show(past);
}

ModalLayer* ClientDetailScreen::openStatusMenu() {
    // The menu outlives this call, so its entries hold a guarded pointer to the page instead of
    // `this`.
    QPointer<ClientDetailScreen> self(this);
    QList<MenuEntry> entries;
    int index = 0;
    for (const auto& [text, status] : client_texts::statusMenu()) {
        // The entries are named by position, from clientStatus0 on, so reordering the status menu
        // changes which name belongs to which status.
        entries.append({QStringLiteral("clientStatus%1").arg(index++), {}, text, [self, status = status] {
                            if (self) self->setStatus(status);
                        }});
    }
    return showMenuAt(this, QStringLiteral("clientStatusMenuList"), entries, statusButton_);
}

ModalLayer* ClientDetailScreen::openSessionMenu(bool past, int row) {
    const QList<ScheduledSession>& list = past ? pastSessions_ : upcomingSessions_;
    if (row < 0 || row >= list.size()) return nullptr;
    // Copied, because a new delivery can replace the stored lists while the menu is open. The
    // entries keep the uuid, so the choice applies to the session that was clicked even if its row
    // has moved.
    const ScheduledSession session = list.at(row);
    const auto choices = client_texts::sessionMenu(session, past);
    // A session without choices opens nothing, and the caller gets null just as for a row out of
    // range.
    if (choices.isEmpty()) return nullptr;
    RowListView* view = (past ? past_ : upcoming_)->view();
    QPointer<ClientDetailScreen> self(this);
    // The list view is guarded apart from the page, as the entry hands it to the write as its
    // control only when it is chosen.
    QPointer<RowListView> held(view);
    QList<MenuEntry> entries;
    int index = 0;
    for (const auto& [text, status] : choices) {
        entries.append({QStringLiteral("clientSession%1").arg(index++), {}, text,
                        [self, held, uuid = session.uuid, status = status] {
                            if (!self) return;
                            std::shared_ptr<CoachActions> actions = self->read(coachActionsProvider);
                            runAction(OverlayHost::of(self), {held.data()},
                                      [actions, uuid, status] { return actions->setSessionStatus(uuid, status); });
                        }});
    }
    return showMenuAtRow(view, row, QStringLiteral("clientSessionMenu"), entries);
}

void ClientDetailScreen::setStatus(ClientStatus status) {
    // The status caption is not touched here; it changes when the client provider delivers the
    // updated record and showClient() runs.
    std::shared_ptr<CoachActions> actions = read(coachActionsProvider);
    runAction(OverlayHost::of(this), {statusButton_},
              [actions, uuid = clientUuid_, status] { return actions->setStatus(uuid, status); });
}

void ClientDetailScreen::removeTag(const QString& tag) {
    if (!client_) return;
    QStringList tags = client_->tags;
    // The whole remaining list is sent, not the single removal. removeAll() also takes repeats of
    // the same tag. The chip stays on the page until changed tags arrive in showTags().
    tags.removeAll(tag);
    std::shared_ptr<CoachActions> actions = read(coachActionsProvider);
    runAction(OverlayHost::of(this), {tagBox_}, [actions, uuid = clientUuid_, tags] { return actions->setTags(uuid, tags); });
}

void ClientDetailScreen::addTag() {
    if (!client_) return;
    const auto& inUse = read(coachTagsProvider);
    QStringList suggestions;
    // Tags that are still loading or failed to load just mean no suggestions; the dialog opens all
    // the same.
    if (inUse.hasData()) {
        for (const QString& tag : inUse.value())
            if (!client_->tags.contains(tag)) suggestions.append(tag);
    }
    QPointer<ClientDetailScreen> self(this);
    showClientTagDialog(this, suggestions, [self](const QString& text) {
        const QString tag = text.trimmed();
        // The client is checked again, since it can disappear while the dialog is open. Text that
        // is blank after trimming ends here without a message.
        if (!self || !self->client_ || tag.isEmpty()) return;
        // Taken from the client as it is now, not as it was when the dialog opened. The write
        // replaces the whole list, so starting from an older copy would undo tag changes delivered
        // in between.
        QStringList tags = self->client_->tags;
        // The comparison is exact and respects case: "online" is refused when the client has it,
        // while "Online" is added as a second tag.
        if (tags.contains(tag)) return;
        tags.append(tag);
        std::shared_ptr<CoachActions> actions = self->read(coachActionsProvider);
        runAction(OverlayHost::of(self), {self->tagBox_},
                  [actions, uuid = self->clientUuid_, tags] { return actions->setTags(uuid, tags); });
    });
}

void ClientDetailScreen::addNote() {
    QPointer<ClientDetailScreen> self(this);
    showClientNoteDialog(this, [self](const QString& body, bool shareable) {
        // An empty body is dropped without a message, after the dialog has already closed.
        if (!self || body.isEmpty()) return;
        std::shared_ptr<CoachActions> actions = self->read(coachActionsProvider);
        runAction(OverlayHost::of(self), {self->addNote_}, [actions, body, shareable, uuid = self->clientUuid_] {
            return actions->addNote(body, uuid, shareable ? NoteVisibility::shareable : NoteVisibility::private_);
        });
    });
}

void ClientDetailScreen::book() {
    const QDate today = read(clockProvider)->today();
    QPointer<ClientDetailScreen> self(this);
    // The picker runs from 1 January of last year to 1 January two years ahead and starts on
    // tomorrow. Past days can be chosen, so a session that has already taken place can be entered
    // too.
    DatePickerRequest request{QStringLiteral("Book a session"), QDate(today.year() - 1, 1, 1),
                              QDate(today.year() + 2, 1, 1), today.addDays(1), QStringLiteral("clientBookDate")};
    showDatePicker(this, request, [self](QDate day) {
        if (!self) return;
        // Times are passed as minutes after midnight, so 9 * 60 = 540 offers 09:00 at first.
        pickTime(self, QStringLiteral("Start time"), 9 * 60, [self, day](int minutes) {
            if (!self) return;
            // 570 minutes gives 570 / 60 = 9 and 570 % 60 = 30, so 09:30 on the chosen day. The
            // split needs a value from 0 to 1439; 1440 would give hour 24, which is not a valid
            // time.
            const QDateTime start(day, QTime(minutes / 60, minutes % 60));
            std::shared_ptr<CoachActions> actions = self->read(coachActionsProvider);
            runAction(
                OverlayHost::of(self), {self->fab()},
                [actions, uuid = self->clientUuid_, start] { return actions->book(uuid, start); },
                [self](bool booked) {
                    // The page is checked after the date, after the time and once more after the
                    // write, because it can be closed during each of those waits.
                    if (!self) return;
                    OverlayHost::of(self).showSnackBar(
                        booked ? QStringLiteral("Booked.")
                               : QStringLiteral("That slot overlaps another booking, so nothing was saved."));
                });
        });
    });
}

void ClientDetailScreen::importPackage() {
    const std::optional<QString> path = read(platformServicesProvider)
                                            ->openFileName(this, {QStringLiteral("Open a package"), QString(),
                                                                  QStringLiteral("Tarvolin profile (*.tvlprofile)"),
                                                                  QString(), QStringLiteral("tvlprofile")});
    // No path means the file dialog was cancelled, and nothing has changed yet.
    if (!path) return;
    const QDateTime now = read(clockProvider)->nowUtc();
    std::shared_ptr<ProfileTransferRepository> transfer = read(profileTransferRepositoryProvider);
    QPointer<ClientDetailScreen> self(this);
    auto* button = importButton_;
    // Stays disabled across both asynchronous steps, so a second package cannot be started from it
    // meanwhile. From here on, each way out with the page still alive has to call giveBack.
    if (button) button->setEnabled(false);
    auto giveBack = [self, button] {
        // The button belongs to the page's bar, so its plain pointer is used only after the page
        // is known to exist.
        if (self && button) button->setEnabled(true);
    };
    // Shared by both steps: a package that cannot be opened and a client profile that cannot be
    // prepared end alike, with the button restored and a message shown.
    auto fail = [self, giveBack](std::exception_ptr e) {
        giveBack();
        if (self) OverlayHost::of(self).showSnackBar(profilePackageOpenError(e));
    };
    QFuture<OpenedProfilePackage> opened = openProfilePackage(*path, now);
    // The steps are chained: the package is opened first, and the client's profile is asked for
    // only once that has worked, so an unreadable file leaves the client unlinked.
    whenDone(
        opened, this,
        [self, transfer, fail, giveBack](const OpenedProfilePackage& package) {
            if (!self) return;
            // Linking the client to the profile that takes its records happens before anything is chosen, so it
            // stays done when the import screen is left without importing.
            QFuture<QString> target = futureFrom([&] { return transfer->ensureClientProfile(self->clientUuid_); });
            whenDone(
                target, self.data(),
                [self, package, giveBack](const QString& profileUuid) {
                    // Called before the checks below, so the button is usable again even when
                    // there is no stack to show the import screen on.
                    giveBack();
                    if (!self) return;
                    PageStack* stack = PageStack::of(self);
                    if (!stack) return;
                    auto* screen = new ImportScreen(self->scope(), package.payload, profileUuid, package.unread);
                    stack->push(screen, [self](const QVariant& result) {
                        // Leaving the import screen without importing brings back no ImportResult,
                        // and then nothing is said.
                        if (!self || !result.canConvert<ImportResult>()) return;
                        OverlayHost::of(self).showSnackBar(import_texts::resultMessage(result.value<ImportResult>()));
                    });
                    screen->setFocus(Qt::OtherFocusReason);
                },
                fail);
        },
        fail);
}

}  // namespace tvl
