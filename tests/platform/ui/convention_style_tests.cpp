#include "platform/ui/convention_style.h"

#include "platform/ui/labels.h"
#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QAbstractItemView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

using test::waitUntil;

class ConventionStyleTest : public test::WindowTest {
protected:
    // The window's picture of `w`, after the event loop has painted it.
    QImage shown(QWidget* w) {
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }
};

// The outline's top edge, two pixels deep, in the middle of the field: a 1-px outline then the fill, or 2 px of
// the focus or error colour.
TEST_F(ConventionStyleTest, InputOutlinesShowFocusAndRefusedValues) {
    const std::function<QWidget*(QWidget*)> makers[] = {
        [](QWidget* parent) { return new QLineEdit(QStringLiteral("72.5"), parent); },
        [](QWidget* parent) { return new QPlainTextEdit(QStringLiteral("Felt strong"), parent); },
        [](QWidget* parent) {
            auto* combo = new QComboBox(parent);
            combo->addItem(QStringLiteral("Metric"));
            return combo;
        },
    };
    auto* column = new QVBoxLayout(window_.get());
    QList<QWidget*> fields;
    for (const auto& make : makers) {
        fields.append(make(window_.get()));
        column->addWidget(fields.last());
    }
    ASSERT_TRUE(showWindow(320, 320, true));
    const TvlPalette& p = tvlPalette();
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->metaObject()->className());
        struct Case {
            bool focused, refused;
            QColor edge, inside;
        };
        const Case cases[] = {
            {false, false, p.border, p.surfaceSunken},
            {true, false, p.accent, p.accent},
            {false, true, p.danger, p.surfaceSunken},
            {true, true, p.danger, p.danger},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "focused " << c.focused << ", refused " << c.refused);
            if (c.focused) {
                field->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
            } else {
                field->clearFocus();
            }
            setFieldError(*field, c.refused);
            const QImage image = shown(field);
            const int x = image.width() / 2;
            EXPECT_EQ(image.pixelColor(x, 0), c.edge);
            EXPECT_EQ(image.pixelColor(x, 1), c.inside);
        }
        setFieldError(*field, false);
    }
}

// A label asks for a text role by its properties and keeps it through theme and text-size changes.
TEST_F(ConventionStyleTest, LabelTextRolesFollowTheTheme) {
    struct Case {
        const char* property;
        QVariant value;
        TextStyleRole style;
        std::function<QColor(const TvlPalette&)> colour;
    };
    const Case cases[] = {
        {"tvlText", QStringLiteral("titleLarge"), &TvlTextTheme::titleLarge,
         [](const TvlPalette&) { return tvlText().titleLarge.color; }},
        {"tvlRole", QStringLiteral("error"), &TvlTextTheme::bodySmall, [](const TvlPalette& p) { return p.danger; }},
        {"tvlRole", QStringLiteral("inputLabel"), &TvlTextTheme::bodyMedium,
         [](const TvlPalette& p) { return p.textMuted; }},
    };
    auto* column = new QVBoxLayout(window_.get());
    QList<QLabel*> labels;
    for (const Case& c : cases) {
        auto* label = new QLabel(QStringLiteral("Weekly volume"), window_.get());
        label->setProperty(c.property, c.value);
        column->addWidget(label);
        labels.append(label);
    }
    auto* subtle = new QLabel(QStringLiteral("Optional"), window_.get());
    subtle->setProperty("tvlSubtle", true);
    column->addWidget(subtle);
    ASSERT_TRUE(showWindow(320, 240));

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const ThemeHost& host = ThemeHost::instance();
        for (int i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(cases[i].value.toString().toStdString());
            EXPECT_EQ(labels[i]->font(), host.font(tvlText().*cases[i].style));
            EXPECT_EQ(labels[i]->palette().color(QPalette::Active, QPalette::WindowText), cases[i].colour(tvlPalette()));
        }
        EXPECT_EQ(subtle->palette().color(QPalette::Active, QPalette::WindowText), tvlPalette().textSubtle);
        EXPECT_EQ(subtle->palette().color(QPalette::Disabled, QPalette::WindowText), tvlPalette().textSubtle);
    };
    check("after polish");
    applyTheme(false);
    check("after the light theme");
    ThemeHost::instance().setTextScaleOverride(1.5);
    check("at one and a half times the text size");
    applyTheme(true);
}

TEST_F(ConventionStyleTest, StandardControlsArePaintedFromThePalette) {
    auto* column = new QVBoxLayout(window_.get());
    auto* bar = new QScrollBar(Qt::Horizontal, window_.get());
    bar->setRange(0, 100);
    bar->setPageStep(100);  // the thumb covers half the bar
    bar->setValue(0);
    bar->setFixedWidth(200);
    auto* radio = new QRadioButton(QStringLiteral("Kilograms"), window_.get());
    radio->setChecked(true);
    auto* divider = new QFrame(window_.get());
    divider->setProperty("tvlRole", QStringLiteral("hdivider"));
    divider->setFixedHeight(1);
    auto* secret = new QLineEdit(QStringLiteral("abc"), window_.get());
    secret->setEchoMode(QLineEdit::Password);
    for (QWidget* w : QList<QWidget*>{bar, radio, divider, secret}) column->addWidget(w);
    ASSERT_TRUE(showWindow(320, 240));
    const TvlPalette& p = tvlPalette();

    // Scroll bars are 8 px, with a fully rounded thumb in borderStrong over the window's own background, and no
    // arrows.
    EXPECT_EQ(bar->sizeHint().height(), 8);
    const QImage barImage = shown(bar);
    EXPECT_EQ(barImage.pixelColor(50, 4), p.borderStrong) << "the thumb";
    EXPECT_NE(barImage.pixelColor(0, 0), p.borderStrong) << "its rounded end";
    EXPECT_EQ(barImage.pixelColor(150, 4), p.background) << "the groove is clear";
    EXPECT_EQ(barImage.pixelColor(198, 4), p.background) << "no arrow";

    // A chosen radio button is a disc in the accent.
    const QImage radioImage = shown(radio);
    EXPECT_EQ(radioImage.pixelColor(10, radio->height() / 2), p.accent);

    EXPECT_EQ(shown(divider).pixelColor(10, 0), p.border);
    EXPECT_EQ(secret->displayText(), QStringLiteral("\u2022\u2022\u2022"));
}

// A page's scroll area shows nothing of its own focus, so focus entering or leaving it must not repaint the page in
// it: the window gives it the focus when it activates, and Tab passes through it.
TEST_F(ConventionStyleTest, FocusEnteringOrLeavingAPageScrollAreaRepaintsNothingInIt) {
    auto* column = new QVBoxLayout(window_.get());
    auto* outside = new QLineEdit(window_.get());
    column->addWidget(outside);
    auto* scroll = new QScrollArea(window_.get());
    scroll->setWidgetResizable(true);
    auto* page = new test::PaintCounter;
    auto* rows = new QVBoxLayout(page);
    auto* inside = new QLineEdit(page);
    rows->addWidget(inside);
    rows->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);
    ASSERT_TRUE(showWindow(400, 400, true));
    QCoreApplication::processEvents();

    const int before = page->paints;
    scroll->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    outside->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->paints, before) << "neither focus in nor focus out repaints the page";
    EXPECT_TRUE(outside->hasFocus());
    inside->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitUntil([&] { return inside->hasFocus(); })) << "the controls in the page still take the focus";
}

// A drop-down list opens with a click into a popup of normal rows beside the box, and a click on a row picks it.
TEST_F(ConventionStyleTest, ADropDownOpensWithTheMouseAndAClickPicksARow) {
    auto* column = new QVBoxLayout(window_.get());
    auto* combo = new QComboBox(window_.get());
    combo->setObjectName(QStringLiteral("scheme"));
    for (const char* text : {"Linear", "Double progression", "Wave loading", "Top set and back-off"}) {
        combo->addItem(QString::fromLatin1(text));
    }
    column->addWidget(combo);
    column->addStretch(1);
    ASSERT_TRUE(showWindow(480, 700, true));
    const QImage closed = shown(combo);
    // The closed box shows an arrow: its right end differs from the plain fill.
    bool arrow = false;
    for (int x = combo->width() - 24; x < combo->width() - 4 && !arrow; ++x) {
        for (int y = combo->height() / 2 - 4; y <= combo->height() / 2 + 4; ++y) {
            if (closed.pixelColor(x, y) != tvlPalette().surfaceSunken) arrow = true;
        }
    }
    EXPECT_TRUE(arrow) << "the box shows its drop-down arrow";

    test::click(combo);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(waitUntil([view] { return view->isVisible(); })) << "the click opens the list";
    QWidget* popup = view->window();
    const int rowHeight = view->visualRect(view->model()->index(2, 0)).height();
    const int textHeight = QFontMetrics(view->font()).height();
    EXPECT_GE(rowHeight, textHeight);
    EXPECT_LE(rowHeight, 3 * textHeight) << "rows are as tall as a line of text with its padding";
    EXPECT_LT(popup->height(), 4 * (rowHeight + 8) + 40) << "the popup is as tall as its rows";
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    const QRect placed(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    EXPECT_LE(std::abs(placed.left() - box.left()), 8) << "the popup lines up with the box";
    EXPECT_TRUE(placed.intersects(box.adjusted(0, -box.height(), 0, box.height()))) << "and opens beside it";

    // The list ignores a release that could still be the second half of a double click on the box; the user's next
    // click comes later than that.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const QRect third = view->visualRect(view->model()->index(2, 0));
    QTest::mouseMove(view->viewport(), third.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    QApplication::setDoubleClickInterval(doubleClick);
    EXPECT_TRUE(waitUntil([view] { return !view->isVisible(); })) << "picking a row closes the list";
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Wave loading"));
}

// The wheel over a drop-down that does not have the focus scrolls the page and leaves the value; once the box has
// the focus, the wheel changes the value.
TEST_F(ConventionStyleTest, TheWheelOverAnUnfocusedDropDownScrollsThePage) {
    auto* column = new QVBoxLayout(window_.get());
    auto* scroll = new QScrollArea(window_.get());
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addSpacing(200);
    auto* combo = new QComboBox(page);
    for (const char* text : {"Mifflin-St Jeor", "Harris-Benedict", "Katch-McArdle"}) combo->addItem(QString::fromLatin1(text));
    rows->addWidget(combo);
    rows->addSpacing(1600);
    scroll->setWidget(page);
    column->addWidget(scroll);
    ASSERT_TRUE(showWindow(400, 400, true));
    QCoreApplication::processEvents();
    auto roll = [combo] {
        const QPointF at = QRectF(combo->rect()).center();
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    ASSERT_FALSE(combo->hasFocus());
    roll();
    EXPECT_TRUE(waitUntil([scroll] { return scroll->verticalScrollBar()->value() > 0; })) << "the page scrolls";
    EXPECT_EQ(combo->currentIndex(), 0) << "the value stays";
    EXPECT_FALSE(combo->hasFocus()) << "the wheel gives no focus";

    scroll->verticalScrollBar()->setValue(0);
    combo->setCurrentIndex(0);
    combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([combo] { return combo->hasFocus(); }));
    roll();
    EXPECT_TRUE(waitUntil([combo] { return combo->currentIndex() == 1; })) << "a focused box takes the wheel";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace tvl
