/*
 * Tests the app lock from two sides: the card that sets, changes and removes it, and the gate that
 * puts a lock screen in place of the content until it is opened. Both work on the fixture's scope,
 * where secure storage is an in-memory store that can be made to fail and the clocks are plain
 * numbers that tests move by hand. A lock is split between a verifier in secure storage and its
 * parameters in the settings row. Writes to the row reach its provider with a delay, so tests poll
 * for the new value before they rely on it.
 */
#include "features/settings/app_lock_card.h"
#include "features/settings/lock_gate.h"
#include "state/security/lock_providers.h"
#include "support/app_fixture.h"
#include "platform/ui/chips.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/ui_resources.h"
#include "system_tables.g.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

using namespace test;

class AppLockUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        // The cast shares ownership, so the fixture's storage pointer and the scope refer to one
        // store, and what a test breaks or reads there is what the card and the gate meet.
        app.scope().override(
            secureStorageProvider.overrideWithValue(std::static_pointer_cast<SecureStorage>(storage)));
        // The throttle keeps its record in the same store, where storedThrottle() can read it. Its
        // clock reads wall at each call, so a change to that field counts at once.
        app.scope().override(
            lockThrottleProvider.overrideWithValue(std::make_shared<LockThrottle>(storage, [this] { return wall; })));
        ASSERT_TRUE(app.settingsLoaded());
        window = std::make_unique<QWidget>();
        window->resize(800, 700);
    }
    // Widgets parented to the window go with it here, while the scope they were given still
    // exists.
    void TearDown() override { window.reset(); }

    // Needs loaded settings, which SetUp asserts. Waits call it again at each poll instead of
    // keeping the reference, so that they see the new value.
    const AppSetting& row() { return *app.scope().read(settingsProvider).valueOrNull(); }
    // Sets a lock directly, as the card would.
    void setLock(const QString& passphrase) {
        const DerivedLock d = await(app.scope().read(appLockProvider)->derive(passphrase));
        // The verifier goes in before the setting is turned on, so the row never announces this
        // lock while its verifier is still unwritten. The copy of the parameters under paramsKey
        // is not written here.
        await(storage->write(AppLock::verifierKey, d.verifier));
        await(app.settings().setAppLock(true, d.params));
        ASSERT_TRUE(waitUntil([this] { return row().appLockEnabled; }));
    }
    TvlLockGate* makeGate() {
        // The builder counts its runs, which lets a test prove that no content was made behind the
        // lock. The last argument is the gate's clock, read from now at each call.
        auto* gate = new TvlLockGate(
            app.scope(),
            [this](QWidget* parent) {
                ++built;
                return new AppLockCard(app.scope(), parent);
            },
            window.get(), [this] { return now; });
        gate->resize(window->size());
        gate->show();  // a gate made again, as after a restart, joins a window already shown
        window->show();
        QCoreApplication::processEvents();
        return gate;
    }
    // Looked up afresh at each call, because a dialog kept from before may have closed since. Null
    // means that no layer is open, which tests use to wait for closing.
    QWidget* dialog() {
        const auto layers = OverlayHost::of(window.get()).modalLayers();
        return layers.isEmpty() ? nullptr : layers.last();
    }
    void type(const char* name, const QString& text, QWidget* in) {
        auto* e = in->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        // An entry can still hold the text of an earlier try, and the keys would be added to it.
        e->clear();
        QTest::keyClicks(e, text);
    }
    void press(QWidget* in, const QString& text) {
        for (auto* b : in->findChildren<QPushButton*>()) {
            // The caption picks the button, so it must match exactly, and a hidden button with the
            // same caption is passed over. Finding none is reported as a failure instead of
            // leaving the click out silently.
            if (b->text() == text && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // Gives the first label with text. No bar and a bar without text both give an empty string, so
    // a wait can poll this before the message is up.
    QString snack() {
        QWidget* bar = OverlayHost::of(window.get()).currentSnackBar();
        if (!bar) return {};
        for (auto* l : bar->findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) return l->text();
        }
        return {};
    }
    bool locked() { return app.scope().read(lockedProvider); }
    template <class W>
    static W* part(QWidget* in, const char* name) {
        auto* w = in->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types into the lock screen's entry, presses Unlock and waits until the check has ended.
    void tryUnlock(QWidget* screen, const QString& passphrase) {
        type("lockEntry", passphrase, screen);
        press(screen, QStringLiteral("Unlock"));
        // The order matters: once the lock is open the screen may be gone, and the left side being
        // true keeps the right side from looking into it. While a check runs the button has
        // another caption, so "Unlock" coming back marks the end of a failed try.
        ASSERT_TRUE(waitUntil([&] {
            return !locked() || part<QPushButton>(screen, "unlockButton")->text() == QStringLiteral("Unlock");
        }));
    }
    // One tick of the lock screen's countdown.
    static void tick(QWidget* screen) {
        // QTimer's timeout signal cannot be emitted from outside the class, so it is invoked by
        // name. The tick moves no time itself; a test advances wall first.
        QMetaObject::invokeMethod(part<QTimer>(screen, "lockWaitTimer"), "timeout");
    }
    std::optional<LockThrottleRecord> storedThrottle() {
        const auto text = storage->value(LockThrottle::storageKey);
        return text ? LockThrottle::fromText(*text) : std::nullopt;
    }

    AppScope app;
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    std::unique_ptr<QWidget> window;
    // In milliseconds, while the stored timeout is in seconds: 300 s is reached when this has
    // grown by 300'000.
    qint64 now = 0;                     // the gate's monotonic clock
    qint64 wall = 1'700'000'000'000;  // the throttle's wall clock
    int built = 0;
};

TEST_F(AppLockUiTest, ALockOnAtStartNeverBuildsTheContentUntilUnlocked) {
    setLock(QStringLiteral("open sesame"));
    TvlLockGate* gate = makeGate();
    EXPECT_EQ(built, 0);
    EXPECT_EQ(gate->child(), nullptr);
    ASSERT_NE(gate->lockScreen(), nullptr);
    EXPECT_TRUE(locked());

    QWidget* screen = gate->lockScreen();
    for (int i = 1; i <= 3; ++i) {
        type("lockEntry", QStringLiteral("wrong"), screen);
        // Enter in the entry has to submit just as the button does, so these tries go in by key
        // and the right one below by click.
        QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("lockEntry")), Qt::Key_Return);
        // The button is off while a check runs. Three wrong tries stay below the fifth, where the
        // first wait begins, so it comes back on without the clock being moved.
        ASSERT_TRUE(waitUntil([&] { return screen->findChild<QPushButton*>(QStringLiteral("unlockButton"))->isEnabled(); }));
    }
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lockError"))->text(), QStringLiteral("That is not it. (3)"));
    EXPECT_TRUE(screen->findChild<QLineEdit*>(QStringLiteral("lockEntry"))->text().isEmpty());

    type("lockEntry", QStringLiteral("open sesame"), screen);
    press(screen, QStringLiteral("Unlock"));
    ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
    EXPECT_EQ(gate->lockScreen(), nullptr);
    EXPECT_EQ(built, 1);

    // A new lock starts a new count.
    app.scope().notifier(lockedProvider).lock();
    ASSERT_TRUE(waitUntil([&] { return gate->lockScreen() != nullptr; }));
    // Locking takes the content away instead of merely covering it, so nothing of it is left
    // behind the lock screen.
    EXPECT_EQ(gate->child(), nullptr);
    type("lockEntry", QStringLiteral("nope"), gate->lockScreen());
    press(gate->lockScreen(), QStringLiteral("Unlock"));
    ASSERT_TRUE(waitUntil([&] { return !gate->lockScreen()->findChild<QLabel*>(QStringLiteral("lockError"))->text().isEmpty(); }));
    EXPECT_EQ(gate->lockScreen()->findChild<QLabel*>(QStringLiteral("lockError"))->text(),
              QStringLiteral("That is not it. (1)"));
}

TEST_F(AppLockUiTest, TimeAwayLocksOnlyAfterTheTimeout) {
    struct Case {
        qint64 timeout;
        AppLifecycle left;
        qint64 awayMs;
        bool locks;
    };
    // The limit itself counts as away long enough: with 300 s, 299'000 ms does not lock and
    // 300'000 ms does. A timeout of 0 locks on return even when no time has passed. Inactive and
    // detached do not start the count, so even 10'000 s changes nothing there.
    const Case cases[] = {
        {300, AppLifecycle::hidden, 299'000, false}, {300, AppLifecycle::hidden, 300'000, true},
        {0, AppLifecycle::paused, 0, true},          {300, AppLifecycle::inactive, 10'000'000, false},
        {60, AppLifecycle::detached, 10'000'000, false},
    };
    setLock(QStringLiteral("1234"));
    TvlLockGate* gate = makeGate();
    for (const Case& c : cases) {
        await(app.settings().setAppLockTimeout(c.timeout));
        ASSERT_TRUE(waitUntil([&] { return row().appLockTimeoutSeconds == c.timeout; }));
        // A case before may have ended locked, and the gate also starts locked, so each case is
        // brought back to open content before the app is left.
        app.scope().notifier(lockedProvider).unlock();
        ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
        gate->handleLifecycle(c.left);
        // The clock moves between leaving and returning and nowhere else, so the time away is
        // exactly awayMs.
        now += c.awayMs;
        gate->handleLifecycle(AppLifecycle::resumed);
        QCoreApplication::processEvents();
        EXPECT_EQ(locked(), c.locks) << c.timeout << " " << c.awayMs;
        EXPECT_EQ(gate->child() == nullptr, c.locks);
    }
}

TEST_F(AppLockUiTest, WithTheLockOffNothingIsRecordedOrLocked) {
    TvlLockGate* gate = makeGate();
    ASSERT_NE(gate->child(), nullptr);
    gate->handleLifecycle(AppLifecycle::hidden);
    now += 10'000'000;
    gate->handleLifecycle(AppLifecycle::resumed);
    // Gives a lock that was wrongly started the chance to show before the two checks that nothing
    // happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(locked());
    EXPECT_NE(gate->child(), nullptr);
}

TEST_F(AppLockUiTest, SettingTheLockValidatesLocksAtOnceAndOnlyTheFirstTime) {
    TvlLockGate* gate = makeGate();
    auto* card = qobject_cast<AppLockCard*>(gate->child());
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    EXPECT_FALSE(card->lockSwitch()->isChecked()) << "the switch follows the stored value only";
    QWidget* d = dialog();
    ASSERT_NE(d, nullptr);
    // Holds this one dialog, so it may be called only until the lock is set and the dialog closes.
    auto error = [d] { return d->findChild<QLabel*>(QStringLiteral("setLockError"))->text(); };
    // Both entries match, so the length is the one thing wrong: three characters against a minimum
    // of four.
    type("newLockEntry", QStringLiteral("abc"), d);
    type("againEntry", QStringLiteral("abc"), d);
    press(d, QStringLiteral("Set it"));
    EXPECT_EQ(error(), QStringLiteral("At least 4 characters."));
    type("newLockEntry", QStringLiteral("abcd"), d);
    // Enter in the first entry goes on to the second without trying; in the second it is "Set it".
    auto* again = d->findChild<QLineEdit*>(QStringLiteral("againEntry"));
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("newLockEntry")), Qt::Key_Return);
    // Asks the window which widget would have the focus, because hasFocus() is false as long as
    // the window is not the active one.
    EXPECT_EQ(again->window()->focusWidget(), again);
    // The entries hold "abcd" and "abc" at this point, so a submit would have changed the message
    // to the one about not matching.
    EXPECT_EQ(error(), QStringLiteral("At least 4 characters."));
    type("againEntry", QStringLiteral("abce"), d);
    // The Enter key of the number pad is a key of its own in Qt, apart from Return, and must
    // submit too.
    QTest::keyClick(again, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(error(), QStringLiteral("Those do not match."));
    type("againEntry", QStringLiteral("abcf"), d);
    press(d, QStringLiteral("Set it"));
    EXPECT_EQ(error(), QStringLiteral("Those do not match."));
    // Four spaces count as four characters and are not trimmed; the verify call below, with the
    // same four spaces, would fail otherwise.
    type("newLockEntry", QStringLiteral("    "), d);
    type("againEntry", QStringLiteral("    "), d);
    press(d, QStringLiteral("Set it"));
    ASSERT_TRUE(waitUntil([&] { return row().appLockEnabled; }));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lock set."); }));
    ASSERT_TRUE(storage->value(AppLock::verifierKey).has_value());
    EXPECT_TRUE(await(app.scope().read(appLockProvider)->verify(QStringLiteral("    "), row().appLockKdfParams)));
    ASSERT_TRUE(waitUntil([&] { return gate->lockScreen() != nullptr; })) << "first lock of the run locks at once";
    EXPECT_EQ(gate->child(), nullptr);

    // Off and on again in the same run does not lock again at once.
    app.scope().notifier(lockedProvider).unlock();
    ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
    // Turned off through the settings, so the verifier stays in the store; setLock() then writes a
    // new one over it.
    await(app.settings().setAppLock(false, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !row().appLockEnabled; }));
    setLock(QStringLiteral("again"));
    // Lets the gate react to the lock coming back on, without which the next two checks could pass
    // too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(locked());
    EXPECT_NE(gate->child(), nullptr);
}

// The note sends nobody to an encrypted backup: backups are not encrypted either.
TEST_F(AppLockUiTest, TheNoteSaysOnlyWhatIsTrueOfTheFileAndTheBackups) {
    TvlLockGate* gate = makeGate();
    auto* card = qobject_cast<AppLockCard*>(gate->child());
    ASSERT_NE(card, nullptr);
    // The opening and the ending are compared word for word; the middle is searched just for the
    // phrase it must not hold.
    const QString note = part<QLabel>(card, "appLockNote")->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("This locks the screen, not the file.")));
    EXPECT_FALSE(note.contains(QStringLiteral("encrypted backup")));
    EXPECT_TRUE(note.endsWith(QStringLiteral("Backups are not encrypted either, so keep them somewhere only you can "
                                             "reach.")));
}

TEST_F(AppLockUiTest, RemovingAsksForTheCurrentLockAndKeepsTheTimeout) {
    setLock(QStringLiteral("secret"));
    // A value set on purpose, so that finding 900 again after the removal shows the timeout was
    // left alone.
    await(app.settings().setAppLockTimeout(900));
    ASSERT_TRUE(waitUntil([&] { return row().appLockTimeoutSeconds == 900; }));
    // The card stands in the window without a gate, so the lock being on puts no lock screen in
    // its place.
    auto* card = new AppLockCard(app.scope(), window.get());
    card->resize(600, 400);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->lockSwitch()->isChecked());
    EXPECT_TRUE(card->changeButton()->isVisible());

    // Cancel keeps the lock on.
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    press(dialog(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(card->lockSwitch()->isChecked());

    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    type("confirmLockEntry", QStringLiteral("wrong"), dialog());
    press(dialog(), QStringLiteral("Confirm"));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("That is not the current lock."); }));
    // A wrong passphrase must leave both halves of the lock in place, the row and the verifier.
    EXPECT_TRUE(row().appLockEnabled);
    EXPECT_TRUE(storage->value(AppLock::verifierKey).has_value());

    // A store out of reach cannot tell whether the passphrase is right; it says so, and the lock stays.
    storage->setFailReads(true, true);
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    type("confirmLockEntry", QStringLiteral("secret"), dialog());
    press(dialog(), QStringLiteral("Confirm"));
    ASSERT_TRUE(waitUntil([&] {
        return snack().startsWith(QStringLiteral("Secure storage is not available, so the passphrase cannot be checked."));
    })) << snack().toStdString();
    EXPECT_TRUE(row().appLockEnabled);
    storage->setFailReads(false, false);

    // Puts in a record of three wrong tries, so the check that removal forgets them has something
    // to find gone. Three is below the fifth, so no wait is due.
    await(storage->write(LockThrottle::storageKey, LockThrottle::toText({3, wall})));
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    type("confirmLockEntry", QStringLiteral("secret"), dialog());
    QTest::keyClick(dialog()->findChild<QLineEdit*>(QStringLiteral("confirmLockEntry")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lock removed."); }));
    // The settings row is watched; its new value may come a little after the message.
    ASSERT_TRUE(waitUntil([&] { return !row().appLockEnabled; }));
    EXPECT_FALSE(row().appLockKdfParams.has_value());
    EXPECT_EQ(row().appLockTimeoutSeconds, 900);
    // The message may come before the store has finished removing the keys, so both are polled.
    EXPECT_TRUE(waitUntil([&] { return !storage->value(AppLock::verifierKey).has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return !storage->value(LockThrottle::storageKey).has_value(); }))
        << "removing the lock forgets its wrong tries";
    ASSERT_TRUE(waitUntil([&] { return !card->lockSwitch()->isChecked(); }));
}

TEST_F(AppLockUiTest, ChangingAsksForTheCurrentLockFirst) {
    setLock(QStringLiteral("old one"));
    auto* card = new AppLockCard(app.scope(), window.get());
    window->show();
    QCoreApplication::processEvents();
    QTest::mouseClick(card->changeButton(), Qt::LeftButton);
    type("confirmLockEntry", QStringLiteral("guess"), dialog());
    press(dialog(), QStringLiteral("Confirm"));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("That is not the current lock."); }));
    // The set dialog must not follow a wrong answer, or the lock could be replaced without knowing
    // it.
    EXPECT_EQ(dialog(), nullptr) << "no set dialog after a wrong current lock";

    QTest::mouseClick(card->changeButton(), Qt::LeftButton);
    type("confirmLockEntry", QStringLiteral("old one"), dialog());
    press(dialog(), QStringLiteral("Confirm"));
    // The confirm dialog may still be open, or none at all for a moment, so the wait looks for the
    // entry that the set dialog alone has.
    ASSERT_TRUE(waitUntil([&] { return dialog() && dialog()->findChild<QLineEdit*>(QStringLiteral("newLockEntry")); }));
    type("newLockEntry", QStringLiteral("new one"), dialog());
    type("againEntry", QStringLiteral("new one"), dialog());
    press(dialog(), QStringLiteral("Set it"));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lock set."); }));
    auto lock = app.scope().read(appLockProvider);
    // The stored row, not the settings stream, which may not have delivered the write yet.
    const std::optional<QString> params = await(app.settings().read()).appLockKdfParams;
    EXPECT_TRUE(await(lock->verify(QStringLiteral("new one"), params)));
    // The change replaces the lock: with the new parameters the old passphrase no longer passes.
    EXPECT_FALSE(await(lock->verify(QStringLiteral("old one"), params)));
}

TEST_F(AppLockUiTest, NoLockIsSetWithoutAWorkingSecureStoreAndTheDialogSaysWhy) {
    auto* card = new AppLockCard(app.scope(), window.get());
    window->show();
    QCoreApplication::processEvents();
    const QString cannotSet = QStringLiteral("Secure storage is not available on this computer, so a lock cannot be set.");
    auto error = [this] { return part<QLabel>(dialog(), "setLockError"); };
    // The last button is the one that submits. It is off while a try runs, so being on again means
    // the try has ended with the dialog still open.
    auto setItEnabled = [this] { return qobject_cast<TvlDialog*>(dialog())->buttons().last()->isEnabled(); };
    auto submit = [&] {
        type("newLockEntry", QStringLiteral("abcd"), dialog());
        type("againEntry", QStringLiteral("abcd"), dialog());
        press(dialog(), QStringLiteral("Set it"));
        // Two endings are allowed, because the same helper serves the tries that fail and the last
        // one, which closes the dialog.
        ASSERT_TRUE(waitUntil([&] { return !dialog() || setItEnabled(); }));
    };

    // A store already known to be missing: said as the dialog opens, and again after a try.
    storage->setAvailable(false);
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(error()->isVisible());
    EXPECT_TRUE(error()->text().startsWith(cannotSet)) << error()->text().toStdString();
    submit();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(error()->text().startsWith(cannotSet));
    press(dialog(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));

    // A store found out of reach only when the lock is stored: the reason appears under the entries, and the
    // dialog grows to show all of it.
    storage->setAvailable(true);
    // Available but unreadable: the check made as the dialog opens passes, and the fault shows up
    // when the lock is stored. That is why the error label is hidden at first.
    storage->setFailReads(true, true);
    QTest::mouseClick(card->lockSwitch(), Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(error()->isVisible());
    QWidget* panel = qobject_cast<ModalLayer*>(dialog())->panel();
    // Taken before the try, so that growth can be told from a panel that was tall enough all
    // along.
    const int before = panel->height();
    submit();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(error()->text().startsWith(cannotSet)) << error()->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return panel->height() > before; }));
    // Wrapped text needs more height the narrower it is, so height is compared with what the
    // present width asks for. The panel, the label and the label's lower edge inside the panel are
    // checked in turn, since a tall label could still be cut off by the panel.
    EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
    EXPECT_GE(error()->height(), error()->heightForWidth(error()->width()));
    EXPECT_LE(error()->mapTo(panel, QPoint(0, error()->height())).y(), panel->height());

    // A store that refuses the write.
    storage->setFailReads(false, false);
    // Reads work again, so this try gets as far as the write and fails there, with a different
    // message.
    storage->setFailWrites(true);
    submit();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(error()->text(), QStringLiteral("The lock could not be saved. Nothing was changed. The reason given: The "
                                              "value could not be written."));
    // A settings change sent by mistake would arrive now, before the checks that neither the row
    // nor the store was touched.
    QCoreApplication::processEvents();
    EXPECT_FALSE(row().appLockEnabled);
    EXPECT_FALSE(row().appLockKdfParams.has_value());
    EXPECT_FALSE(storage->value(AppLock::verifierKey).has_value());

    // Once the store works, the same dialog sets the lock.
    storage->setFailWrites(false);
    // Typed into the dialog left open by the failed tries, which shows that a failure does not use
    // it up.
    submit();
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lock set."); }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return row().appLockEnabled; }));
}

TEST_F(AppLockUiTest, AStoreThatCannotBeReadIsNeverAWrongPassphrase) {
    const QString unavailable =
        QStringLiteral("Secure storage is not available, so the passphrase cannot be checked.");
    const QString refused =
        QStringLiteral("Secure storage did not hand over the stored key, so the passphrase cannot be checked.");
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        // A reference to one of the two strings above, which are declared first and so outlive the
        // cases.
        const QString& notice;
    };
    // The second flag of setFailReads() tells the two read faults apart: with true the whole store
    // counts as out of reach, with false it is there but refuses the value, and the notice
    // differs.
    const Case cases[] = {
        {"store missing", [this] { storage->setAvailable(false); }, unavailable},
        {"reads out of reach", [this] { storage->setFailReads(true, true); }, unavailable},
        {"a read refused", [this] { storage->setFailReads(true, false); }, refused},
    };
    setLock(QStringLiteral("open sesame"));
    TvlLockGate* gate = makeGate();
    tryUnlock(gate->lockScreen(), QStringLiteral("open sesame"));
    ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store fails before the lock comes on, so the new lock screen meets the fault while
        // it is being set up.
        c.breakIt();
        app.scope().notifier(lockedProvider).lock();
        ASSERT_TRUE(waitUntil([&] { return gate->lockScreen() != nullptr; }));
        QWidget* screen = gate->lockScreen();
        auto* notice = part<QLabel>(screen, "lockRecoveryText");
        auto* retry = part<QPushButton>(screen, "lockRecoveryButton");
        // Found out as the screen comes up, before any try.
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        EXPECT_TRUE(notice->text().startsWith(c.notice)) << notice->text().toStdString();
        EXPECT_EQ(retry->text(), QStringLiteral("Try again"));
        // The label gets its full height when the layout has run, which may be after it became
        // visible.
        EXPECT_TRUE(waitUntil([&] { return notice->height() >= notice->heightForWidth(notice->width()); }))
            << "the whole message shows";

        // The passphrase is right, so only the store stands in the way. Seven tries are more than
        // the five that would start a wait if they were counted as wrong.
        for (int i = 0; i < 7; ++i) tryUnlock(screen, QStringLiteral("open sesame"));
        EXPECT_TRUE(locked());
        EXPECT_TRUE(part<QLabel>(screen, "lockError")->text().isEmpty()) << "no try was counted as wrong";
        EXPECT_TRUE(notice->text().startsWith(c.notice));
        // A wrong try empties the entry; here the text stays, as nothing was found wrong with it.
        EXPECT_EQ(part<QLineEdit>(screen, "lockEntry")->text(), QStringLiteral("open sesame"));
        EXPECT_TRUE(part<QLineEdit>(screen, "lockEntry")->isEnabled()) << "no slow-down either";
        EXPECT_FALSE(storage->value(LockThrottle::storageKey).has_value());

        QTest::mouseClick(retry, Qt::LeftButton);
        // The button is off while the check runs. Being on again marks the end, and the lock must
        // still hold because the store has not been mended.
        ASSERT_TRUE(waitUntil([&] { return retry->isEnabled(); }));
        EXPECT_TRUE(locked()) << "still out of reach";

        // Both faults are undone whichever case caused them, so the next round starts from a
        // working store.
        storage->setAvailable(true);
        storage->setFailReads(false, false);
        // Nothing is typed again: the passphrase still in the entry is enough for the retry to
        // open the lock.
        QTest::mouseClick(retry, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
        EXPECT_FALSE(locked());
    }
}

TEST_F(AppLockUiTest, WrongTriesSlowDownAndTheWaitOutlastsARestart) {
    setLock(QStringLiteral("right one"));
    TvlLockGate* gate = makeGate();
    QWidget* screen = gate->lockScreen();
    auto* entry = part<QLineEdit>(screen, "lockEntry");
    auto* unlock = part<QPushButton>(screen, "unlockButton");
    auto* wait = part<QLabel>(screen, "lockWait");
    // The lambdas capture by reference, so once the three pointers are set to the parts of a new
    // lock screen below, they describe that one.
    auto waiting = [&] { return !entry->isEnabled() && !unlock->isEnabled() && wait->isVisible(); };
    // Not the mere opposite of waiting: a half-changed screen, such as an enabled entry beside a
    // disabled button, satisfies neither.
    auto free = [&] { return entry->isEnabled() && unlock->isEnabled() && !wait->isVisible(); };

    // Four wrong tries cost nothing. From the fifth on the wait doubles each time: 1 s, 2 s, 4 s
    // and 8 s for tries five to eight.
    for (int i = 1; i <= 4; ++i) {
        tryUnlock(screen, QStringLiteral("wrong"));
        EXPECT_TRUE(free()) << i;
    }
    tryUnlock(screen, QStringLiteral("wrong"));
    EXPECT_EQ(part<QLabel>(screen, "lockError")->text(), QStringLiteral("That is not it. (5)"));
    EXPECT_TRUE(waiting());
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 1 s."));
    EXPECT_TRUE(part<QTimer>(screen, "lockWaitTimer")->isActive());
    // The record holds the count and the time of the latest wrong try, from which the rest of a
    // wait can be worked out after a restart.
    EXPECT_EQ(storedThrottle(), (LockThrottleRecord{5, wall}));
    // One millisecond short of the 1 s wait must still hold; the next one ends it.
    wall += 999;
    tick(screen);
    EXPECT_TRUE(waiting());
    wall += 1;
    tick(screen);
    EXPECT_TRUE(free());
    EXPECT_FALSE(part<QTimer>(screen, "lockWaitTimer")->isActive());

    tryUnlock(screen, QStringLiteral("wrong"));
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 2 s."));
    wall += 1000;
    tick(screen);
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 1 s."));
    EXPECT_TRUE(waiting());
    wall += 1000;
    tick(screen);
    EXPECT_TRUE(free());

    tryUnlock(screen, QStringLiteral("wrong"));
    EXPECT_EQ(part<QLabel>(screen, "lockError")->text(), QStringLiteral("That is not it. (7)"));
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 4 s."));
    EXPECT_EQ(storedThrottle(), (LockThrottleRecord{7, wall}));

    // A restart 1.5 s later: the wait goes on where it was.
    delete gate;
    // Time passes while no gate exists, so the wait must come from the stored record and not from
    // a running timer.
    wall += 1500;
    gate = makeGate();
    screen = gate->lockScreen();
    ASSERT_NE(screen, nullptr);
    entry = part<QLineEdit>(screen, "lockEntry");
    unlock = part<QPushButton>(screen, "unlockButton");
    wait = part<QLabel>(screen, "lockWait");
    // Polled with the reassigned pointers, as the new screen may not have read the record yet when
    // it is made.
    ASSERT_TRUE(waitUntil(waiting));
    // Of 4000 ms, 1500 have passed. The 2500 left are shown as 3 s, so the display rounds up and
    // does not promise an earlier end.
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 3 s."));
    wall += 2500;
    tick(screen);
    ASSERT_TRUE(free());

    // The next wrong try waits 8 s; a right one clears the count.
    tryUnlock(screen, QStringLiteral("wrong"));
    // The number shown belongs to this lock screen and starts again at 1, while the stored count
    // goes on from 7 to 8 and sets the wait of 8 s.
    EXPECT_EQ(part<QLabel>(screen, "lockError")->text(), QStringLiteral("That is not it. (1)"));
    EXPECT_EQ(wait->text(), QStringLiteral("Too many tries. Try again in 8 s."));
    wall += 8000;
    tick(screen);
    tryUnlock(screen, QStringLiteral("right one"));
    ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return !storage->value(LockThrottle::storageKey).has_value(); }));
}

// A lock that can never be opened here offers a new one: its verifier is missing (set on another machine), or the
// verifier here was made with other parameters than the ones the settings hold (an older lock brought back by a
// restore after the passphrase was changed).
TEST_F(AppLockUiTest, ALockWithoutAVerifierThatFitsOffersANewLock) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no verifier", [this] { await(storage->remove(AppLock::verifierKey)); }},
        {"the verifier of another lock",
         [this] {
             // Changes the parameters kept beside the verifier and leaves the settings row alone,
             // so the two no longer agree.
             await(storage->write(AppLock::paramsKey, QStringLiteral("{\"salt\":\"BBBBBBBBBBBBBBBBBBBBBB==\"}")));
         }},
    };
    for (const auto& [what, orphan] : cases) {
        SCOPED_TRACE(what);
        setLock(QStringLiteral("elsewhere"));
        orphan();
        // Copied, since the row is replaced when the new lock is written and the later wait
        // compares against this.
        const std::optional<QString> oldParams = row().appLockKdfParams;
        TvlLockGate* gate = makeGate();
        QWidget* screen = gate->lockScreen();
        ASSERT_NE(screen, nullptr);
        auto* recover = screen->findChild<QPushButton*>(QStringLiteral("lockRecoveryButton"));
        ASSERT_TRUE(waitUntil([&] { return recover->isVisible(); }));
        // The same button serves the unreadable store, where it says "Try again"; its caption
        // tells which way out is offered.
        EXPECT_EQ(recover->text(), QStringLiteral("Set a new lock"));
        QTest::mouseClick(recover, Qt::LeftButton);
        type("newLockEntry", QStringLiteral("fresh start"), dialog());
        type("againEntry", QStringLiteral("fresh start"), dialog());
        press(dialog(), QStringLiteral("Set it"));
        // Setting the new lock opens the gate by itself; the passphrase is not asked for again.
        ASSERT_TRUE(waitUntil([&] { return gate->child() != nullptr; }));
        // The new salt reaches the settings row once its write has been announced.
        ASSERT_TRUE(waitUntil([&] { return row().appLockKdfParams != oldParams; }));
        // The verifier's parameters are kept beside it, so the new lock fits (the keychain's write and the row's
        // come apart).
        EXPECT_TRUE(waitUntil([&] { return storage->value(AppLock::paramsKey) == row().appLockKdfParams; }))
            << storage->value(AppLock::paramsKey).value_or(QString()).toStdString();
        EXPECT_TRUE(await(app.scope().read(appLockProvider)->verify(QStringLiteral("fresh start"), row().appLockKdfParams)));
        // The next case makes its own gate in the same window, so this one must not stay beside
        // it.
        delete gate;
    }
}

TEST_F(AppLockUiTest, TimeoutChipsShowAndStoreTheTimeout) {
    setLock(QStringLiteral("1234"));
    await(app.settings().setAppLockTimeout(120));
    ASSERT_TRUE(waitUntil([&] { return row().appLockTimeoutSeconds == 120; }));
    auto* card = new AppLockCard(app.scope(), window.get());
    window->show();
    QCoreApplication::processEvents();
    // 120 s is stored but matches no chip, so none may appear chosen, not even the nearest.
    for (auto* chip : card->findChildren<TvlChip*>()) EXPECT_FALSE(chip->isChecked()) << chip->text().toStdString();
    QTest::mouseClick(card->findChild<TvlChip*>(QStringLiteral("timeout_60")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row().appLockTimeoutSeconds == 60; }));
    // The chip's state is awaited apart from the row, as the card may follow the stored value a
    // little later.
    ASSERT_TRUE(waitUntil([&] { return card->findChild<TvlChip*>(QStringLiteral("timeout_60"))->isChecked(); }));
    EXPECT_EQ(card->findChild<TvlChip*>(QStringLiteral("timeout_60"))->text(), QStringLiteral("1 min"));
}

}  // namespace
}  // namespace tvl
