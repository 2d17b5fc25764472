/*
 * Carries out what widget tests do to a window: it describes widgets for failure messages, sends
 * them mouse and key input, and sets up, photographs and tears down the window. Each input
 * function first goes through checkTakesInput(), which waits for the widget to appear and throws
 * if it cannot take input. The theme, text scale and motion switch are shared by the whole
 * process, so the fixtures put them into a known state around each test. A window test shows its
 * window, lets slides and theme fades end before a picture, and destroys its widgets before the
 * rest is torn down.
 */
#include "support/widget_fixture.h"

#include "platform/ui/convention_style.h"
#include "platform/ui/motion.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "support/screen_check.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace tvl::test {

namespace detail {

// The order decides what counts as the text: a button, label or line edit answers with its own
// text even when that is empty, and does not fall through to the accessible name.
QString shownText(const QObject* object) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(object)) return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(object)) return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(object)) return e->text();
    // A kit widget that paints its own text names itself by it (a list tile by its title).
    if (const auto* w = qobject_cast<const QWidget*>(object); w && !w->accessibleName().isEmpty()) {
        return w->accessibleName();
    }
    return object->property("text").toString();
}

QString nameOf(const QObject* object) {
    const QString name = object->objectName();
    if (name.isEmpty()) return QLatin1String(object->metaObject()->className());
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Drops empty and repeated entries and keeps the order of the candidates. With 25 different names
// it lists the first 20 and ends in " and 5 more"; with no names at all it returns "none".
QString listed(const QList<QObject*>& candidates, bool byText) {
    QStringList names;
    for (const QObject* o : candidates) {
        const QString n = byText ? shownText(o) : o->objectName();
        if (!n.isEmpty() && !names.contains(n)) names.append(QLatin1Char('"') + n + QLatin1Char('"'));
    }
    if (names.isEmpty()) return QStringLiteral("none");
    constexpr int kShown = 20;
    const QString more = names.size() > kShown ? QStringLiteral(" and %1 more").arg(names.size() - kShown) : QString();
    return names.mid(0, kShown).join(QStringLiteral(", ")) + more;
}

}  // namespace detail

namespace {

// Input goes only to a widget a user could reach.
void checkTakesInput(const QWidget* widget, const char* action) {
    if (!widget) throw WidgetProblem(QStringLiteral("Cannot %1 a null widget").arg(QLatin1String(action)));
    // A widget added to a shown layout is shown from the event loop, as a user sees it appear a moment later.
    const QPointer<const QWidget> guard(widget);
    if (!widget->isVisible()) waitUntil([&guard] { return !guard || guard->isVisible(); }, 5000);
    // waitUntil() processes events, and one of them may delete the widget. The guard turns null
    // then, so it is tested before the raw pointer is used again.
    if (!guard) throw WidgetProblem(QStringLiteral("Cannot %1 a widget deleted meanwhile").arg(QLatin1String(action)));
    if (!widget->isVisible()) {
        throw WidgetProblem(
            QStringLiteral("Cannot %1 %2: it is not visible").arg(QLatin1String(action), detail::nameOf(widget)));
    }
    if (!widget->isEnabled()) {
        throw WidgetProblem(
            QStringLiteral("Cannot %1 %2: it is disabled").arg(QLatin1String(action), detail::nameOf(widget)));
    }
}

}  // namespace

void click(QWidget* widget) {
    checkTakesInput(widget, "click");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void typeText(QWidget* widget, const QString& text) {
    checkTakesInput(widget, "type into");
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->text().isEmpty()) {
        // Selecting and pressing Backspace sends the old text away through key events, so the edit
        // reacts as it does to a user; calling clear() would skip them.
        edit->selectAll();
        QTest::keyClick(widget, Qt::Key_Backspace);
    }
    QTest::keyClicks(widget, text);
}

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    checkTakesInput(widget, "press a key on");
    QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

void WidgetTest::SetUpTestSuite() {
    ASSERT_TRUE(initUiResources());
    installConventionStyle();
    applyTheme(true);
}

// A test that changes the text scale or turns motion off cannot leak it into the next one.
void WidgetTest::SetUp() {
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    Motion::setEnabled(true);
}

void WidgetTest::TearDown() {
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    Motion::setEnabled(true);
}

void WidgetTest::applyTheme(bool dark) {
    ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark)), false);
}

void WindowTest::TearDown() {
    // The widgets go before whatever they read from (a provider scope a test holds) is destroyed.
    closeWindow();
    WidgetTest::TearDown();
}

void WindowTest::saveScreenshot(const QString& folder, const QString& name) {
    // A sheet still sliding in would be photographed partway, so each one has to reach a slide of
    // 1.0 first.
    for (ModalLayer* layer : OverlayHost::of(window_.get()).modalLayers()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(layer)) {
            ASSERT_TRUE(waitUntil([sheet] { return sheet->slide() >= 1.0; })) << name.toStdString();
        }
    }
    ASSERT_TRUE(waitUntil([] { return !ThemeHost::instance().blending(); })) << name.toStdString();
    QCoreApplication::processEvents();
    saveCheckedScreenshot(*window_, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void WindowTest::saveEverySize(const QString& folder, const QString& name,
                               const std::function<void(const QString& shot)>& each) {
    // Makes four pictures, for example home-1440-dark, home-1440-light, home-500-dark and
    // home-500-light. The light theme is left applied afterwards. A fatal assertion inside
    // saveScreenshot() ends just that call, so `each` still runs for the shot.
    for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            ASSERT_TRUE(showWindow(size.width(), size.height(), true)) << name.toStdString();
            const QString shot = QStringLiteral("%1-%2-%3").arg(name).arg(size.width()).arg(dark ? "dark" : "light");
            saveScreenshot(folder, shot);
            if (each) each(shot);
        }
    }
}

void WindowTest::closeModalLayers() {
    // The loop asks for the list afresh each round because closing a layer changes it, and takes
    // the last one so that the topmost goes first.
    OverlayHost& host = OverlayHost::of(window_.get());
    while (!host.modalLayers().isEmpty()) host.modalLayers().last()->close();
    ASSERT_TRUE(waitUntil([&] { return host.modalLayers().isEmpty(); }));
}

void WindowTest::closeWindow() {
    window_.reset();
    // Deletions asked for through deleteLater() wait as posted events, and processEvents() may
    // leave them waiting. Sending them with a null receiver carries them out for all objects at
    // once. Calling closeWindow() a second time, as TearDown() does after a test that called it,
    // finds window_ null and does no harm.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowTest::showWindow(int width, int height, bool active) {
    window_->resize(width, height);
    window_->show();
    if (!active) return QTest::qWaitForWindowExposed(window_.get());
    window_->activateWindow();
    // Keyboard focus needs the active window, and an exposed window need not be active, so the two
    // cases wait for different things.
    return QTest::qWaitForWindowActive(window_.get());
}

}  // namespace tvl::test
