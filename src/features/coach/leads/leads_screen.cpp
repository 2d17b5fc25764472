/*
 * Lists enquiries with their contact details, follow-up date and status, and lets the coach
 * record, edit, convert, close or delete them. Reading goes through follow(), which ties the model
 * to the provider for the current "Show closed" setting, and the model's role function turns each
 * lead into row text. Writing goes through CoachBusinessActions inside runAction and does not
 * touch the model here. Menus, dialogs and writes answer later, so their callbacks hold a guarded
 * pointer to the screen and copies of the lead or its uuid.
 */
#include "features/coach/leads/leads_screen.h"

#include "domain/time/date_range.h"
#include "features/coach/coach_openers.h"
#include "features/common/menu.h"
#include "features/common/dialog_answer.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

// "Show closed" holds for the rest of the run, whichever destination the coach visits meanwhile.
bool leadsShowClosed = false;

// The order here is the order of the dialog's status box, and askLead() turns a status into an
// index and back through this list: followUp, for instance, is index 3. A status added to the enum
// must be added here too, or indexOf() gives -1 and the box opens with nothing selected.
const QList<LeadStatus>& leadStatuses() {
    static const QList<LeadStatus> all{LeadStatus::newLead,  LeadStatus::contacted, LeadStatus::consultation,
                                       LeadStatus::followUp, LeadStatus::converted, LeadStatus::notInterested};
    return all;
}

// The caller must have checked that followUpAt is set. The day is taken in the local time zone, so
// one instant can fall on different days: 23:00 UTC on 4 March is already 5 March at UTC+1.
QDate leadFollowUpDay(const Lead& lead) {
    return QDateTime::fromMSecsSinceEpoch(*lead.followUpAt).toLocalTime().date();
}

// Turns blank input into "no value", so an optional field is not saved as an empty text: " gym "
// gives "gym", and "   " gives none.
std::optional<QString> leadTextOrNone(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QLabel* leadFieldLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    followTextStyle(*label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted);
    return label;
}

// Appends the caption and then the field to `col`, so the order of the calls in askLead() is the
// order on the form. The caption doubles as the accessible name, since the label is a separate
// widget.
QLineEdit* leadLine(const QString& label, const QString& name, const QString& text, QWidget* parent,
                    QVBoxLayout* col) {
    col->addWidget(leadFieldLabel(label, parent));
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setMaxLength(200);
    col->addWidget(edit);
    return edit;
}

QPlainTextEdit* leadBox(const QString& label, const QString& name, const QString& text, int lines, QWidget* parent,
                        QVBoxLayout* col) {
    col->addWidget(leadFieldLabel(label, parent));
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of being typed, so the keyboard can leave the box.
    edit->setTabChangesFocus(true);
    // The height is fixed from the font, so longer text scrolls inside the box: at a line spacing
    // of 16, two lines give 16 * 2 + 30 = 62 pixels.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * lines + 30);
    col->addWidget(edit);
    return edit;
}

}  // namespace

// There is no default case, which lets a compiler warn when a new status lacks a label. The empty
// return serves values outside the enum.
QString leadStatusLabel(LeadStatus status) {
    switch (status) {
        case LeadStatus::newLead: return QStringLiteral("New");
        case LeadStatus::contacted: return QStringLiteral("Contacted");
        case LeadStatus::consultation: return QStringLiteral("Consultation");
        case LeadStatus::followUp: return QStringLiteral("Following up");
        case LeadStatus::converted: return QStringLiteral("Became a client");
        case LeadStatus::notInterested: return QStringLiteral("Closed");
    }
    return {};
}

// The date is tested first because leadFollowUpDay() dereferences it. Leads that were converted or
// closed are not overdue, however old their date. The comparison uses the start of the follow-up
// day, so for 5 March the answer is false at 23:59 on the 4th and true from the first moment of
// the 5th.
bool leadOverdue(const Lead& lead, const QDateTime& now) {
    if (!lead.followUpAt || lead.status == LeadStatus::converted || lead.status == LeadStatus::notInterested) {
        return false;
    }
    return leadFollowUpDay(lead).startOfDay() <= now;
}

// Missing and empty parts are both skipped, so no stray separator appears: a phone "555 0100" and
// a source "Referral" without an email give "555 0100 · via Referral".
QString leadContactLine(const Lead& lead) {
    QStringList parts;
    if (lead.email && !lead.email->isEmpty()) parts << *lead.email;
    if (lead.phone && !lead.phone->isEmpty()) parts << *lead.phone;
    if (lead.source && !lead.source->isEmpty()) parts << QStringLiteral("via ") + *lead.source;
    return parts.join(QStringLiteral(" · "));
}

// Empty when there is no date, which the row text relies on to drop the part. A converted or
// closed lead with a past date still reads "Follow up", because leadOverdue() is false for it.
QString leadFollowUpLine(const Lead& lead, const QDateTime& now) {
    if (!lead.followUpAt) return {};
    return (leadOverdue(lead, now) ? QStringLiteral("Was due ") : QStringLiteral("Follow up ")) +
           shortDate(leadFollowUpDay(lead));
}

LeadsScreen::LeadsScreen(ProviderScope& scope, QWidget* parent)
    : ListPage(scope, QStringLiteral("leads"), QStringLiteral("Enquiries"), parent) {
    setEmptyState(QStringLiteral("person_search"), QStringLiteral("No open enquiries"),
                  QStringLiteral("Record someone who has asked about coaching, with a date to get back to them. When "
                                 "they sign up, converting keeps the record of where they came from."));
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->addStretch(1);
    showClosed_ = new TvlChip(QStringLiteral("Show closed"), TvlChip::Kind::filter, chips);
    showClosed_->setObjectName(QStringLiteral("leadsShowClosed"));
    showClosed_->setCheckable(true);
    // Restored before the signal is connected. Otherwise a remembered "on" would emit toggled()
    // and run follow() while model_ is still null.
    showClosed_->setChecked(leadsShowClosed);
    chipRow->addWidget(showClosed_);
    addHeader(chips);
    connect(showClosed_, &QAbstractButton::toggled, this, [this](bool on) {
        // The setting is stored first, since follow() reads it and not the chip.
        leadsShowClosed = on;
        follow();
    });
    model_ = new LeadsModel(
        [](const Lead& l) { return l.uuid; },
        [](const Lead& l, int role) -> QVariant {
            // The clock is read each time a role is asked for, so "Was due" or "Follow up" is
            // right as of that call and nothing has to be stored in the lead.
            const QDateTime now = QDateTime::currentDateTime();
            switch (role) {
                case RowDelegate::headlineRole: return l.name;
                case RowDelegate::supportingRole: {
                    QStringList parts{leadContactLine(l), leadFollowUpLine(l, now)};
                    // The interest comes from a box of several lines; simplified() folds its line
                    // breaks and runs of spaces into single spaces, so that it fits the row's one
                    // line of joined parts.
                    if (l.interest && !l.interest->trimmed().isEmpty()) parts << l.interest->simplified();
                    // Either of the first two parts may be empty; removing those before the join
                    // keeps separators from standing next to each other or at an end.
                    parts.removeAll(QString());
                    return parts.join(QStringLiteral(" · "));
                }
                case RowDelegate::trailingRole: return leadStatusLabel(l.status);
                case Qt::AccessibleTextRole:
                    return l.name + QStringLiteral(", ") + leadStatusLabel(l.status) + QStringLiteral(", ") +
                           leadFollowUpLine(l, now);
                default: return {};
            }
        },
        this);
    follow();
    setModel(model_);
    setOpen([this](int row) { openActions(row); });
    addFab(icon(QStringLiteral("person_add")), QStringLiteral("New enquiry"), QStringLiteral("leadsNew"));
    connect(fab(), &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });
}

LeadsScreen::~LeadsScreen() = default;

// Run once at construction and again on each toggle; the same model is pointed at the provider for
// the new setting, so the view keeps its model.
void LeadsScreen::follow() { model_->follow(scope(), leadsProvider(leadsShowClosed)); }

// Without a lead the dialog starts blank and saveLead() gets no uuid; with one, the lead's uuid
// goes along with the draft. Only the uuid is kept for the save, as the draft carries all the
// edited fields.
TvlDialog* LeadsScreen::edit(const std::optional<Lead>& lead) {
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<LeadsScreen> guard(this);
    const std::optional<QString> uuid = lead ? std::optional<QString>(lead->uuid) : std::nullopt;
    return askLead(this, lead, [guard, actions, uuid](std::optional<LeadDraft> draft) {
        // A cancelled dialog answers with none. Nothing is saved either when the screen has gone
        // before the answer comes.
        if (!guard || !draft) return;
        runAction(OverlayHost::of(guard), {guard->fab()},
                  [actions, draft = *draft, uuid] { return actions->saveLead(draft, uuid); });
    });
}

// The write yields the uuid of the client, whose page is then opened. If the screen has been
// closed by that time, the conversion stands and no page opens.
void LeadsScreen::convert(const Lead& lead) {
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<LeadsScreen> guard(this);
    runAction(OverlayHost::of(this), {list()}, [actions, uuid = lead.uuid] { return actions->convertLead(uuid); },
              [guard](const QString& clientUuid) {
                  if (guard) openCoachClient(guard, guard->scope(), clientUuid);
              });
}

void LeadsScreen::openActions(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, because the list may change while the menu is open. The entries act on the lead that
    // was chosen, not on whatever has moved into its row.
    const Lead lead = model_->at(row);
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<LeadsScreen> guard(this);
    QList<MenuEntry> entries;
    entries.append({QStringLiteral("leadEdit"), {}, QStringLiteral("Edit"), [guard, lead] {
                        if (guard) guard->edit(lead);
                    }});
    // The client's uuid decides here, not the status. A lead set to "Became a client" by hand in
    // the dialog, with no client behind it, can therefore still be converted.
    if (!lead.convertedClientUuid) {
        entries.append({QStringLiteral("leadConvert"), {}, QStringLiteral("Convert to client"), [guard, lead] {
                            if (guard) guard->convert(lead);
                        }});
    } else {
        entries.append({QStringLiteral("leadOpenClient"), {}, QStringLiteral("Open client"),
                        [guard, client = *lead.convertedClientUuid] {
                            if (guard) openCoachClient(guard, guard->scope(), client);
                        }});
    }
    // Offered only while the lead is neither closed nor tied to a client. Closing changes just the
    // status; the dialog's status box can set it back.
    if (lead.status != LeadStatus::notInterested && !lead.convertedClientUuid) {
        entries.append({QStringLiteral("leadClose"), {}, QStringLiteral("Close"), [guard, actions, uuid = lead.uuid] {
                            if (!guard) return;
                            runAction(OverlayHost::of(guard), {guard->list()}, [actions, uuid] {
                                return actions->setLeadStatus(uuid, LeadStatus::notInterested);
                            });
                        }});
    }
    entries.append({QStringLiteral("leadDelete"), {}, QStringLiteral("Delete"), [guard, actions, uuid = lead.uuid] {
                        if (!guard) return;
                        runAction(OverlayHost::of(guard), {guard->list()},
                                  [actions, uuid] { return actions->deleteLead(uuid); });
                    }});
    showMenuAtRow(list(), row, QStringLiteral("leadActions"), entries);
}

// Builds the form, shows it and returns at once; the result arrives later through `answer`, as a
// draft on Save or none on Cancel. The fields start from `lead` when there is one, with missing
// values shown as empty text.
TvlDialog* askLead(QWidget* anchor, const std::optional<Lead>& lead, std::function<void(std::optional<LeadDraft>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("leadDialogContent"));
    content->setMinimumWidth(300);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    QLineEdit* name = leadLine(QStringLiteral("Name"), QStringLiteral("leadName"), lead ? lead->name : QString(),
                               content, col);
    // Replaces the 200 that leadLine() has just set, so this must come after that call.
    name->setMaxLength(160);
    QLineEdit* email = leadLine(QStringLiteral("Email"), QStringLiteral("leadEmail"),
                                lead ? lead->email.value_or(QString()) : QString(), content, col);
    QLineEdit* phone = leadLine(QStringLiteral("Phone"), QStringLiteral("leadPhone"),
                                lead ? lead->phone.value_or(QString()) : QString(), content, col);
    QLineEdit* source = leadLine(QStringLiteral("How they found you"), QStringLiteral("leadSource"),
                                 lead ? lead->source.value_or(QString()) : QString(), content, col);
    source->setPlaceholderText(QStringLiteral("Referral, walk-in, social…"));
    QPlainTextEdit* interest = leadBox(QStringLiteral("What they are after"), QStringLiteral("leadInterest"),
                                       lead ? lead->interest.value_or(QString()) : QString(), 2, content, col);
    col->addWidget(leadFieldLabel(QStringLiteral("Where it stands"), content));
    auto* status = new QComboBox(content);
    status->setObjectName(QStringLiteral("leadStatus"));
    status->setAccessibleName(QStringLiteral("Where it stands"));
    for (LeadStatus s : leadStatuses()) status->addItem(leadStatusLabel(s));
    // The index is that of leadStatuses(), from which the box was filled just above. A new enquiry
    // starts at index 0, "New".
    status->setCurrentIndex(static_cast<int>(leadStatuses().indexOf(lead ? lead->status : LeadStatus::newLead)));
    col->addWidget(status, 0, Qt::AlignLeft);

    col->addWidget(leadFieldLabel(QStringLiteral("Follow up on"), content));
    // Shared by the date handlers and Save, which run after this function has returned. The outer
    // pointer is always set; the optional inside it is empty while no date is chosen.
    auto followUp = std::make_shared<std::optional<QDate>>();
    if (lead && lead->followUpAt) *followUp = leadFollowUpDay(*lead);
    auto* dateRow = new QHBoxLayout;
    auto* pick = new TvlButton(QString(), TvlButton::Variant::outlined, content);
    pick->setObjectName(QStringLiteral("leadFollowUp"));
    auto* clear = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, content);
    clear->setObjectName(QStringLiteral("leadFollowUpClear"));
    dateRow->addWidget(pick);
    dateRow->addWidget(clear);
    dateRow->addStretch(1);
    col->addLayout(dateRow);
    // Must be called after each change of the date, as nothing watches the shared value. It keeps
    // the button's text, its spoken name and the Clear button in step.
    const auto showDate = [pick, clear, followUp] {
        pick->setText(*followUp ? shortDate(**followUp) : QStringLiteral("No date set"));
        pick->setAccessibleName(QStringLiteral("Follow up on, ") + pick->text());
        clear->setVisible(followUp->has_value());
    };
    showDate();
    QObject::connect(pick, &QPushButton::clicked, pick, [pick, followUp, showDate] {
        // The picker opens on the date already chosen, or on today when there is none. Opening it
        // does not set a date; only picking a day does.
        DatePickerRequest request{QStringLiteral("Follow up on"), QDate(2000, 1, 1), QDate(2100, 1, 1),
                                  followUp->value_or(QDate::currentDate()), QStringLiteral("leadDate")};
        QPointer<TvlButton> guard(pick);
        showDatePicker(pick, request, [guard, followUp, showDate](QDate day) {
            // The picker can answer after the form has gone, and showDate() uses the form's
            // buttons through plain pointers.
            if (!guard) return;
            *followUp = day;
            showDate();
        });
    });
    QObject::connect(clear, &QPushButton::clicked, clear, [followUp, showDate, pick] {
        followUp->reset();
        showDate();
        // showDate() has just hidden the Clear button, which may have had the focus, so it is
        // handed to the button beside it.
        pick->setFocus(Qt::OtherFocusReason);
    });
    QPlainTextEdit* notes = leadBox(QStringLiteral("Notes"), QStringLiteral("leadNotes"),
                                    lead ? lead->notes.value_or(QString()) : QString(), 3, content, col);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, lead ? QStringLiteral("Edit enquiry")
                                                                         : QStringLiteral("New enquiry"));
    dialog->setObjectName(QStringLiteral("leadDialog"));
    // Cancel and Save both answer through this one wrapper, so `answer` itself is not called from
    // either button.
    const auto finish = answerOnce<LeadDraft>(dialog, std::move(answer));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); });
    dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary,
                      [finish, name, email, phone, source, interest, status, followUp, notes] {
                          const QString n = name->text().trimmed();
                          // A name is required: with a blank one `finish` is not called, so no
                          // answer is given and nothing typed is lost.
                          if (n.isEmpty()) return;
                          LeadDraft draft;
                          draft.name = n;
                          const int i = status->currentIndex();
                          // The box gives -1 when nothing is selected, which at() must not
                          // receive; the status is then "New".
                          draft.status = i >= 0 ? leadStatuses().at(i) : LeadStatus::newLead;
                          draft.email = leadTextOrNone(email->text());
                          draft.phone = leadTextOrNone(phone->text());
                          draft.source = leadTextOrNone(source->text());
                          draft.interest = leadTextOrNone(interest->toPlainText());
                          // Stored as the start of the chosen day in local time, which
                          // leadFollowUpDay() turns back into the same day: 5 March becomes 5
                          // March 00:00 and reads as 5 March again in the same time zone.
                          if (*followUp) draft.followUpAt = (*followUp)->startOfDay();
                          draft.notes = leadTextOrNone(notes->toPlainText());
                          finish(draft);
                      });
    name->setFocus(Qt::OtherFocusReason);
    return dialog;
}

}  // namespace tvl
