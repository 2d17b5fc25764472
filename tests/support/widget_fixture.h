#pragma once

// What widget tests share. Finders take a child by object name or by the text it shows and, when it is not there,
// fail the test with a message that names what was looked for and what there is instead. Actions click, type and
// press keys as a user would, after checking the widget can take them. Tests wait for the condition they need
// (waitUntil) instead of turning the event loop a counted number of times.
//
// WidgetTest sets up the embedded fonts, the program's style and the graphite theme the way the program applies
// them, and puts the text scale and the motion switch back after every test; WindowTest adds a window to put the
// widgets under test in.

#include "platform/ui/theme_host.h"
#include "support/temp_database.h"

#include <QResizeEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tvl::test {

// Thrown by the finders and actions when the widget a test needs is missing or cannot take input; GoogleTest
// reports it as the test's failure, with the message.
class WidgetProblem : public std::runtime_error {
public:
    explicit WidgetProblem(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace detail {
// The text a widget shows: a button's, a label's, a line edit's, else its accessible name or its "text" property.
QString shownText(const QObject* object);
// "type "name"" for messages; the object name, or the class when it has none.
QString nameOf(const QObject* object);
// The object names (or texts) of `candidates`, for a message saying what there was instead.
QString listed(const QList<QObject*>& candidates, bool byText);
}  // namespace detail

// The descendant of `root` of type W named `name`.
template <class W = QWidget>
W* byName(const QObject* root, const QString& name) {
    if (W* found = root->findChild<W*>(name)) return found;
    QList<QObject*> all;
    for (W* w : root->findChildren<W*>()) all.append(w);
    throw WidgetProblem(QStringLiteral("No %1 named \"%2\" in %3; there are: %4")
                            .arg(QLatin1String(W::staticMetaObject.className()), name, detail::nameOf(root),
                                 detail::listed(all, false)));
}

// The descendant of `root` of type W showing `text` (see detail::shownText). Of several, the one visible; more than
// one visible is a failure, since the test cannot mean both.
template <class W = QWidget>
W* byText(const QObject* root, const QString& text) {
    QList<W*> matches, visible;
    QList<QObject*> all;
    for (W* w : root->findChildren<W*>()) {
        all.append(w);
        if (detail::shownText(w) != text) continue;
        matches.append(w);
        if (w->isVisible()) visible.append(w);
    }
    if (matches.size() == 1) return matches.front();
    if (visible.size() == 1) return visible.front();
    const QString kind = QLatin1String(W::staticMetaObject.className());
    if (matches.isEmpty()) {
        throw WidgetProblem(QStringLiteral("No %1 shows \"%2\" in %3; they show: %4")
                                .arg(kind, text, detail::nameOf(root), detail::listed(all, true)));
    }
    throw WidgetProblem(
        QStringLiteral("%1 %2s show \"%3\" in %4").arg(matches.size()).arg(kind, text, detail::nameOf(root)));
}

// A left click in the middle of `widget`, which must be visible and enabled.
void click(QWidget* widget);
// Focuses `widget` and types `text` key by key; a line edit's old text is selected and deleted first.
void typeText(QWidget* widget, const QString& text);
// One key press and release on `widget`, which must be visible and enabled.
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The graphite theme, dark or light, without the cross-fade.
    static void applyTheme(bool dark);
};

class WindowTest : public WidgetTest {
protected:
    void TearDown() override;
    // Deletes the window and every widget already handed to deleteLater (rows a list replaced, closed sheets), so
    // none of them outlives a provider scope the test drops next.
    void closeWindow();
    // Resizes the window, shows it and waits until it is exposed or, with `active`, until it is the active window.
    [[nodiscard]] bool showWindow(int width, int height, bool active = false);
    // Saves a picture of the window as <folder>/<name>.png, once every sheet over it has slid fully in, and fails
    // the test on every fault a look at it would catch (support/screen_check.h).
    void saveScreenshot(const QString& folder, const QString& name);
    // The same at 1440x900 and 500x800, dark and light, as <name>-1440-dark.png and so on, the window as it stands;
    // `each` runs after each picture with the picture's name.
    void saveEverySize(const QString& folder, const QString& name,
                       const std::function<void(const QString& shot)>& each = {});
    // Closes every sheet and dialog over the window, topmost first, and waits until they are gone.
    void closeModalLayers();

    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
};

// A widget that counts how often it was painted, for tests of what a change repaints.
class PaintCounter final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The widths a widget is resized to while it is watched, in order, for tests of how often a change lays it out.
class ResizeLog final : public QObject {
public:
    explicit ResizeLog(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    QList<int> widths;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) widths.append(static_cast<QResizeEvent*>(event)->size().width());
        return false;
    }
};

}  // namespace tvl::test
