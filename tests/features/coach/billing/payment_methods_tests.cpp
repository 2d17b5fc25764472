/*
 * Drives the payment methods screen as a coach would and checks the result both on the screen and
 * in the repository. A method is added, edited and removed through the bottom sheet, and the codes
 * shown for methods are grabbed from the dialog and decoded again by an outside reader. The
 * fixture makes sure of a coach profile first, because the methods are stored under the coach's
 * uuid. Changes arrive some time after a click, so the tests wait for a state before they read it.
 * The last test needs no window content and checks the limits of the code view itself.
 */
#include "features/coach/billing/payment_methods_screen.h"

#include "billing_fixture.h"
#include "platform/qr/qr_code.h"
#include "platform/ui/button.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/switch_row.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::byName;
using test::click;
using test::decodeQr;
using test::typeText;
using test::waitUntil;

class PaymentMethodsTest : public test::BillingWindowTest {
protected:
    // Passing false leaves out the profile, for the test of a coach who has none yet.
    PaymentMethodsScreen* showMethods(bool withCoach = true) {
        if (withCoach) {
            await(scope_->read(coachActionsProvider)->ensureProfile());
            // The uuid reaches the provider some time after the profile is made. methods() reads
            // it unchecked, so it has to be there first.
            EXPECT_TRUE(waitUntil([&] { return scope_->read(coachUuidProvider).has_value(); }));
        }
        auto* screen = new PaymentMethodsScreen(*scope_);
        EXPECT_TRUE(showBase(screen, 900, 900));
        return screen;
    }
    // Asks the repository and not the screen, so a test can tell what was stored from what is
    // shown. Needs a coach profile.
    QList<PaymentMethod> methods() {
        return await(scope_->read(paymentMethodRepositoryProvider)->methods(*scope_->read(coachUuidProvider)));
    }
    // A failed ASSERT leaves only this helper. The calling test goes on, so its next lookup in the
    // sheet may fail as well.
    void openSheet(PaymentMethodsScreen* screen) {
        click(screen->addButton());
        ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("methodBottomSheet")); }));
    }
    // Grabs the code in the open dialog and reads it back with zbarimg.
    QString scanShownCode(int* modulePx) {
        // Hands back the module size through the pointer and the decoded text as the result. The
        // checks of the picture run in between, on the same pixels that the reader gets.
        auto* view = inTopLayer<QrCodeView>(QStringLiteral("qrCode"));
        *modulePx = view->modulePx();
        const QString path = temp_.directory() + QStringLiteral("/code.png");
        // A fixed format without transparency makes each pixel comparable with an opaque qRgb
        // value.
        const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Painted crisp: every pixel is black or white, never a shade between.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
        // Equal sets mean that both colours have to occur, so a completely white picture fails
        // here too.
        EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
        // The quiet zone: four light modules between the code and anything else on every side.
        int top = picture.height(), left = picture.width(), bottom = -1, right = -1;
        // Finds the smallest box around the black pixels. The limits start out reversed, so the
        // first black pixel sets all four.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) != qRgb(0, 0, 0)) continue;
                top = std::min(top, y);
                left = std::min(left, x);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
        }
        const int quiet = QrCode::quietModules * *modulePx;
        EXPECT_GE(top, quiet);
        EXPECT_GE(left, quiet);
        // The limits are positions counted from zero, hence the extra one: in a picture 100 high
        // whose last black row is 79, 100 - 1 - 79 leaves 20 light rows.
        EXPECT_GE(picture.height() - 1 - bottom, quiet);
        EXPECT_GE(picture.width() - 1 - right, quiet);
        EXPECT_TRUE(picture.save(path));
        return decodeQr(path);
    }
};

// Follows one method through its whole life, so each step builds on what the one before it stored.
TEST_F(PaymentMethodsTest, AMethodIsAddedEditedAndRemovedThroughTheSheet) {
    PaymentMethodsScreen* screen = showMethods();
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(screen, QStringLiteral("methodsNothing"))->isVisible(); }));
    openSheet(screen);
    auto* save = inTopLayer<TvlButton>(QStringLiteral("methodSave"));
    EXPECT_FALSE(save->isEnabled());
    // A name of blanks alone is as good as none, so saving stays off.
    typeText(inTopLayer<QLineEdit>(QStringLiteral("methodName")), QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    // The blanks around both values are typed on purpose: they must be gone from the stored method
    // below.
    typeText(inTopLayer<QLineEdit>(QStringLiteral("methodName")), QStringLiteral(" Bank "));
    typeText(inTopLayer<QLineEdit>(QStringLiteral("methodHandle")), QStringLiteral(" @sam "));
    EXPECT_TRUE(save->isEnabled());
    click(save);
    ASSERT_TRUE(waitUntil([&] { return screen->shownMethods().size() == 1; }));
    PaymentMethod stored = methods().front();
    // The kind was never touched in the sheet, so this is its starting value.
    EXPECT_EQ(stored.kind, QStringLiteral("other"));
    EXPECT_EQ(stored.displayName, QStringLiteral("Bank"));
    EXPECT_EQ(stored.handle, QStringLiteral("@sam"));
    EXPECT_EQ(stored.link, QString());
    EXPECT_TRUE(stored.enabled);
    QWidget* card = screen->card(stored.uuid);
    EXPECT_EQ(byName<QLabel>(card, QStringLiteral("methodKindLabel"))->text(), QStringLiteral("Other"));
    EXPECT_TRUE(byName<QWidget>(card, QStringLiteral("methodShowCode"))->isVisible());

    // Cash hides the handle and link fields; what they hold is kept but gives no code.
    click(byName<IconButton>(card, QStringLiteral("methodEdit")));
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("methodBottomSheet")); }));
    auto* kind = inTopLayer<QComboBox>(QStringLiteral("methodKind"));
    // Chosen by its label, so the test does not depend on the order of the list.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Cash")));
    EXPECT_FALSE(inTopLayer<QLineEdit>(QStringLiteral("methodHandle"))->isVisible());
    inTopLayer<SwitchRow>(QStringLiteral("methodInUse"))->setChecked(false);
    click(inTopLayer<TvlButton>(QStringLiteral("methodSave")));
    // Waits on the repository because the screen still shows a card for this method either way, so
    // the number of cards would not reveal the change.
    ASSERT_TRUE(waitUntil([&] { return methods().front().kind == QStringLiteral("cash"); }));
    EXPECT_EQ(methods().front().handle, QStringLiteral("@sam"));
    EXPECT_FALSE(methods().front().enabled);
    // The screen can lag behind the store. The card is looked up again on every try and may be
    // null for a moment, as a pointer taken earlier could belong to a card that has since been
    // replaced.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* c = screen->card(stored.uuid);
        return c && c->findChild<QLabel*>(QStringLiteral("methodOff")) &&
               !c->findChild<QWidget*>(QStringLiteral("methodShowCode"));
    }));
    EXPECT_EQ(byName<QLabel>(screen->card(stored.uuid), QStringLiteral("methodHandleText"))->text(),
              QStringLiteral("@sam"));

    click(byName<IconButton>(screen->card(stored.uuid), QStringLiteral("methodEdit")));
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("methodBottomSheet")); }));
    click(inTopLayer<TvlButton>(QStringLiteral("methodRemove")));
    // The sheet removes the method without a further question, so one click is enough to empty the
    // list.
    ASSERT_TRUE(waitUntil([&] { return screen->shownMethods().isEmpty(); }));
    EXPECT_TRUE(methods().isEmpty());
}

TEST_F(PaymentMethodsTest, WithoutACoachProfileAddingOpensNothing) {
    PaymentMethodsScreen* screen = showMethods(false);
    // A method has to belong to a coach, so without a profile the sheet must not open.
    click(screen->addButton());
    EXPECT_TRUE(noLayer());
}

TEST_F(PaymentMethodsTest, TheShownCodeScansBackToExactlyThePayload) {
    PaymentMethodsScreen* screen = showMethods();
    const QString coach = *scope_->read(coachUuidProvider);
    const std::shared_ptr<PaymentMethodRepository> repo = scope_->read(paymentMethodRepositoryProvider);
    // Grown in steps of 20 to at least 300 characters, which needs a far denser code than the
    // short handle and puts the minimum module size to the test.
    QString longLink = QStringLiteral("https://pay.example.com/coach/sam-lee/invoice?ref=");
    while (longLink.size() < 300) longLink += QStringLiteral("0123456789abcdefghij");
    // The link goes before the handle when it holds anything; one of blanks alone counts as empty
    // and the handle is used. Both are trimmed before they become the payload.
    const struct {
        const char* name;
        QString handle;
        QString link;
        QString payload;
    } cases[] = {
        {"Short handle", QStringLiteral("  @sam-lee "), QStringLiteral("   "), QStringLiteral("@sam-lee")},
        {"Long link", QStringLiteral("@ignored"), QStringLiteral(" ") + longLink + QStringLiteral(" "), longLink},
    };
    for (const auto& c : cases) {
        PaymentMethodDraft draft;
        draft.displayName = QString::fromLatin1(c.name);
        draft.handle = c.handle;
        draft.link = c.link;
        draft.kind = PaymentMethodKind::venmo;
        await(repo->add(coach, draft));
    }
    ASSERT_TRUE(waitUntil([&] { return screen->shownMethods().size() == 2; }));
    const QStringList shown = screen->shownMethods();
    // Relies on the screen listing the methods in the order they were added, since card i is
    // compared with case i.
    for (int i = 0; i < 2; ++i) {
        click(byName<TvlButton>(screen->card(shown[i]), QStringLiteral("methodShowCode")));
        ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("paymentQrDialog")); }));
        EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("qrPayload"))->text(), cases[i].payload);
        int modulePx = 0;
        EXPECT_EQ(scanShownCode(&modulePx), cases[i].payload) << cases[i].name;
        EXPECT_GE(modulePx, QrCodeView::minModulePx) << cases[i].name;
        // The lookups search the top layer, so the dialog has to go before the next card is
        // clicked.
        closeModalLayers();
    }
}

}  // namespace
}  // namespace tvl

namespace tvl {
namespace {

TEST(QrCodeViewTest, APayloadNoCodeCanHoldLeavesTheSquareBlank) {
    // Version 40 at level M holds 2,331 bytes.
    EXPECT_TRUE(QrCode::encode(QString(2331, QLatin1Char('a'))).has_value());
    // One byte past the limit has to give no code at all rather than a shortened payload.
    EXPECT_FALSE(QrCode::encode(QString(2332, QLatin1Char('a'))).has_value());
    EXPECT_FALSE(QrCode::encode(QString()).has_value());
    const QrCodeView blank(QString(3000, QLatin1Char('a')));
    EXPECT_FALSE(blank.hasCode());
    // The view keeps its size even with nothing to draw, so the layout around it does not change.
    EXPECT_EQ(blank.sizeHint(), QSize(QrCodeView::side, QrCodeView::side));
    // A short payload gets the largest whole modules that fit the square with its quiet zone.
    const QrCodeView small(QStringLiteral("@sam"));
    ASSERT_TRUE(small.hasCode());
    // Four characters fit the smallest code, 21 modules a side. The division drops the remainder
    // to keep whole pixels: with four quiet modules on each side that makes 29, so a square of 300
    // would give 10 pixels a module.
    EXPECT_EQ(small.modulePx(), QrCodeView::side / (21 + 2 * QrCode::quietModules));
}

}  // namespace
}  // namespace tvl
