/*
 * Opens dialogs, bottom sheets, menus and snack bars over a real window through its overlay host,
 * then checks where they sit, how they treat focus and keys, and what they report. A modal layer
 * reports its end through `finished`, whose argument is the close result, so a test puts a spy on
 * that signal before the click or key that may close the layer. A chosen value or button index
 * comes back as a valid QVariant, a dismissal as an invalid one. The fixture focuses a field in
 * the window first, because the layers have to give the focus back to it. Loops that reuse the
 * window close one layer before opening the next.
 */
#include "platform/ui/overlay_host.h"

#include "platform/ui/button.h"
#include "support/log_capture.h"
#include "support/temp_database.h"
#include "support/widget_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The field and the button lie under the overlays and stand for the page. Both are children of the
// window, which deletes them, so the raw pointers are never freed here.
class OverlayHostTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        auto* column = new QVBoxLayout(window_.get());
        before_ = new QLineEdit(window_.get());
        before_->setObjectName(QStringLiteral("before"));
        windowButton_ = new QPushButton(QStringLiteral("Under"), window_.get());
        column->addWidget(before_);
        column->addWidget(windowButton_);
        column->addStretch(1);
        // Later checks depend on this size: 400 is the middle of the width, and a sheet may be at
        // most 600 * 0.9 = 540 high. A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(showWindow(800, 600, true));
        before_->setFocus();
        ASSERT_TRUE(before_->hasFocus());
    }

    // Two fields the dialog's Tab order runs through before its buttons.
    static QWidget* twoFields() {
        auto* w = new QWidget();
        auto* column = new QVBoxLayout(w);
        column->setContentsMargins(0, 0, 0, 0);
        auto* a = new QLineEdit(w);
        a->setObjectName(QStringLiteral("fieldA"));
        auto* b = new QLineEdit(w);
        b->setObjectName(QStringLiteral("fieldB"));
        column->addWidget(a);
        column->addWidget(b);
        return w;
    }

    // Plain text keeps markup in a message from being interpreted. Word wrap makes the label's
    // height depend on its width, which the dialog size test needs.
    static QLabel* message(const QString& text) {
        auto* l = new QLabel(text);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    }

    // Forty rows are meant to need more height than a sheet gets in the fixture's window, so the
    // content has to scroll.
    static QWidget* tallContent() {
        auto* w = new QWidget();
        auto* column = new QVBoxLayout(w);
        for (int i = 0; i < 40; ++i) column->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i), w));
        return w;
    }

    // Any widget of the window leads to the same host, so the field is as good a starting point as
    // the button.
    OverlayHost& host() { return OverlayHost::of(before_); }

    QLineEdit* before_ = nullptr;
    QPushButton* windowButton_ = nullptr;
};

TEST_F(OverlayHostTest, OneHostPerWindowKeptAsItsChild) {
    OverlayHost& a = OverlayHost::of(before_);
    OverlayHost& b = OverlayHost::of(windowButton_);
    EXPECT_EQ(&a, &b);
    // As a child of the window, the host is destroyed with it and needs no cleanup in the tests.
    EXPECT_EQ(a.parent(), window_.get());
    EXPECT_EQ(a.window(), window_.get());
}

// Indexes follow the order of the addButton calls and start at 0: Cancel is 0 and Delete is 1, so
// the click reports 1.
TEST_F(OverlayHostTest, ButtonWithoutCallbackClosesWithItsIndex) {
    TvlDialog* dialog = host().showDialog(message(QStringLiteral("Delete the meal?")), QStringLiteral("Delete"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    QPushButton* del = dialog->addButton(QStringLiteral("Delete"), TvlDialog::Role::primary);
    QSignalSpy finished(dialog, &ModalLayer::finished);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    // The first index picks the emission, the second the argument of the signal.
    EXPECT_EQ(finished.at(0).at(0).value<QVariant>(), QVariant(1));
    EXPECT_FALSE(dialog->isVisible());
    // The layer has to be off the host's list as soon as the click returns; nothing waits for the
    // event loop here.
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

// Giving a button a callback takes away its default closing: the click runs the callback, and the
// dialog stays until the code calls close itself.
TEST_F(OverlayHostTest, ButtonWithCallbackLeavesClosingToIt) {
    TvlDialog* dialog = host().showDialog(message(QStringLiteral("Save?")), QStringLiteral("Save"));
    int calls = 0;
    QPushButton* save = dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary, [&] { ++calls; });
    QSignalSpy finished(dialog, &ModalLayer::finished);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close(QStringLiteral("saved"));
    dialog->close(QStringLiteral("again"));  // a second close is ignored
    // Two calls to close leave one emission, and it carries the first value, so a listener never
    // gets a second answer for the same dialog.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<QVariant>().toString(), QStringLiteral("saved"));
}

TEST_F(OverlayHostTest, ButtonRolesPickTheButtonVariant) {
    TvlDialog* dialog = host().showDialog(message(QStringLiteral("x")));
    const std::pair<TvlDialog::Role, TvlButton::Variant> cases[] = {
        {TvlDialog::Role::primary, TvlButton::Variant::filled},
        {TvlDialog::Role::secondary, TvlButton::Variant::outlined},
        {TvlDialog::Role::text, TvlButton::Variant::text},
        {TvlDialog::Role::danger, TvlButton::Variant::danger},
    };
    for (const auto& [role, variant] : cases) {
        // The role is printed as a number on failure, since the loop would otherwise not tell
        // which pair broke.
        EXPECT_EQ(dialog->addButton(QStringLiteral("b"), role)->variant(), variant) << static_cast<int>(role);
    }
    dialog->close();
}

// Turning off dismissal must block both Escape and the scrim, so all four combinations run. The
// dialog is built afresh for each one.
TEST_F(OverlayHostTest, EscapeAndScrimDismissUnlessTurnedOff) {
    struct Case {
        const char* name;
        bool dismissible;
        bool useEscape;
    };
    const Case cases[] = {
        {"escape", true, true},
        {"scrim", true, false},
        {"escape, not dismissible", false, true},
        {"scrim, not dismissible", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TvlDialog* dialog = host().showDialog(twoFields(), QStringLiteral("Edit"));
        dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary);
        dialog->setDismissible(c.dismissible);
        QSignalSpy finished(dialog, &ModalLayer::finished);
        if (c.useEscape) {
            // The key goes to whatever has the focus, here a field inside the dialog, so the test
            // also covers Escape travelling from a child up to the layer.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            // The dialog widget covers the whole window and its panel is centred, so a point 5
            // pixels from the corner hits the scrim and not the panel.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        }
        if (c.dismissible) {
            ASSERT_EQ(finished.size(), 1);
            // An invalid result tells a dismissal apart from the first button, whose index 0 is a
            // valid value.
            EXPECT_FALSE(finished.at(0).at(0).value<QVariant>().isValid());
        } else {
            EXPECT_EQ(finished.size(), 0);
            EXPECT_TRUE(dialog->isVisible());
            // Closed from code so that the next case starts without a layer.
            dialog->close(0);
        }
    }
}

// Qt passes a mouse press that a widget ignores on to its parent. A click on the panel or its
// title could thus arrive at the dialog, which is also the scrim, and must not be taken for a
// click beside the panel.
TEST_F(OverlayHostTest, ClickOnThePanelDoesNotDismiss) {
    TvlDialog* dialog = host().showDialog(message(QStringLiteral("Hello")), QStringLiteral("Title"));
    QSignalSpy finished(dialog, &ModalLayer::finished);
    QTest::mouseClick(dialog->panel(), Qt::LeftButton, {}, QPoint(3, 3));
    QWidget* title = dialog->findChild<QWidget*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(finished.size(), 0);
    dialog->close();
}

TEST_F(OverlayHostTest, FocusGoesInStaysInAndComesBack) {
    TvlDialog* dialog = host().showDialog(twoFields(), QStringLiteral("Edit"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary);
    QWidget* a = dialog->findChild<QWidget*>(QStringLiteral("fieldA"));
    QWidget* b = dialog->findChild<QWidget*>(QStringLiteral("fieldB"));
    ASSERT_TRUE(a && b);
    // The first field has the focus although the buttons were added after the dialog was shown.
    EXPECT_EQ(QApplication::focusWidget(), a);

    // Starting from fieldA, Tab visits fieldB, Cancel and OK, then wraps to fieldA instead of
    // leaving for the window, and goes on to fieldB.
    const QList<QWidget*> expected = {b, dialog->buttons().at(0), dialog->buttons().at(1), a, b};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    // From fieldB, one step back gives fieldA, and the next wraps backwards to OK, the last
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), a);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->buttons().at(1));

    // Focus set on a control under the dialog is pulled back into it.
    windowButton_->setFocus();
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

    dialog->close();
    // The focus returns to the widget that had it when the dialog opened, not to the window button
    // that asked for it in between.
    EXPECT_EQ(QApplication::focusWidget(), before_);
}

TEST_F(OverlayHostTest, WindowKeysDoNotReachTheWindowUnderADialog) {
    int shortcutHits = 0;
    auto* action = new QAction(window_.get());
    action->setShortcut(QKeySequence(Qt::Key_F5));
    window_->addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcutHits; });
    // Pressing the key once without a dialog proves that the shortcut works. Otherwise an
    // unchanged count below could just mean that it never fired.
    QTest::keyClick(before_, Qt::Key_F5);
    ASSERT_EQ(shortcutHits, 1);

    TvlDialog* dialog = host().showDialog(twoFields());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(shortcutHits, 1);
    dialog->close();
}

// Return is typed in a field, not on a button, and still presses the filled one. The result is 1
// because OK was added second.
TEST_F(OverlayHostTest, EnterPressesTheFilledButton) {
    TvlDialog* dialog = host().showDialog(twoFields());
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary);
    QSignalSpy finished(dialog, &ModalLayer::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<QVariant>(), QVariant(1));
}

// A danger button is not pressed by Return from a field, so a stray Enter cannot delete anything.
// Once it has the focus itself, Return presses it like any other button.
TEST_F(OverlayHostTest, EnterLeavesADangerButtonAloneUntilItHasTheFocus) {
    TvlDialog* dialog = host().showDialog(twoFields());
    dialog->addButton(QStringLiteral("Keep"), TvlDialog::Role::text);
    TvlButton* erase = dialog->addButton(QStringLiteral("Delete"), TvlDialog::Role::danger);
    QSignalSpy finished(dialog, &ModalLayer::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // in a field
    EXPECT_EQ(finished.size(), 0);
    erase->setFocus(Qt::TabFocusReason);
    QTest::keyClick(erase, Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<QVariant>(), QVariant(1));
}

TEST_F(OverlayHostTest, LayersAnnounceThemselvesOnTop) {
    // A window-wide overlay that keeps itself above every layer, as the focus outline does.
    auto* outline = new QWidget(window_.get());
    // The outline covers the window, so without this it would take the mouse events meant for the
    // widgets below.
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    outline->setGeometry(window_->rect());
    outline->show();
    QList<QWidget*> seen;
    // Passing the outline as context ends the connection when the outline is destroyed, so the
    // lambda cannot raise a dead widget.
    QObject::connect(&host(), &OverlayHost::layerAdded, outline, [&](QWidget* layer) {
        // The new layer is already shown and on top when the signal comes.
        EXPECT_TRUE(layer->isVisible());
        // Qt keeps sibling widgets in stacking order in the parent's child list, so the last child
        // is the topmost one.
        EXPECT_EQ(window_->children().last(), layer);
        seen.append(layer);
        // Raising the outline here puts it above the layer just added. The next layer must
        // therefore be placed on top again before its own signal, which the check above verifies
        // on its next run.
        outline->raise();
    });
    QSignalSpy removed(&host(), &OverlayHost::layerRemoved);

    TvlDialog* dialog = host().showDialog(message(QStringLiteral("a")));
    BottomSheet* sheet = host().showBottomSheet(message(QStringLiteral("b")));
    host().showSnackBar(QStringLiteral("Saved"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(0), dialog);
    EXPECT_EQ(seen.at(1), sheet);
    EXPECT_EQ(seen.at(2), host().currentSnackBar());
    EXPECT_EQ(window_->children().last(), outline);

    sheet->close();
    dialog->close();
    // Three layers were added but two closed: the snack bar is still showing, so it is not
    // counted.
    EXPECT_EQ(removed.size(), 2);
}

TEST_F(OverlayHostTest, DialogIsCentredWithinItsWidthLimits) {
    TvlDialog* dialog = host().showDialog(
        message(QStringLiteral("A long explanation that needs more than one line in the dialog so the box takes "
                               "its widest size and the text wraps below it, again and again and again.")),
        QStringLiteral("Title"));
    dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary);
    // The dialog itself spans the window and the panel is the visible box, so the panel's geometry
    // can be compared with window coordinates directly.
    EXPECT_EQ(dialog->geometry(), window_->rect());
    QRect box = dialog->panel()->geometry();
    EXPECT_LE(box.width(), TvlDialog::maxWidth);
    // One pixel of tolerance covers integer rounding: a box 560 wide at x = 120 ends at 679, and
    // its centre comes out as 399 rather than 400.
    EXPECT_NEAR(box.center().x(), window_->width() / 2, 1);
    EXPECT_NEAR(box.center().y(), window_->height() / 2, 1);

    window_->resize(400, 500);
    // Lets pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), window_->rect());
    box = dialog->panel()->geometry();
    // At 400 pixels the window is the limit: the box may be at most 352 wide, which leaves about
    // 24 pixels on either side once it is centred.
    EXPECT_LE(box.width(), 400 - 48);
    EXPECT_NEAR(box.center().x(), 200, 1);
    // The text wraps onto more lines instead of being cut.
    EXPECT_GE(box.height(), dialog->panel()->heightForWidth(box.width()));
    dialog->close();
}

TEST_F(OverlayHostTest, SheetSitsOnTheBottomEdgeAndReportsItsResult) {
    // The first option switches the handle on, as the test with false below finds none. The last
    // one is the width the sheet takes when the window is wider.
    BottomSheet* sheet = host().showBottomSheet(message(QStringLiteral("Short")), {true, true, 640});
    QSignalSpy finished(sheet, &ModalLayer::finished);
    // The slide reaches 1.0 when the sheet is fully open. Geometry read earlier could belong to a
    // position on the way up.
    QTRY_COMPARE_WITH_TIMEOUT(sheet->slide(), 1.0, 2000);
    const QRect box = sheet->panel()->geometry();
    EXPECT_EQ(box.bottom(), window_->rect().bottom());
    EXPECT_EQ(box.width(), 640);
    EXPECT_NEAR(box.center().x(), 400, 1);
    EXPECT_LT(box.height(), 200);  // as tall as its content, not the window
    ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("bottomSheetHandle")), nullptr);
    sheet->close(7);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<QVariant>(), QVariant(7));
}

// The 40 rows meet the height cap of 600 * 0.9 = 540 pixels. A scroll bar maximum above 0 shows
// that the rest is reachable by scrolling and not cut off.
TEST_F(OverlayHostTest, TallSheetStopsAtNinetyPercentAndScrolls) {
    BottomSheet* sheet = host().showBottomSheet(tallContent(), {false, true, 640});
    QTRY_COMPARE_WITH_TIMEOUT(sheet->slide(), 1.0, 2000);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("bottomSheetHandle")), nullptr);
    EXPECT_EQ(sheet->panel()->height(), static_cast<int>(600 * 0.9));
    auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("bottomSheetScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(sheet->actions(), nullptr) << "a column of plain rows keeps its last row in the scrolled part";
    sheet->close();
}

// A menu opens at its button: under it, right edges in line, or above it when the window has no room below; the
// page is not dimmed, and a click beside the menu closes it.
TEST_F(OverlayHostTest, AMenuOpensAtItsButton) {
    auto* button = new QPushButton(QStringLiteral("\u22ee"), window_.get());
    button->setFixedSize(40, 40);
    const auto page = [this] {
        QCoreApplication::processEvents();
        return window_->grab().toImage();
    };
    // The button is 40 pixels high. At y = 100 there is ample room under it; at y = 540 it ends at
    // 580, and the 20 pixels left are too few for two fields, so the menu must open above.
    const struct {
        const char* name;
        QPoint at;
        bool below;
    } cases[] = {{"room below", {600, 100}, true}, {"at the bottom edge", {600, 540}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->move(c.at);
        button->show();
        // Grabbed before the menu opens, as the reference for a pixel far from the button. A scrim
        // would darken that pixel in the second grab.
        const QImage before = page();
        AnchoredMenu* menu = host().showMenu(twoFields(), button);
        QSignalSpy finished(menu, &ModalLayer::finished);
        const QRect box = menu->panel()->geometry();
        // The button's place is converted to window coordinates so that its edges can be compared
        // with the panel's.
        const QRect anchor(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        EXPECT_EQ(box.right(), anchor.right()) << "right edges in line";
        if (c.below) {
            EXPECT_GT(box.top(), anchor.bottom());
        } else {
            EXPECT_LT(box.bottom(), anchor.top());
        }
        EXPECT_TRUE(window_->rect().contains(box));
        EXPECT_EQ(page().pixelColor(5, 5), before.pixelColor(5, 5)) << "no scrim over the page";
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(finished.size(), 1) << "a click beside it closes it";
    }
}

// A sheet's content of `fields` one-line fields and, at the end, Save alone or in a closing row with Cancel.
struct SheetForm {
    QWidget* content = nullptr;
    QLineEdit* last = nullptr;
    TvlButton* save = nullptr;
};

SheetForm sheetForm(int fields, bool row) {
    SheetForm form;
    form.content = new QWidget();
    auto* column = new QVBoxLayout(form.content);
    column->setContentsMargins(16, 0, 16, 16);
    // The pointer is overwritten on each pass and ends on the last field; with no fields it stays
    // null.
    for (int i = 0; i < fields; ++i) column->addWidget(form.last = new QLineEdit(form.content));
    form.save = new TvlButton(QStringLiteral("Save the sets"), TvlButton::Variant::filled, form.content);
    if (row) {
        // The row is a nested layout, so its buttons are children of the content just like the
        // fields. The sheet cannot find them by looking for a separate button widget.
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, form.content));
        buttons->addWidget(form.save);
        column->addLayout(buttons);
    } else {
        column->addWidget(form.save);
    }
    return form;
}

// A sheet taller than the window scrolls its fields and keeps its closing row of buttons in view, in a wide and in a
// narrow window; a lone Save at the end stays in view the same way.
TEST_F(OverlayHostTest, ATallSheetKeepsItsButtonsInView) {
    const struct {
        const char* name;
        QSize window;
        bool row;
    } cases[] = {
        {"a row of buttons, 1440 x 900", {1440, 900}, true},
        {"a row of buttons, 500 x 800", {500, 800}, true},
        {"a lone button, 500 x 800", {500, 800}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->resize(c.window);
        const SheetForm form = sheetForm(30, c.row);
        // The cast holds because sheetForm installs a QVBoxLayout. The stretch makes an empty
        // spacer the last item of the column, so the sheet has to look past it to find the closing
        // button or row.
        static_cast<QVBoxLayout*>(form.content->layout())->addStretch(1);
        TvlButton* save = form.save;
        BottomSheet* sheet = host().showBottomSheet(form.content);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->slide(), 1.0, 2000);
        QCoreApplication::processEvents();
        auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("bottomSheetScroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the fields scroll";
        ASSERT_NE(sheet->actions(), nullptr);
        // Save started as a child of the content, so this shows that the sheet moved it into its
        // own actions area, outside the scrolled part.
        EXPECT_TRUE(sheet->actions()->isAncestorOf(save));
        // Save and the scroll area have different parents, so both rectangles are mapped to the
        // window before they are compared.
        const QRect shown(save->mapTo(window_.get(), QPoint(0, 0)), save->size());
        EXPECT_TRUE(window_->rect().contains(shown)) << "Save is on screen";
        EXPECT_TRUE(save->isVisible());
        const QRect fields(scroll->mapTo(window_.get(), QPoint(0, 0)), scroll->size());
        EXPECT_LE(fields.bottom(), shown.top()) << "under the scrolled part, not over it";
        closeModalLayers();
    }
}

// A closing row kept in view in a short window goes back under the fields, whole and laid out, once the window has
// room for it again.
TEST_F(OverlayHostTest, ButtonsKeptInViewGoBackUnderTheFieldsWhenTheWindowGrows) {
    for (const bool row : {true, false}) {
        SCOPED_TRACE(row ? "a row of buttons" : "a lone button");
        // At 420 pixels high, nine tenths is 378, too little for ten fields and the buttons. At
        // 900 the limit is 810, and everything fits.
        window_->resize(500, 420);
        const SheetForm form = sheetForm(10, row);
        QWidget* content = form.content;
        QLineEdit* last = form.last;
        TvlButton* save = form.save;
        BottomSheet* sheet = host().showBottomSheet(content);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->slide(), 1.0, 2000);
        QCoreApplication::processEvents();
        // Without this precondition the test could pass with a button that never left the content.
        ASSERT_NE(sheet->actions(), nullptr);
        ASSERT_TRUE(sheet->actions()->isAncestorOf(save)) << "kept in view in the short window";

        window_->resize(1440, 900);
        // Waits for the move back instead of expecting it at once, since it follows from the
        // resize.
        QTRY_VERIFY_WITH_TIMEOUT(content->isAncestorOf(save), 2000);
        QCoreApplication::processEvents();
        // The two geometries are comparable because both widgets are expected to be direct
        // children of the content again.
        EXPECT_GE(save->geometry().top(), last->geometry().bottom()) << "under the last field";
        EXPECT_TRUE(content->rect().contains(save->geometry())) << "inside the sheet";
        EXPECT_TRUE(save->isVisible());
        closeModalLayers();
    }
}

TEST_F(OverlayHostTest, DraggingTheHandleFarEnoughClosesTheSheet) {
    struct Case {
        const char* name;
        double fraction;  // of the sheet's height
        bool dismissible;
        bool closes;
    };
    const Case cases[] = {
        {"short drag springs back", 0.2, true, false},
        {"long drag closes", 0.6, true, true},
        {"long drag on a sheet that must stay", 0.6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BottomSheet* sheet = host().showBottomSheet(tallContent());
        sheet->setDismissible(c.dismissible);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->slide(), 1.0, 2000);
        QSignalSpy finished(sheet, &ModalLayer::finished);
        QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetHandle"));
        ASSERT_NE(handle, nullptr);
        // Taken once the slide has ended, so it is the resting place the panel must return to when
        // the drag does not close it.
        const int restY = sheet->panel()->y();
        const QPoint start(handle->width() / 2, 14);
        const QPoint end = start + QPoint(0, static_cast<int>(sheet->panel()->height() * c.fraction));
        // The handle moves with the pointer, so the pointer's place is fixed on the screen, not on the handle.
        const QPoint endOnScreen = handle->mapToGlobal(end);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, end);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(endOnScreen));
        if (c.closes) {
            ASSERT_EQ(finished.size(), 1);
            // Dragging the sheet away counts as a dismissal, so it reports an invalid result just
            // as Escape does.
            EXPECT_FALSE(finished.at(0).at(0).value<QVariant>().isValid());
        } else {
            EXPECT_EQ(finished.size(), 0);
            EXPECT_EQ(sheet->panel()->y(), restY);
            sheet->close();
        }
    }
}

TEST_F(OverlayHostTest, EscapeDismissesTheSheetAndFocusReturns) {
    BottomSheet* sheet = host().showBottomSheet(twoFields());
    // The focus is inside the sheet right after the call, without waiting for the slide to finish.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fieldA"));
    QSignalSpy finished(sheet, &ModalLayer::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), before_);
}

TEST_F(OverlayHostTest, SnackBarShowsAtTheBottomAndHidesAfterItsDuration) {
    // The empty label and callback mean no action button. The short duration lets the test see the
    // bar go by itself.
    host().showSnackBar(QStringLiteral("Meal saved"), {{}, {}, 150});
    // A QPointer turns null when its widget is deleted, which is how the end of the test tells
    // removal from deletion.
    QPointer<QWidget> bar = host().currentSnackBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->objectName(), QStringLiteral("snackBar"));
    auto* text = bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Meal saved"));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->geometry().bottom(), window_->rect().bottom() - OverlayHost::snackBarMargin);
    EXPECT_NEAR(bar->geometry().center().x(), 400, 1);
    EXPECT_LE(bar->width(), OverlayHost::snackBarMaxWidth);
    EXPECT_TRUE(bar->isVisible());
    // The host first lets go of the bar, and the widget may be deleted later, so the two steps are
    // waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(host().currentSnackBar() == nullptr, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 2000);
}

TEST_F(OverlayHostTest, NewSnackBarReplacesTheShownOne) {
    host().showSnackBar(QStringLiteral("First"), {{}, {}, 150});
    QPointer<QWidget> first = host().currentSnackBar();
    // The long duration keeps the second bar's own timer out of the 2 * 150 = 300 millisecond wait
    // below, so only something left over from the first bar could remove it there.
    host().showSnackBar(QStringLiteral("Second"), {{}, {}, 10000});
    QPointer<QWidget> second = host().currentSnackBar();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isVisible());
    // The first one goes, and its timer with it; nor does anything take the second one down within twice the
    // first one's time.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 2000);
    EXPECT_FALSE(test::waitUntil([&] { return host().currentSnackBar() != second.data(); }, 2 * 150));
    EXPECT_TRUE(second->isVisible());
}

TEST_F(OverlayHostTest, SnackBarActionRunsAndTheWindowStaysUsable) {
    int undos = 0;
    host().showSnackBar(QStringLiteral("Entry deleted"), {QStringLiteral("Undo"), [&] { ++undos; }, 10000});
    QWidget* bar = host().currentSnackBar();
    ASSERT_NE(bar, nullptr);

    // Not modal: the window under it still takes clicks.
    QSignalSpy under(windowButton_, &QPushButton::clicked);
    QTest::mouseClick(windowButton_, Qt::LeftButton);
    EXPECT_EQ(under.size(), 1);

    auto* action = bar->findChild<TvlButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->variant(), TvlButton::Variant::text);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(undos, 1);
    // Using the action also takes the bar down at once, long before its 10000 milliseconds are
    // over.
    EXPECT_EQ(host().currentSnackBar(), nullptr);
}

TEST_F(OverlayHostTest, ExceptionInACallbackStaysInside) {
    TvlDialog* dialog = host().showDialog(message(QStringLiteral("x")));
    QPushButton* b = dialog->addButton(QStringLiteral("Boom"), TvlDialog::Role::primary, [] {
        throw std::runtime_error("Could not read /home/ana/Pictures/before.jpg");
    });
    test::LogCapture log;
    // Qt does not support exceptions passing through its event delivery, so the overlay has to
    // catch them before the click handler returns.
    EXPECT_NO_THROW(QTest::mouseClick(b, Qt::LeftButton));
    EXPECT_TRUE(dialog->isVisible());
    // The log names the exception's type and leaves out its message, which here contains a file
    // path.
    EXPECT_EQ(log.all(), QStringLiteral("Overlay action failed (std::runtime_error)"));
    dialog->close();
}

}  // namespace
}  // namespace tvl
