/*
 * Shows the coach's clients as cards and lets the coach add one, open one or export their contact
 * details. rebuild() follows the "Show former" setting and the summaries, fills the card model and
 * picks the page to show: list, empty, error or loading. Adding runs from the dialog through
 * CoachActions to the new client's page. Exporting goes in steps, each started by the answer of
 * the one before: build the sheets, ask for a folder, write the files on the pool, report. These
 * callbacks run later than the click, so they hold the screen through a QPointer and test it
 * before use.
 */
#include "features/coach/clients/clients_screen.h"

#include "data/transfer/contacts_export.h"
#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/clients/client_texts.h"
#include "features/coach/coach_openers.h"
#include "features/common/field_widgets.h"
#include "features/common/text_limit.h"
#include "features/common/write_action.h"
#include "platform/futures.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/coaching/client_page_providers.h"
#include "state/coaching/coach_actions.h"
#include "state/database/database_providers.h"
#include "state/services/platform_providers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Enter in the add-client dialog's fields does not add: the dialog adds only from its button.
class ClientsEnterSwallower final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the key press here, so neither the field nor the dialog around it sees
    // Enter and no default button is pressed. Other events and keys go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

// Makes blank input an unset value rather than an empty string: "   " gives nothing, " a@b " gives
// "a@b". Optional contact fields are thus either absent or hold text.
std::optional<QString> clientsTrimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Writes each sheet as "<folder>/<file name>", replacing a file of that name; answers the data rows written.
qint64 clientsWriteSheets(const QList<ExportSheet>& sheets, const QString& folder) {
    // exportContacts() runs this on the pool, away from the interface thread, so it works only on
    // the values handed in and touches no widget.
    qint64 rows = 0;
    for (const ExportSheet& sheet : sheets) {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure
        // leaves an existing file of that name as it was. Each sheet is committed by itself: if
        // the second one fails, the first has already been replaced.
        QSaveFile file(folder + QLatin1Char('/') + sheet.fileName);
        // Every row ends in CR LF, the last one too.
        const QByteArray bytes = sheet.csv() + QByteArrayLiteral("\r\n");
        // The tests run left to right and stop at the first failure: open, then a full write, then
        // commit. A short write counts as a failure, so a cut-off file is not committed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            throw StateError(QStringLiteral("%1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        }
        rows += sheet.rows.size();
    }
    return rows;
}

}  // namespace

// The first function gives the key of a row, the client's uuid; the second gives the texts by
// role. The clock is captured as a shared pointer, so it lives as long as the model's function
// does, and the days since the last session are worked out anew each time a text is asked for.
ClientCardModel* makeClientCardModel(std::shared_ptr<const Clock> clock, QObject* parent) {
    return new ClientCardModel(
        [](const ClientSummary& s) { return s.client.uuid; },
        [clock](const ClientSummary& s, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return s.client.displayName;
                case RowDelegate::supportingRole:
                    return client_texts::cardSubtitle(s.client.status, s.daysSinceLastSession(*clock), s.upcomingCount);
                case RowDelegate::trailingRole: {
                    const QString notes = client_texts::noteCount(s.noteCount);
                    // The arrow is there on every card; a note count goes before it only when
                    // there are notes, as in "3 notes" followed by two spaces and the arrow.
                    return notes.isEmpty() ? QStringLiteral("\u203a") : notes + QStringLiteral("  \u203a");
                }
                // Puts the name and the line below it into one text for screen readers, with the
                // same cardSubtitle() call as above so that the two agree.
                case Qt::AccessibleTextRole:
                    return s.client.displayName + QStringLiteral(", ") +
                           client_texts::cardSubtitle(s.client.status, s.daysSinceLastSession(*clock), s.upcomingCount);
                default: return {};
            }
        },
        parent);
}

// Returns once the dialog is shown; the entry comes later through `answer`, and only from the
// "Add" button. The name is trimmed but may be empty, so the caller has to test it.
void showAddClientDialog(QWidget* from, std::function<void(NewClientEntry)> answer) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("addClientContent"));
    content->setFixedWidth(340);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // One filter serves all three fields. It is a child of the content widget, so it lives as long
    // as the fields it watches.
    auto* enter = new ClientsEnterSwallower(content);
    // Adds a labelled field with a reason label directly beneath it, which limitOneLineText()
    // receives together with the field. The label's object name is the field's name plus "Cap",
    // for example "addClientNameCap".
    auto field = [&](const QString& label, const QString& name) {
        QLineEdit* edit = addLabelledField(column, content, label, name);
        auto* reason = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, content,
                                  name + QStringLiteral("Cap"));
        column->addWidget(reason);
        limitOneLineText(*edit, *reason);
        edit->installEventFilter(enter);
        return edit;
    };
    QLineEdit* name = field(QStringLiteral("Name"), QStringLiteral("addClientName"));
    QLineEdit* email = field(QStringLiteral("Email (optional)"), QStringLiteral("addClientEmail"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* phone = field(QStringLiteral("Phone (optional)"), QStringLiteral("addClientPhone"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new StyledLabel(QStringLiteral("Contact details stay on this device. Nothing is sent anywhere."),
                                 &TvlTextTheme::labelSmall, &TvlPalette::textMuted, content,
                                 QStringLiteral("addClientNote")));
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Add a client"));
    dialog->setObjectName(QStringLiteral("addClientDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text)->setObjectName(QStringLiteral("addClientCancel"));
    TvlButton* add = dialog->addButton(QStringLiteral("Add"), TvlDialog::Role::primary,
                                       [dialog, name, email, phone, answer = std::move(answer)] {
                                           // The fields are read before the dialog closes, since
                                           // they belong to its content and may go with it.
                                           // `answer` is called after the close, so whatever it
                                           // opens does not meet this dialog still open.
                                           NewClientEntry entry{name->text().trimmed(),
                                                                clientsTrimmedOrNone(email->text()),
                                                                clientsTrimmedOrNone(phone->text())};
                                           dialog->close(QVariant(true));
                                           if (answer) answer(std::move(entry));
                                       });
    add->setObjectName(QStringLiteral("addClientAdd"));
    // Done after showDialog(), when the field is part of the dialog, so that typing can start in
    // the name at once.
    name->setFocus(Qt::OtherFocusReason);
}

ClientsScreen::ClientsScreen(ProviderScope& scope, QWidget* parent)
    : StatePage(scope, QStringLiteral("clients"), new QWidget, &TvlTextTheme::bodyMedium, parent) {
    setObjectName(QStringLiteral("clientsScreen"));
    QWidget* bar = topBar();
    bar->setObjectName(QStringLiteral("clientsToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(4);
    // These buttons show only a glyph, so the tooltip text also serves as the accessible name.
    auto iconButton = [&](const QString& glyph, const QString& tip, const QString& name) {
        auto* b = new IconButton(icon(glyph), tip, bar);
        b->setObjectName(name);
        b->setAccessibleName(tip);
        row->addWidget(b);
        return b;
    };
    auto* exportButton = iconButton(QStringLiteral("file_download"), QStringLiteral("Export contacts as CSV"),
                                    QStringLiteral("clientsExport"));
    // Kept in a member because both stages of exportContacts() pass this button to runAction().
    exportButton_ = exportButton;
    connect(exportButton, &QAbstractButton::clicked, this, &ClientsScreen::exportContacts);
    auto* intake = iconButton(QStringLiteral("assignment_ind"), QStringLiteral("Take on a new client with an intake form"),
                              QStringLiteral("clientsIntake"));
    connect(intake, &QAbstractButton::clicked, this, [this] {
        if (coachOpeners().openIntake) coachOpeners().openIntake(this, this->scope());
    });
    auto* bulk = iconButton(QStringLiteral("playlist_add_check"), QStringLiteral("Assign a programme to several clients"),
                            QStringLiteral("clientsBulkAssign"));
    connect(bulk, &QAbstractButton::clicked, this, [this] {
        if (coachOpeners().openBulkAssign) coachOpeners().openBulkAssign(this, this->scope());
    });
    auto* forms = new TvlButton(QStringLiteral("Check-in forms"), TvlButton::Variant::text, bar);
    forms->setObjectName(QStringLiteral("clientsCheckInForms"));
    forms->setGlyph(icon(u"fact_check"));
    connect(forms, &QAbstractButton::clicked, this, [this] {
        if (coachOpeners().openCheckInForms) coachOpeners().openCheckInForms(this, this->scope());
    });
    row->addWidget(forms);
    // The stretch keeps the buttons on the left and moves the chip to the right end of the bar.
    row->addStretch(1);
    former_ = new TvlChip(QStringLiteral("Show former"), TvlChip::Kind::choice, bar);
    former_->setObjectName(QStringLiteral("clientsShowFormer"));
    // A click only stores the choice in the provider; rebuild() reads it and sets the chip. The
    // signal is clicked, which Qt does not emit for setChecked(), so setting the chip in rebuild()
    // does not write to the provider again.
    connect(former_, &QAbstractButton::clicked, this,
            [this](bool on) { notifier(showFormerClientsProvider).set(on); });
    row->addWidget(former_);

    auto* empty = new EmptyState(QStringLiteral("groups"), QStringLiteral("No clients yet"),
                                 QStringLiteral("Add the people you coach. Their notes and sessions stay on this "
                                                "device, kept separate from each other and from your own training."));
    empty->setObjectName(QStringLiteral("clientsEmpty"));
    empty->setPartNames(QStringLiteral("clientsEmpty"));
    setEmptyPage(empty);

    model_ = makeClientCardModel(read(clockProvider), this);
    list_ = new RowListView;
    list_->setObjectName(QStringLiteral("clientsList"));
    list_->setAccessibleName(QStringLiteral("Clients"));
    // Lets Qt measure one row and use its height for all, which holds only while every card is
    // equally tall.
    list_->setUniformItemSizes(true);
    list_->setFitsRows(true);
    list_->setModel(model_);
    column()->addWidget(list_);
    // The row is checked against the model before at(), so a number outside the current rows opens
    // nothing.
    connect(list_, &RowListView::rowChosen, this, [this](int r) {
        if (r >= 0 && r < model_->rowCount()) openClient(model_->at(r).client.uuid);
    });

    addFab(icon(u"person_add"), QStringLiteral("Add a client"), QStringLiteral("clientsAdd"));
    connect(fab(), &QAbstractButton::clicked, this, &ClientsScreen::addClient);
    // Last, because rebuild() uses the chip, the model and the empty page created above.
    rebuild();
}

ClientsScreen::~ClientsScreen() = default;

void ClientsScreen::rebuild() {
    const bool showFormer = watch(showFormerClientsProvider);
    former_->setChecked(showFormer);
    // The provider is chosen by the flag, so a click on the chip switches to another list rather
    // than filtering the one at hand.
    const auto& summaries = watch(clientSummariesProvider(showFormer));
    // The latest list stays while another loads, and after a later failure.
    if (summaries.hasData()) {
        // The model is set before the empty test, so when the last client disappears no old cards
        // are left behind the empty page.
        model_->setRows(summaries.value());
        if (summaries.value().isEmpty()) return showEmpty();
        return showContent();
    }
    // Reached only without data, so an error message does not take the place of a list that can
    // still be shown.
    if (summaries.hasError()) return showMessage(QStringLiteral("Could not load clients: ") + summaries.errorText());
    showLoading();
}

void ClientsScreen::openClient(const QString& clientUuid) { openClientDetail(this, scope(), clientUuid); }

void ClientsScreen::addClient() {
    QPointer<ClientsScreen> self(this);
    showAddClientDialog(this, [self](NewClientEntry entry) {
        // An empty name ends here without a write; the dialog has already closed by then.
        if (!self || entry.name.isEmpty()) return;
        std::shared_ptr<CoachActions> actions = self->read(coachActionsProvider);
        runAction(
            OverlayHost::of(self), {self->fab()},
            [actions, entry] { return actions->addClient(entry.name, entry.email, entry.phone); },
            [self](const std::optional<QString>& uuid) {
                // Opens the new client's page when the write answers with a uuid; without one the
                // list stays in view.
                if (self && uuid) self->openClient(*uuid);
            });
    });
}

void ClientsScreen::exportContacts() {
    // The sheets are built for one coach, so without a coach uuid there is nothing to export and
    // the click ends with a message.
    const std::optional<QString> coach = read(coachUuidProvider);
    OverlayHost& host = OverlayHost::of(this);
    if (!coach) {
        host.showSnackBar(QStringLiteral("No coach profile yet."));
        return;
    }
    // Shared so that the lambda keeps the exporter alive after this function has returned, while
    // the sheets are being built.
    auto exporter = std::make_shared<ContactsExport>(read(databaseProvider));
    QPointer<ClientsScreen> self(this);
    runAction(
        host, {exportButton_}, [exporter, coach] { return exporter->buildSheets(*coach); },
        [self](const QList<ExportSheet>& sheets) {
            if (!self) return;
            // The folder is asked for only once the sheets are ready, so a failure in building
            // them comes before the question. Closing the folder dialog without a choice ends the
            // export with nothing written.
            const std::optional<QString> folder = self->read(platformServicesProvider)->existingDirectory(
                self, {QStringLiteral("Export contacts"), QString(), QString(), QStringLiteral("Save here"),
                       QStringLiteral("contacts")});
            if (!folder) return;
            OverlayHost& h = OverlayHost::of(self);
            // Counted here because clientsWriteSheets() answers only with the number of rows,
            // while the report names both.
            const int files = static_cast<int>(sheets.size());
            runAction(
                h, {self->exportButton_},
                [sheets, folder = *folder] { return onPool([sheets, folder] { return clientsWriteSheets(sheets, folder); }); },
                [self, files](qint64 rows) {
                    if (self) OverlayHost::of(self).showSnackBar(client_texts::exportReport(files, rows));
                });
        });
}

}  // namespace tvl
