#pragma once

// The coach's enquiries: open ones, or every one with "Show closed"; each row gives the name, how to reach them,
// when to get back to them (in the danger colour's words "Was due" once the day has come) and where it stands. A
// row opens its actions: edit, convert into a client (or open the client made from it), close and delete. "New
// enquiry" and "Edit" open the enquiry dialog.

#include "coaching_tables.g.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "features/common/list_page.h"
#include "platform/ui/list_model.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace tvl {

class TvlChip;
class TvlDialog;

using LeadsModel = WatchedListModel<Lead>;

QString leadStatusLabel(LeadStatus status);
// Whether the enquiry's follow-up day has begun (00:00 local) by `now` while it is still open.
bool leadOverdue(const Lead& lead, const QDateTime& now);
// "a@b.com · 0123 · via Referral": the contacts there are, or empty.
QString leadContactLine(const Lead& lead);
// "Follow up 7 Mar", or "Was due 7 Mar" when overdue; empty without a follow-up day.
QString leadFollowUpLine(const Lead& lead, const QDateTime& now);

class LeadsScreen final : public ListPage {
    Q_OBJECT
public:
    explicit LeadsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~LeadsScreen() override;

    LeadsModel* model() const { return model_; }
    TvlChip* showClosedChip() const { return showClosed_; }
    // The dialog for `lead` (none: a new enquiry); a save writes it.
    TvlDialog* edit(const std::optional<Lead>& lead);
    // The actions of the row at `row`.
    void openActions(int row);
    void convert(const Lead& lead);

private:
    void follow();

    LeadsModel* model_ = nullptr;
    TvlChip* showClosed_ = nullptr;
};

// The enquiry dialog; `answer` gets the draft on Save (a blank name keeps the dialog open) and nothing on Cancel.
TvlDialog* askLead(QWidget* anchor, const std::optional<Lead>& lead, std::function<void(std::optional<LeadDraft>)> answer);

}  // namespace tvl
