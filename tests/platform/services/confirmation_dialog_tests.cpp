/*
 * Opens confirmation dialogs over a real window, answers them with mouse and key events, and
 * checks what reaches the caller's callback. A dialog is looked up as the last modal layer of the
 * window's overlay host, and its parts by object name. Most cases go through ask, which shows the
 * dialog, lets a responder act on it, runs the event loop and returns the answer. The last test
 * needs no dialog: it checks that the scripted services replay prepared answers and record the
 * requests.
 */
#include "platform/services/platform_services.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/ui_resources.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Where a key goes: the focused control when the dialog holds the focus, else the dialog.
QWidget* keyTarget(TvlDialog* d) {
    // The focus belongs to the whole application and may be null or lie in another window, so it
    // counts only inside the dialog. When the dialog itself has the focus isAncestorOf is false,
    // and the fallback gives the dialog all the same.
    QWidget* focused = QApplication::focusWidget();
    return focused && d->isAncestorOf(focused) ? focused : d;
}

// Googletest builds a new fixture for each test, so a test may change request_ without affecting
// the next.
class ConfirmationDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initUiResources()); }
    void SetUp() override {
        window_.resize(700, 500);
        window_.show();
        // A fatal failure here keeps the test body from running, so no events are sent to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // Null means that no modal layer is open or that the last one is not a TvlDialog; the tests
    // use it to see that a dialog has gone.
    TvlDialog* dialog() {
        const QList<ModalLayer*> layers = OverlayHost::of(&window_).modalLayers();
        return layers.isEmpty() ? nullptr : qobject_cast<TvlDialog*>(layers.last());
    }
    // Asks, answers with `respond`, and returns the answer given to the caller.
    std::optional<bool> ask(const std::function<void(TvlDialog*)>& respond) {
        // Stays empty until the callback runs. An empty optional equals neither true nor false, so
        // a dialog that closes without answering fails the caller's comparison.
        std::optional<bool> answer;
        int answers = 0;
        // The callback writes to locals of this method, so the answer has to arrive before the
        // method returns; processEvents below delivers one that was queued.
        showConfirmationDialog(&window_, request_, [&](bool confirmed) {
            answer = confirmed;
            ++answers;
        });
        TvlDialog* shown = dialog();
        // An ASSERT cannot be used in a function that returns a value, hence the check followed by
        // a plain return.
        EXPECT_NE(shown, nullptr);
        if (!shown) return std::nullopt;
        respond(shown);
        QCoreApplication::processEvents();
        EXPECT_LE(answers, 1);
        return answer;
    }

    // The message holds a tag and an ampersand to show that they survive as text. The destructive
    // flag keeps its default, under which Enter is expected to answer no.
    ConfirmationRequest request_{QStringLiteral("Delete the plan?"),
                                 QStringLiteral("<b>Push</b> & Pull goes for good."), QStringLiteral("Delete"),
                                 QStringLiteral("Keep it")};
    QWidget window_;
};

TEST_F(ConfirmationDialog, ShowsTheQuestionAsPlainTextWithBothButtons) {
    showConfirmationDialog(&window_, request_, [](bool) {});
    TvlDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    auto* message = shown->findChild<QLabel*>(QStringLiteral("confirmationMessage"));
    ASSERT_NE(message, nullptr);
    // Text and format are checked together: the same text in a rich text label would show a bold
    // word and hide the tags.
    EXPECT_EQ(message->text(), request_.message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("confirmationConfirm"))->text(), QStringLiteral("Delete"));
    EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("confirmationCancel"))->text(), QStringLiteral("Keep it"));
    shown->close();
}

TEST_F(ConfirmationDialog, AnswersOnceForEveryWayOfClosingIt) {
    // The button is looked up when the responder runs, since no dialog exists yet while the table
    // is being built.
    const auto clickOn = [](const char* button) {
        return [button](TvlDialog* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        };
    };
    const struct {
        const char* what;
        std::function<void(TvlDialog*)> respond;
        bool confirmed;
    } cases[] = {
        {"the confirm button", clickOn("confirmationConfirm"), true},
        {"the cancel button", clickOn("confirmationCancel"), false},
        {"Escape", [](TvlDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        // Nothing here can be undone: Enter gives the safe answer, wherever the focus was put or moved to in the
        // dialog short of the confirm button itself.
        {"Enter", [](TvlDialog* d) { QTest::keyClick(keyTarget(d), Qt::Key_Return); }, false},
        {"Enter on the message",
         [](TvlDialog* d) { QTest::keyClick(d->findChild<QLabel*>(QStringLiteral("confirmationMessage")), Qt::Key_Enter); },
         false},
        {"Enter on the confirm button",
         [](TvlDialog* d) {
             // The focus moves as if by Tab, which makes Enter a deliberate press of this button,
             // so the answer is yes.
             auto* confirm = d->findChild<QPushButton*>(QStringLiteral("confirmationConfirm"));
             confirm->setFocus(Qt::TabFocusReason);
             QTest::keyClick(confirm, Qt::Key_Return);
         },
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.respond), c.confirmed) << c.what;
        // A dialog left open would still be among the modal layers when the next row asks its
        // question.
        EXPECT_EQ(dialog(), nullptr) << c.what;
    }
}

// A harmless question (nothing is lost by yes) confirms with Enter and shows its confirm button as the usual filled one.
TEST_F(ConfirmationDialog, EnterConfirmsAHarmlessQuestion) {
    // The final false is the destructive flag. Enter now answers yes where the same key answered
    // no in the test above.
    request_ = {QStringLiteral("Add to the diary?"), QStringLiteral("Every food of the day is added."),
                QStringLiteral("Add"), QStringLiteral("Cancel"), false};
    EXPECT_EQ(ask([](TvlDialog* d) { QTest::keyClick(keyTarget(d), Qt::Key_Return); }), true);
    showConfirmationDialog(&window_, request_, [](bool) {});
    ASSERT_NE(dialog(), nullptr);
    auto* confirm = dialog()->findChild<TvlButton*>(QStringLiteral("confirmationConfirm"));
    EXPECT_EQ(confirm->variant(), TvlButton::Variant::filled);
    // Closed before the next one is shown, so that dialog() finds the destructive variant and not
    // this one. Only the flag differs between the two, so the change from filled to danger comes
    // from it alone.
    dialog()->close();
    request_.destructive = true;
    showConfirmationDialog(&window_, request_, [](bool) {});
    EXPECT_EQ(dialog()->findChild<TvlButton*>(QStringLiteral("confirmationConfirm"))->variant(),
              TvlButton::Variant::danger);
    dialog()->close();
}

TEST(ScriptedPlatformServices, AnswersInTheOrderScriptedAndBacksOutWhenNotTold) {
    ScriptedPlatformServices services;
    services.answerOpenFile(QStringLiteral("/tmp/a.tvlgym"));
    services.answerOpenFile(std::nullopt);
    const FileDialogRequest request{QStringLiteral("Import a gym"), QStringLiteral("/tmp"), QStringLiteral("*.tvlgym")};
    EXPECT_EQ(services.openFileName(nullptr, request), QStringLiteral("/tmp/a.tvlgym"));
    EXPECT_EQ(services.openFileName(nullptr, request), std::nullopt);
    EXPECT_EQ(services.openFileName(nullptr, request), std::nullopt);  // nothing scripted: cancelled
    // Requests are recorded for cancelled calls too, so three calls leave three entries.
    EXPECT_EQ(services.openFileRequests(), (QList<FileDialogRequest>{request, request, request}));
    // With nothing scripted print reports false, although the callback it was given would return
    // true.
    EXPECT_FALSE(services.print(nullptr, PrintRequest{QStringLiteral("x.pdf"), {}, [](QPrinter&) { return true; }}));

    QList<bool> answers;
    services.answerConfirmation(true);
    const ConfirmationRequest sure{QStringLiteral("Sure?"), QStringLiteral("Really?")};
    // One answer is scripted for two questions: the first gets true, the second finds none left
    // and gets false. The callbacks write to the local list, so the event loop must run before the
    // test ends.
    for (int i = 0; i < 2; ++i) services.confirm(nullptr, sure, [&](bool yes) { answers << yes; });
    EXPECT_TRUE(answers.isEmpty());  // answered later, as a dialog would
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, (QList<bool>{true, false}));
}

}  // namespace
}  // namespace tvl
