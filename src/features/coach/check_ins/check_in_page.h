#pragma once

// The frame of the form and check-in pages: the shared page frame under an app bar, with a back arrow and Escape
// while the page is pushed over another, the message in the body style in the danger colour when asked, and
// muted small texts for the pages' explanations.

#include "features/common/state_page.h"

class QLabel;
class QLineEdit;

namespace tvl {

class AppBar;

// Names and the other one-line texts of these pages hold at most this many characters.
inline constexpr int kCheckInLineLimit = 160;
// Caps `field` at kCheckInLineLimit and says so in `message` (beside the field) while the text is at the cap.
void capCheckInLine(QLineEdit& field, QLabel& message);

class CheckInPage : public StatePage {
    Q_OBJECT
public:
    CheckInPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent = nullptr);
    ~CheckInPage() override;

    AppBar* appBar() const { return appBar_; }

protected:
    // Closes the page when it is the top pushed page.
    void leave();
    // A wrapped plain-text label named `name` in `style` and `colour`.
    QLabel* pageText(const QString& text, const QString& name, TextStyleRole style, ColorRole colour);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppBar* appBar_ = nullptr;
};

}  // namespace tvl
