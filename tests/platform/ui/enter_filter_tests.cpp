/*
 * Checks which control a press of Enter reaches once a window has a default button: from a line
 * edit it presses the default, while a plain text edit and a focused button use it themselves. One
 * window holds all four controls, and two signal spies tell a press of the default from a press of
 * the other button. The cases share these widgets, so text typed in one case is still there
 * afterwards.
 */
#include "platform/ui/enter_filter.h"

#include "platform/ui/button.h"
#include "support/widget_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using DefaultButtonTest = test::WindowTest;

TEST_F(DefaultButtonTest, EnterThatNoControlTakesPressesThePagesDefault) {
    auto* column = new QVBoxLayout(window_.get());
    auto* field = new QLineEdit(window_.get());
    auto* notes = new QPlainTextEdit(window_.get());
    auto* other = new TvlButton(QStringLiteral("Back"), TvlButton::Variant::text, window_.get());
    auto* continueButton = new TvlButton(QStringLiteral("Continue"), TvlButton::Variant::filled, window_.get());
    // A braced list in a range-for needs one element type, hence the cast of each pointer to
    // QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(notes), static_cast<QWidget*>(other),
                       static_cast<QWidget*>(continueButton)}) {
        column->addWidget(w);
    }
    setDefaultButton(*window_, *continueButton);
    ASSERT_TRUE(showWindow(400, 400));
    QSignalSpy continued(continueButton, &QPushButton::clicked);
    QSignalSpy backed(other, &QPushButton::clicked);

    const struct {
        const char* name;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int continues;
        int backs;
    } cases[] = {
        {"Return in a field", field, Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"keypad Enter in a field", field, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {"Shift+Return is not Enter", field, Qt::Key_Return, Qt::ShiftModifier, 0, 0},
        {"a multi-line field keeps Return for a new line", notes, Qt::Key_Return, Qt::NoModifier, 0, 0},
        {"a focused button is pressed itself", other, Qt::Key_Return, Qt::NoModifier, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The spies add up over their lifetime. Without clearing them, the second case would count
        // 2 presses of the default where it expects 1.
        continued.clear();
        backed.clear();
        c.target->setFocus();
        QTest::keyClick(c.target, c.key, c.modifiers);
        EXPECT_EQ(continued.count(), c.continues);
        EXPECT_EQ(backed.count(), c.backs);
    }
    // One case sends Return to the notes, so exactly one line break must be there. Zero clicks
    // alone would not show that the editor received the key.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("\n"));

    // A disabled default is not pressed, and the key goes no further.
    continued.clear();
    continueButton->setEnabled(false);
    // The loop left the focus on the other button; the key still reaches the field, because
    // keyClick() sends it to the widget it is given.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(continued.count(), 0);
}

}  // namespace
}  // namespace tvl
