/*
 * Lists a coach's documents, edits one at a time and records signatures against a checksum of the
 * stored text. The list follows a provider and pushes an editor onto the enclosing page stack,
 * either for the chosen document or for a new one. In the editor, saving yields the uuid that
 * signing and deleting need, and signing always saves first and then hashes the body that was
 * saved. Writes go through runAction, whose callbacks guard against the page having gone. The
 * closing functions assemble the tabbed destination and register openers through which other pages
 * reach these screens.
 */
#include "features/coach/documents/documents_screen.h"

#include "domain/coaching/coach_document_rules.h"
#include "domain/time/date_range.h"
#include "features/coach/check_ins/check_in_templates_screen.h"
#include "features/coach/coach_openers.h"
#include "features/common/dialog_answer.h"
#include "features/common/write_action.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

QDateTime documentLocalTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(); }

QString documentShortDate(qint64 ms) {
    const QDate day = documentLocalTime(ms).date();
    return shortDate(day) + QLatin1Char(' ') + QString::number(day.year());
}

QString documentDateTime(qint64 ms) {
    return documentShortDate(ms) + QStringLiteral(" at ") + documentLocalTime(ms).toString(QStringLiteral("HH:mm"));
}

// The first two lines of the text, for the row under the title.
QString documentPreview(const CoachDocument& d) {
    if (!d.body || d.body->trimmed().isEmpty()) return {};
    // Trimming first keeps leading blank lines from using up the two places. "Terms\nPay
    // monthly\nNotice" becomes "Terms / Pay monthly", as simplified() also collapses runs of
    // spaces.
    const QStringList lines = d.body->trimmed().split(QLatin1Char('\n'));
    return lines.mid(0, 2).join(QStringLiteral(" / ")).simplified();
}

// The separator appears only when both parts exist, so an unsigned document shows just its preview
// and a signed one without text just its signature.
QString documentRowSupporting(const CoachDocument& d) {
    const QString signature = documentSignatureLine(d);
    const QString preview = documentPreview(d);
    if (signature.isEmpty()) return preview;
    if (preview.isEmpty()) return signature;
    return signature + QStringLiteral(" · ") + preview;
}

QLabel* documentFieldLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    followTextStyle(*label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted);
    return label;
}

}  // namespace

// A document without a stored hash never matches, so a signed one lacking it is described as
// changed. The comparison covers the body alone: editing the title or category does not affect it.
bool documentMatchesSignature(const CoachDocument& document) {
    return document.signedDocumentHash && *document.signedDocumentHash == documentChecksum(document.body);
}

// An empty result means unsigned, which documentRowSupporting() relies on to leave the signature
// out.
QString documentSignatureLine(const CoachDocument& document) {
    if (!document.signedAt) return {};
    QString line = QStringLiteral("Signed by ") + document.signedByName.value_or(QString()) + QStringLiteral(" on ") +
                   documentShortDate(*document.signedAt);
    if (!documentMatchesSignature(document)) line += QStringLiteral(" — the text has changed since");
    return line;
}

// The optional client serves twice: it is handed to the provider that supplies the rows, and it
// becomes the client of documents created from this page's button.
DocumentsScreen::DocumentsScreen(ProviderScope& scope, std::optional<QString> clientUuid, QWidget* parent)
    : ListPage(scope, QStringLiteral("documents"), QStringLiteral("Documents"), parent),
      clientUuid_(std::move(clientUuid)) {
    setEmptyState(QStringLiteral("folder"), QStringLiteral("Nothing filed yet"),
                  QStringLiteral("Keep contracts, waivers and forms here so they are with the client they belong to. "
                                 "Everything stays on this device."));
    model_ = new CoachDocumentsModel(
        [](const CoachDocument& d) { return d.uuid; },
        [](const CoachDocument& d, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return d.title;
                case RowDelegate::supportingRole: return documentRowSupporting(d);
                case RowDelegate::trailingRole: return documentCategoryLabel(d.category);
                // Spoken text carries the title, category and any signature, but leaves out the
                // body preview that sighted users see in the row.
                case Qt::AccessibleTextRole:
                    return d.title + QStringLiteral(", ") + documentCategoryLabel(d.category) +
                           (d.signedAt ? QStringLiteral(", ") + documentSignatureLine(d) : QString());
                default: return {};
            }
        },
        this);
    model_->follow(scope, coachDocumentsProvider(clientUuid_));
    setModel(model_);
    setOpen([this](int row) {
        // The model follows live data, so the row is checked against the current count before it
        // is read.
        if (row < 0 || row >= model_->rowCount()) return;
        // Held as a local value and passed on to the editor, which keeps its own copy: later
        // changes to the list do not alter a page already open.
        const CoachDocument d = model_->at(row);
        PageStack* stack = PageStack::of(this);
        if (!stack) return;
        // Passes the document's own client and not the list's, so a document opened from the
        // unfiltered list keeps the client it belongs to.
        auto* editor = new DocumentEditorScreen(this->scope(), d, d.clientUuid);
        stack->push(editor);
        // Focus is set after the push, once the editor is part of the visible stack.
        editor->titleField()->setFocus(Qt::OtherFocusReason);
    });
    addFab(icon(QStringLiteral("note_add")), QStringLiteral("New document"), QStringLiteral("documentsNew"));
    connect(fab(), &QAbstractButton::clicked, this, [this] {
        PageStack* stack = PageStack::of(this);
        if (!stack) return;
        // No document means a new one; nothing is stored until the editor saves, so backing out
        // leaves no empty entry behind.
        auto* editor = new DocumentEditorScreen(this->scope(), std::nullopt, clientUuid_);
        stack->push(editor);
        editor->titleField()->setFocus(Qt::OtherFocusReason);
    });
}

DocumentsScreen::~DocumentsScreen() = default;

// Serves both new and existing documents. document_ remains the record as it was opened, while
// uuid_ and storedBody_ move on with each save; code that asks whether the document exists in
// storage must test uuid_, since a new document has one after its first save while document_ is
// still empty.
DocumentEditorScreen::DocumentEditorScreen(ProviderScope& scope, std::optional<CoachDocument> document,
                                           std::optional<QString> clientUuid, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("documentEditor"), QStringLiteral("New document"), parent),
      document_(std::move(document)), clientUuid_(std::move(clientUuid)) {
    if (document_) {
        uuid_ = document_->uuid;
        storedBody_ = document_->body;
    }
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::text);
    save_->setObjectName(QStringLiteral("documentSave"));
    connect(save_, &QPushButton::clicked, this, [this] {
        // The snack bar is shown once the write has succeeded, by which time the page may have
        // been closed.
        QPointer<DocumentEditorScreen> guard(this);
        save([guard](const QString&, const std::optional<QString>&) {
            if (guard) OverlayHost::of(guard).showSnackBar(QStringLiteral("Saved"));
        });
    });
    appBar()->addTrailingWidget(save_);

    QVBoxLayout* col = column();
    col->addWidget(documentFieldLabel(QStringLiteral("Title"), this));
    title_ = new QLineEdit(document_ ? document_->title : QString(), this);
    title_->setObjectName(QStringLiteral("documentTitle"));
    title_->setAccessibleName(QStringLiteral("Title"));
    title_->setMaxLength(200);
    col->addWidget(title_);

    col->addWidget(documentFieldLabel(QStringLiteral("Category"), this));
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("documentCategory"));
    category_->setAccessibleName(QStringLiteral("Category"));
    // Added without item data on purpose of meaning: its invalid currentData() is what save()
    // turns into "no category".
    category_->addItem(QStringLiteral("Uncategorised"));
    for (const auto& [key, label] : documentCategories()) category_->addItem(label, key);
    if (document_ && document_->category) {
        // findData() gives -1 for a key that is not among the known categories; without the added
        // item the box would fall back to another choice and the next save would overwrite the
        // key.
        int at = category_->findData(*document_->category);
        if (at < 0) {
            // A key from elsewhere stays as it is, shown by itself.
            category_->addItem(*document_->category, *document_->category);
            at = category_->count() - 1;
        }
        category_->setCurrentIndex(at);
    }
    col->addWidget(category_, 0, Qt::AlignLeft);

    col->addWidget(documentFieldLabel(QStringLiteral("Text"), this));
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("documentBody"));
    body_->setAccessibleName(QStringLiteral("Text"));
    // Lets keyboard users leave the field with Tab; the key therefore inserts no tab character
    // into the text.
    body_->setTabChangesFocus(true);
    body_->setPlainText(document_ ? document_->body.value_or(QString()) : QString());
    // Sizes the field from its font, between 8 and 16 lines plus 16 pixels: a line spacing of 18
    // gives 160 to 304 pixels.
    const int line = QFontMetrics(body_->font()).lineSpacing();
    body_->setMinimumHeight(line * 8 + 16);
    body_->setMaximumHeight(line * 16 + 16);
    col->addWidget(body_);

    // A page has either the signature record or the sign button, never both, so the pointers of
    // the other branch stay null and are tested before use. The choice is made once, here, from
    // the document as opened.
    if (document_ && document_->signedAt) {
        record_ = new QWidget(this);
        record_->setObjectName(QStringLiteral("documentSignature"));
        auto* rc = new QVBoxLayout(record_);
        rc->setContentsMargins(0, 8, 0, 8);
        signedBy_ = plainLabel(QStringLiteral("Signed by ") + document_->signedByName.value_or(QString()), record_,
                               QStringLiteral("documentSignedBy"));
        followTextStyle(*signedBy_, &TvlTextTheme::titleSmall, &TvlPalette::text);
        rc->addWidget(signedBy_);
        signedAt_ = plainLabel(documentDateTime(*document_->signedAt), record_, QStringLiteral("documentSignedAt"));
        followTextStyle(*signedAt_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
        rc->addWidget(signedAt_);
        match_ = plainLabel(QString(), record_, QStringLiteral("documentSignatureMatch"));
        match_->setWordWrap(true);
        rc->addWidget(match_);
        checksum_ = plainLabel(QStringLiteral("SHA-256 at signing: ") + document_->signedDocumentHash.value_or(QString()),
                               record_, QStringLiteral("documentChecksum"));
        checksum_->setWordWrap(true);
        checksum_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        followTextStyle(*checksum_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
        rc->addWidget(checksum_);
        col->addWidget(record_);
    } else {
        signButton_ = new TvlButton(QStringLiteral("Record a signature"), TvlButton::Variant::outlined, this);
        signButton_->setObjectName(QStringLiteral("documentSign"));
        connect(signButton_, &QPushButton::clicked, this, [this] { sign(); });
        col->addWidget(signButton_, 0, Qt::AlignLeft);
    }
    col->addWidget(pageText(QStringLiteral("Recording a signature stores the name given, the moment, and a checksum of "
                                           "the text as it stands. It is a local record, not a legally binding "
                                           "electronic signature, and Tarvolin makes no claim that it satisfies any "
                                           "jurisdiction’s e-signature law."),
                            QStringLiteral("documentNote"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
    delete_ = new TvlButton(QStringLiteral("Delete this document"), TvlButton::Variant::text, this);
    delete_->setObjectName(QStringLiteral("documentDelete"));
    connect(delete_, &QPushButton::clicked, this, [this] { deleteDocument(); });
    col->addWidget(delete_, 0, Qt::AlignLeft);
    col->addStretch(1);
    // Must come after the widgets are built: showState() uses delete_ without a null check and
    // fills the still empty match_ label.
    showState();
    showContent();
}

DocumentEditorScreen::~DocumentEditorScreen() = default;

// Brings the page in line with uuid_ and storedBody_. It runs once at construction and again after
// each successful save, when a new document gains its title "Document", a working sign button and
// a visible delete button.
void DocumentEditorScreen::showState() {
    appBar()->setTitle(uuid_ ? QStringLiteral("Document") : QStringLiteral("New document"));
    if (signButton_) signButton_->setEnabled(uuid_.has_value());
    delete_->setVisible(uuid_.has_value());
    if (match_ && document_) {
        // Measured against the text as stored, not as typed: the signature covers what was kept.
        CoachDocument stored = *document_;
        // document_ still has the body from when the page was opened, so the last saved body is
        // put into a copy. The hash in that copy is the one taken at signing, which makes the
        // verdict change after a save and not while typing.
        stored.body = storedBody_;
        const bool matches = documentMatchesSignature(stored);
        match_->setText(matches ? QStringLiteral("The text matches what was signed.")
                                : QStringLiteral("The text has changed since it was signed."));
        followTextStyle(*match_, &TvlTextTheme::bodySmall, matches ? &TvlPalette::accent : &TvlPalette::danger);
    }
}

// Calls `then` only after a successful write with the page still open; a blank title ends here
// without calling it. Callers can therefore treat the callback as proof that the uuid and body
// they receive are stored.
void DocumentEditorScreen::save(std::function<void(const QString&, const std::optional<QString>&)> then) {
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("A document needs a title"));
        title_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString typed = body_->toPlainText();
    // Text of nothing but whitespace is stored as no body. Any other text is kept exactly as
    // typed, outer spaces included, because the checksum is taken over this value.
    const std::optional<QString> body = typed.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const QVariant key = category_->currentData();
    const std::optional<QString> category = key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt;
    // The client given to the page wins; the document's own is the fallback, so saving from a page
    // opened without a client does not detach the document from its client.
    const std::optional<QString> client = clientUuid_ ? clientUuid_ : (document_ ? document_->clientUuid : std::nullopt);
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<DocumentEditorScreen> guard(this);
    // signButton_ is null here when the document was opened already signed.
    runAction(OverlayHost::of(this), {save_, signButton_, delete_, title_, category_, body_},
              [actions, body, category, client, title, uuid = uuid_] {
                  return actions->saveDocument(body, category, client, title, uuid);
              },
              [guard, body, then = std::move(then)](const QString& uuid) {
                  // With the page gone the chain stops here, so a signature waiting on this save
                  // is not recorded.
                  if (!guard) return;
                  // Adopting the returned uuid makes the next save address the same document
                  // instead of adding another. Both fields are set before showState() reads them,
                  // and the callback comes last so that it finds the page up to date.
                  guard->uuid_ = uuid;
                  guard->storedBody_ = body;
                  guard->showState();
                  then(uuid, body);
              });
}

// Runs in three steps, each started by the success of the one before: ask for the name, save the
// page, record the signature. A failure or a cancelled dialog ends the sequence, though a save
// already made is kept.
void DocumentEditorScreen::sign() {
    QPointer<DocumentEditorScreen> guard(this);
    askDocumentSigner(this, [guard](std::optional<QString> name) {
        // No name means the dialog was cancelled; a name of only spaces is treated the same way,
        // and nothing is saved or signed.
        if (!guard || !name || name->trimmed().isEmpty() || !guard->uuid_) return;
        // The page is saved first, so the checksum is that of the text as it is kept.
        guard->save([guard, signer = name->trimmed()](const QString& uuid, const std::optional<QString>& body) {
            if (!guard) return;
            std::shared_ptr<CoachBusinessActions> actions = guard->read(coachBusinessActionsProvider);
            runAction(OverlayHost::of(guard),
                      {guard->save_, guard->signButton_, guard->delete_, guard->title_, guard->category_, guard->body_},
                      [actions, uuid, signer, sum = documentChecksum(body)] {
                          return actions->signDocument(uuid, signer, sum);
                      },
                      [guard] {
                          // document_ still describes the unsigned record and the signature rows
                          // are built only in the constructor, so the page is left; opening the
                          // document again shows them.
                          if (guard) guard->leave();
                      });
        });
    });
}

void DocumentEditorScreen::deleteDocument() {
    // A document that was never saved has nothing to delete; the button is hidden in that state as
    // well.
    if (!uuid_) return;
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<DocumentEditorScreen> guard(this);
    runAction(OverlayHost::of(this), {save_, signButton_, delete_},
              [actions, uuid = *uuid_] { return actions->deleteDocument(uuid); },
              [guard] {
                  if (guard) guard->leave();
              });
}

// Hands back the name exactly as typed, even when blank, and an empty optional for Cancel.
// Trimming and rejecting blank names is the caller's job.
TvlDialog* askDocumentSigner(QWidget* anchor, std::function<void(std::optional<QString>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("signDialogContent"));
    content->setMinimumWidth(280);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    QLabel* note = plainLabel(QStringLiteral("Type the name of the person signing. The text of the document is "
                                             "checksummed as it stands now, so a later edit is visible."),
                              content, QStringLiteral("signNote"));
    note->setWordWrap(true);
    followTextStyle(*note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    col->addWidget(note);
    col->addWidget(documentFieldLabel(QStringLiteral("Signed by"), content));
    auto* name = new QLineEdit(content);
    name->setObjectName(QStringLiteral("signName"));
    name->setAccessibleName(QStringLiteral("Signed by"));
    name->setMaxLength(160);
    col->addWidget(name);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, QStringLiteral("Record a signature"));
    dialog->setObjectName(QStringLiteral("signDialog"));
    // Needs the dialog to exist already, and both buttons must answer through this one function so
    // that they share its handling of the reply.
    const auto finish = answerOnce<QString>(dialog, std::move(answer));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); });
    dialog->addButton(QStringLiteral("Record"), TvlDialog::Role::primary, [finish, name] { finish(name->text()); });
    name->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// Puts the documents and the check-in forms side by side under two tabs. The documents get a page
// stack of their own, so an editor opened there covers only that section and the tabs stay in
// reach.
QWidget* makeDocumentsDestination(ProviderScope& scope, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* tabs = new TvlTabBar({QStringLiteral("Documents"), QStringLiteral("Forms")}, host);
    tabs->setObjectName(QStringLiteral("documentsTabs"));
    col->addWidget(tabs);
    // The pages must be added in the order of the tab labels, because the tab index is used
    // directly as the page index: 0 for documents, 1 for forms.
    auto* pages = new QStackedLayout;
    auto* documents = new PageStack(host);
    documents->setObjectName(QStringLiteral("documentsSection"));
    // Without a client, documents created from this list belong to none.
    documents->setBase(new DocumentsScreen(scope, std::nullopt));
    pages->addWidget(documents);
    pages->addWidget(makeCheckInFormsSection(scope, host));
    col->addLayout(pages, 1);
    QObject::connect(tabs, &TvlTabBar::currentChanged, host, [pages](int index) { pages->setCurrentIndex(index); });
    return host;
}

// Fills two entries of the shared opener table, replacing whatever they held. It has to run before
// another page uses them. Both do nothing when the calling widget is not inside a page stack.
void installDocumentOpeners() {
    CoachOpeners& openers = coachOpeners();
    openers.openClientDocuments = [](QWidget* from, ProviderScope& scope, const QString& clientUuid) {
        PageStack* stack = PageStack::of(from);
        if (!stack) return;
        auto* screen = new DocumentsScreen(scope, clientUuid);
        screen->appBar()->setTitle(QStringLiteral("Documents"));
        stack->push(screen);
        screen->setFocus(Qt::OtherFocusReason);
    };
    openers.openDocument = [](QWidget* from, ProviderScope& scope, const CoachDocument& document,
                              const QString& clientUuid) {
        PageStack* stack = PageStack::of(from);
        if (!stack) return;
        // Empty strings stand for "none" in this signature: an empty uuid opens a blank editor,
        // ignoring the other fields of the document passed in, and an empty client leaves the
        // editor to use the document's own when saving.
        auto* editor = new DocumentEditorScreen(
            scope, document.uuid.isEmpty() ? std::nullopt : std::optional<CoachDocument>(document),
            clientUuid.isEmpty() ? std::nullopt : std::optional<QString>(clientUuid));
        stack->push(editor);
        editor->titleField()->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace tvl
