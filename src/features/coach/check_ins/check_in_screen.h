#pragma once

// One check-in of a client against the questions of the form it is shown with. While it is open the answers are
// entered here and submitted ("Submit" in the bar), refused with a count while a required question has none; once
// answered the answers show read-only and the coach writes or changes a reply. Closes itself after a successful
// submission or reply.

#include "coaching_tables.g.h"
#include "domain/coaching/check_in_form.h"
#include "features/coach/check_ins/check_in_page.h"
#include "features/coach/check_ins/check_in_texts.h"

#include <QList>
#include <QSet>

class QPlainTextEdit;

namespace tvl {

class CheckInFieldInput;
class TvlButton;

class CheckInScreen final : public CheckInPage {
    Q_OBJECT
public:
    CheckInScreen(ProviderScope& scope, ClientCheckIn checkIn, CheckInForm form, QWidget* parent = nullptr);
    ~CheckInScreen() override;

    bool isAnswered() const { return checkIn_.submittedAt.has_value(); }
    const CheckInValues& values() const { return values_; }

protected:
    void rebuild() override {}

private:
    void submit();
    void saveReply();

    ClientCheckIn checkIn_;
    CheckInForm form_;
    CheckInValues values_;
    QSet<QString> missing_;
    QList<CheckInFieldInput*> inputs_;
    TvlButton* submit_ = nullptr;
    QPlainTextEdit* reply_ = nullptr;
    TvlButton* saveReply_ = nullptr;
};

// Pushes the check-in screen over the page `from` is on.
void openCheckIn(QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn, const CheckInForm& form);

}  // namespace tvl
