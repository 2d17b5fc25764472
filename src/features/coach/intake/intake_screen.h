#pragma once

// Taking somebody on as a client from an intake form. IntakeScreen lists the coach's intake forms, offers the
// ready-made draft while there are none and leads to the builder; IntakeRunScreen runs one form with the coach
// and, in one step, creates the client, keeps the completed form on their record and opens their page.

#include "coaching_tables.g.h"
#include "features/coach/check_ins/check_in_page.h"
#include "features/coach/check_ins/check_in_texts.h"

#include <QHash>
#include <QList>

class QLabel;
class QVBoxLayout;

namespace tvl {

class CheckInFieldInput;
class TvlButton;

class IntakeScreen final : public CheckInPage {
    Q_OBJECT
public:
    explicit IntakeScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~IntakeScreen() override;

protected:
    void rebuild() override;

private:
    // Stores the draft for the coach, making the coach profile first when there is none.
    void createDefault();

    QLabel* failure_ = nullptr;
    QWidget* none_ = nullptr;
    TvlButton* startDraft_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QHash<QString, QWidget*> shownCards_;
    TvlButton* another_ = nullptr;
};

class IntakeRunScreen final : public CheckInPage {
    Q_OBJECT
public:
    IntakeRunScreen(ProviderScope& scope, CheckInTemplate form, QWidget* parent = nullptr);
    ~IntakeRunScreen() override;

    bool isSaving() const { return saving_; }
    TvlButton* addButton() const { return add_; }

protected:
    void rebuild() override {}

private:
    void showState();
    void create();

    CheckInTemplate formRow_;
    CheckInForm form_;
    CheckInValues values_;
    bool saving_ = false;
    QString error_;
    QList<CheckInFieldInput*> inputs_;
    QLabel* errorLabel_ = nullptr;
    TvlButton* add_ = nullptr;
};

// Pushes the intake list over the page `from` is on.
void openIntake(QWidget* from, ProviderScope& scope);

}  // namespace tvl
