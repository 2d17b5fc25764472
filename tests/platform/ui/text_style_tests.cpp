#include "platform/ui/text_style.h"

#include "platform/ui/labels.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using TextStyleTest = test::WidgetTest;

// The colour the label draws its text in once it is polished.
QColor shownColour(QLabel& label) {
    label.ensurePolished();
    return label.palette().color(QPalette::WindowText);
}

TEST_F(TextStyleTest, AFollowingLabelTakesTheThemeOfTheMoment) {
    QLabel label(QStringLiteral("Calories"));
    followTextStyle(label, &TvlTextTheme::titleMedium, &TvlPalette::textMuted);
    for (bool dark : {false, true}) {
        applyTheme(dark);
        EXPECT_EQ(shownColour(label), tvlPalette().textMuted) << dark;
        EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().titleMedium)) << dark;
    }
    ThemeHost::instance().setTextScaleOverride(1.5);
    EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().titleMedium));

    // Following again replaces the roles rather than adding a second follower that would win on the next change.
    followTextStyle(label, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    applyTheme(false);
    EXPECT_EQ(shownColour(label), tvlPalette().danger);
    EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().bodySmall));
    applyTheme(true);
}

TEST_F(TextStyleTest, ADisabledLabelTakesItsOwnColourWhenOneIsNamed) {
    QWidget parent;
    auto* plain = new QLabel(QStringLiteral("Plain"), &parent);
    auto* named = new QLabel(QStringLiteral("Named"), &parent);
    followTextStyle(*plain, &TvlTextTheme::bodyMedium, &TvlPalette::text);
    followTextStyle(*named, &TvlTextTheme::bodyMedium, &TvlPalette::text, &TvlPalette::textSubtle);
    parent.setEnabled(false);
    named->ensurePolished();
    EXPECT_EQ(shownColour(*plain), tvlPalette().text);
    EXPECT_EQ(plain->palette().color(QPalette::Disabled, QPalette::WindowText), tvlPalette().text);
    EXPECT_EQ(named->palette().color(QPalette::Disabled, QPalette::WindowText), tvlPalette().textSubtle);
}

TEST_F(TextStyleTest, AFollowingGlyphIsPaintedAgainInTheNewColour) {
    QLabel* glyph = glyphLabel(QStringLiteral("shield"), &TvlPalette::accent, 24, nullptr);
    std::unique_ptr<QLabel> owner(glyph);
    const QImage dark = glyph->pixmap().toImage();
    applyTheme(false);
    const QImage light = glyph->pixmap().toImage();
    EXPECT_NE(dark, light);
    applyTheme(true);
    EXPECT_EQ(glyph->pixmap().toImage(), dark);
}

TEST_F(TextStyleTest, TextWidthHoldsTheTextWithoutEliding) {
    const QString texts[] = {QStringLiteral("Save"), QStringLiteral("Skip for now"),
                             QStringLiteral("Optional \u2014 used for age-based estimates"), QStringLiteral("iiiiiii"),
                             QStringLiteral("WWWWWWW")};
    for (double scale : {1.0, 1.1, 1.3, 2.0}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        for (const TvlTextStyle* style : {&tvlText().labelLarge, &tvlText().bodyMedium, &tvlText().titleSmall}) {
            const QFont font = ThemeHost::instance().font(*style);
            for (const QString& text : texts) {
                EXPECT_EQ(QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth(font, text)), text)
                    << text.toStdString() << " at " << scale;
            }
        }
    }
}

// A plain label set up as `styled` is, to tell what the styled one must measure and paint.
std::unique_ptr<QLabel> plainTwin(StyledLabel& styled) {
    styled.ensurePolished();
    auto twin = std::make_unique<QLabel>(styled.text());
    twin->setTextFormat(styled.textFormat());
    twin->setWordWrap(styled.wordWrap());
    twin->setAlignment(styled.alignment());
    twin->setFont(styled.font());
    twin->setPalette(styled.palette());
    twin->setContentsMargins(styled.contentsMargins());
    twin->setMargin(styled.margin());
    twin->setIndent(styled.indent());
    twin->setEnabled(styled.isEnabled());
    twin->setTextInteractionFlags(styled.textInteractionFlags());
    twin->setMinimumSize(styled.minimumSize());
    twin->setMaximumSize(styled.maximumSize());
    twin->setGeometry(styled.geometry());
    if (styled.buddy()) twin->setBuddy(styled.buddy());
    return twin;
}

const QString kLongText = QStringLiteral(
    "Nothing logged yet. Starting a session opens an empty one you add exercises to as you go, and it keeps running "
    "while you look elsewhere.");

TEST_F(TextStyleTest, AStyledLabelMeasuresAgainWhatChanged) {
    StyledLabel label(QStringLiteral("Water"), &TvlTextTheme::bodyMedium, &TvlPalette::text);
    const auto sameAsPlain = [&label](const char* step) {
        const std::unique_ptr<QLabel> twin = plainTwin(label);
        for (int width : {120, 240, 480, 240}) {
            EXPECT_EQ(label.heightForWidth(width), twin->heightForWidth(width)) << step << " at " << width;
        }
    };
    sameAsPlain("short text");
    const int oneLine = label.heightForWidth(240);
    label.setText(kLongText);
    sameAsPlain("long text");
    EXPECT_GT(label.heightForWidth(240), oneLine);
    label.setFont(ThemeHost::instance().font(tvlText().headlineMedium));
    sameAsPlain("larger font");
    label.setContentsMargins(12, 8, 12, 8);
    sameAsPlain("contents margins");
    label.setMargin(6);
    sameAsPlain("margin");
    label.setWordWrap(false);
    sameAsPlain("one line");
}

// A styled label works its sizes out from its text shaped once; every size a layout asks for is the plain label's.
TEST_F(TextStyleTest, AStyledLabelAsksForTheSizesAPlainLabelAsksFor) {
    struct Case {
        const char* name;
        QString text;
        std::function<void(StyledLabel&)> setUp = [](StyledLabel&) {};
    };
    const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious-and-then-some words");
    const Case cases[] = {
        {"one word", QStringLiteral("Water")},
        {"a short line", QStringLiteral("Last session 3 days ago.")},
        {"a paragraph", kLongText},
        {"line feeds", QStringLiteral("First line\nSecond line\n\nAfter a gap")},
        {"a word longer than the line", longWord},
        {"spaces at the ends", QStringLiteral("  Padded text that wraps  ")},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4 \u05d8\u05e7\u05e1\u05d8")},
        {"contents margins and a margin", kLongText,
         [](StyledLabel& l) {
             l.setContentsMargins(12, 8, 10, 6);
             l.setMargin(5);
         }},
        {"indented to the left", kLongText,
         [](StyledLabel& l) {
             l.setIndent(14);
             l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
         }},
        {"indented, centred", kLongText,
         [](StyledLabel& l) {
             l.setIndent(9);
             l.setAlignment(Qt::AlignCenter);
         }},
        {"a minimum width", kLongText, [](StyledLabel& l) { l.setMinimumWidth(180); }},
        {"a maximum width", kLongText, [](StyledLabel& l) { l.setMaximumWidth(150); }},
        {"a larger font", kLongText,
         [](StyledLabel& l) { l.setFont(ThemeHost::instance().font(tvlText().headlineMedium)); }},
        {"a small font", longWord, [](StyledLabel& l) { l.setFont(ThemeHost::instance().font(tvlText().labelSmall)); }},
        {"a buddy, no shortcut", kLongText, [](StyledLabel& l) { l.setBuddy(&l); }},
        {"plain text read as such", kLongText, [](StyledLabel& l) { l.setTextFormat(Qt::AutoText); }},
        {"a comparison read as plain text", QStringLiteral("Protein < 30 g and fat > 10 g on most days"),
         [](StyledLabel& l) { l.setTextFormat(Qt::AutoText); }},
        // Measured by QLabel.
        {"selectable", kLongText, [](StyledLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
        {"a tab", QStringLiteral("Name\tValue that wraps onto a further line")},
        {"a carriage return", QStringLiteral("Name\rValue that wraps onto a further line")},
        {"rich text", QStringLiteral("<b>Bold</b> words and a <i>few</i> more that wrap"),
         [](StyledLabel& l) { l.setTextFormat(Qt::AutoText); }},
        {"a shortcut", QStringLiteral("&Distance && pace, and what a run took"),
         [](StyledLabel& l) { l.setBuddy(&l); }},
        {"empty", QString()},
    };
    // Each case wrapped and on one line.
    for (double scale : {1.0, 1.3}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        for (const Case& c : cases) {
            for (bool wrap : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (wrap ? "" : ", unwrapped") + (scale == 1.0 ? "" : " at 1.3"));
                StyledLabel label(c.text, &TvlTextTheme::bodyMedium, &TvlPalette::text);
                label.setWordWrap(wrap);
                c.setUp(label);
                const std::unique_ptr<QLabel> twin = plainTwin(label);
                EXPECT_EQ(label.sizeHint(), twin->sizeHint());
                EXPECT_EQ(label.minimumSizeHint(), twin->minimumSizeHint());
                // Around the preferred width too, where the text just fits on its lines or just does not: a label
                // that answers for a wider box from a narrower one must never answer for a box its lines do not fit.
                const int hint = twin->sizeHint().width();
                for (int width :
                     {0, 1, 37, 120, 240, 480, 2000, QWIDGETSIZE_MAX, 240, hint, hint - 1, hint - 2, hint + 1}) {
                    EXPECT_EQ(label.heightForWidth(width), twin->heightForWidth(width)) << "at " << width;
                }
                // Asked again after a change, it measures the new text.
                label.setText(c.text + QStringLiteral(" and a few words more"));
                const std::unique_ptr<QLabel> changed = plainTwin(label);
                EXPECT_EQ(label.sizeHint(), changed->sizeHint()) << "after a change";
                EXPECT_EQ(label.heightForWidth(120), changed->heightForWidth(120)) << "after a change";
                // And once it is measured by QLabel instead (whose size hints outlast a change of interaction
                // flags, so only the heights are compared).
                label.setTextInteractionFlags(Qt::TextSelectableByMouse);
                const std::unique_ptr<QLabel> selectable = plainTwin(label);
                for (int width : {120, 333}) {
                    EXPECT_EQ(label.heightForWidth(width), selectable->heightForWidth(width))
                        << "selectable at " << width;
                }
            }
        }
    }
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
}

// One layout answers for a run of widths that break the text into the same lines; walked a pixel at a time from
// wide to narrow and back, every width gets the height a plain label gives it, also where a line just fits or just
// does not.
TEST_F(TextStyleTest, AStyledLabelMeasuresEveryWidthAsAPlainLabel) {
    const QString texts[] = {kLongText, QStringLiteral("First line\nSecond line that is a little longer\n\nAfter a gap"),
                             QStringLiteral("Supercalifragilisticexpialidocious-and-then-some words, and a few more."),
                             QStringLiteral("Type To AVA: jiffy fjord, Wolf?")};
    for (const QString& text : texts) {
        for (TextStyleRole style : {&TvlTextTheme::bodyMedium, &TvlTextTheme::headlineMedium}) {
            StyledLabel label(text, style, &TvlPalette::text);
            const std::unique_ptr<QLabel> twin = plainTwin(label);
            std::vector<int> widths;
            for (int w = 520; w >= 40; --w) widths.push_back(w);
            for (int w = 40; w <= 520; w += 3) widths.push_back(w);
            for (int width : widths) {
                ASSERT_EQ(label.heightForWidth(width), twin->heightForWidth(width)) << text.toStdString() << " at " << width;
            }
        }
    }
}

TEST_F(TextStyleTest, AStyledLabelPaintsWhatAPlainLabelPaints) {
    struct Case {
        const char* name;
        QString text;
        Qt::Alignment align;
        QSize size;
        bool enabled = true;
        int indent = -1;
        bool buddy = false;
    };
    const Case cases[] = {
        {"one line", QStringLiteral("Last session 3 days ago."), Qt::AlignLeft | Qt::AlignVCenter, {300, 40}},
        {"wrapped", kLongText, Qt::AlignLeft | Qt::AlignTop, {220, 160}},
        {"centred", kLongText, Qt::AlignCenter, {260, 200}},
        {"right, bottom", kLongText, Qt::AlignRight | Qt::AlignBottom, {260, 200}},
        {"line feeds", QStringLiteral("First line\nSecond line\n\nAfter a gap"), Qt::AlignLeft, {240, 120}},
        {"disabled", QStringLiteral("Not available offline"), Qt::AlignLeft, {240, 40}, false},
        {"indented", QStringLiteral("Indented text that wraps onto a second line"), Qt::AlignLeft, {200, 80}, true, 14},
        {"too long for its box", kLongText, Qt::AlignLeft | Qt::AlignVCenter, {120, 40}},
        {"too long, at the bottom", kLongText, Qt::AlignHCenter | Qt::AlignBottom, {120, 40}},
        {"a caption's shortcut", QStringLiteral("&Distance && pace"), Qt::AlignLeft, {240, 40}, true, -1, true},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"), Qt::AlignLeft,
         {240, 40}},
        {"a tab", QStringLiteral("Name\tValue"), Qt::AlignLeft | Qt::AlignVCenter, {240, 40}},
        {"spaces at the ends", QStringLiteral("  Padded  "), Qt::AlignRight | Qt::AlignVCenter, {240, 40}},
        {"a comparison", QStringLiteral("Protein < 30 g, fat > 10 g"), Qt::AlignLeft | Qt::AlignVCenter, {240, 40}},
    };
    // Each case wrapped and on one line, as plain text and as text QLabel reads as plain, in both themes.
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const Case& c : cases) {
            for (const auto& [wrap, format] : {std::pair{true, Qt::PlainText}, std::pair{false, Qt::PlainText},
                                              std::pair{true, Qt::AutoText}, std::pair{false, Qt::AutoText}}) {
                SCOPED_TRACE(std::string(c.name) + (wrap ? "" : ", unwrapped") +
                             (format == Qt::AutoText ? ", read as plain" : "") + (dark ? " dark" : " light"));
                StyledLabel label(c.text, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
                label.setWordWrap(wrap);
                label.setTextFormat(format);
                label.setAlignment(c.align);
                label.setIndent(c.indent);
                label.setEnabled(c.enabled);
                label.resize(c.size);
                QLineEdit field;
                if (c.buddy) label.setBuddy(&field);
                const std::unique_ptr<QLabel> twin = plainTwin(label);
                if (c.buddy) twin->setBuddy(&field);
                const QImage plain = twin->grab().toImage();
                EXPECT_EQ(label.grab().toImage(), plain) << "first paint";
                EXPECT_EQ(label.grab().toImage(), plain) << "painted again";
                // Measures in between break the text into other lines; the paint after them still shows the box's.
                (void)label.heightForWidth(c.size.width() / 2 + 7);
                (void)label.sizeHint();
                EXPECT_EQ(label.grab().toImage(), plain) << "after measures";
            }
        }
    }
    applyTheme(true);
}

// An unwrapped label on a page not shown lets its glyphs go once measured; shown later, it measures and paints as a
// plain label still, also after its text changed while it was hidden.
TEST_F(TextStyleTest, AnUnwrappedLabelOnAHiddenPageMeasuresAndPaintsAsAPlainLabelOnceShown) {
    QWidget window;
    auto* page = new QWidget(&window);
    page->hide();
    auto* label =
        new StyledLabel(QStringLiteral("Gyms & Equipment"), &TvlTextTheme::bodyMedium, &TvlPalette::text, page);
    label->setWordWrap(false);
    const auto sameAsPlain = [label](const char* step) {
        const std::unique_ptr<QLabel> twin = plainTwin(*label);
        EXPECT_EQ(label->sizeHint(), twin->sizeHint()) << step;
        EXPECT_EQ(label->minimumSizeHint(), twin->minimumSizeHint()) << step;
        EXPECT_EQ(label->heightForWidth(90), twin->heightForWidth(90)) << step;
    };
    sameAsPlain("hidden");
    label->setText(QStringLiteral("Coach Feedback\nand notes"));
    sameAsPlain("hidden, another text");
    page->show();
    label->resize(label->sizeHint());
    sameAsPlain("shown");
    // Beside it on the same page, as a child paints over its parent's background.
    const std::unique_ptr<QLabel> twin = plainTwin(*label);
    twin->setParent(page);
    twin->setGeometry(label->geometry());
    twin->show();
    EXPECT_EQ(label->grab().toImage(), twin->grab().toImage());
}

// A window switching between its wide and narrow layouts paints each label at the box it had before from a kept
// layout: never the one of another box, nor one of a text or font shown before.
TEST_F(TextStyleTest, AStyledLabelBackAtAnEarlierWidthPaintsWhatAPlainLabelPaints) {
    StyledLabel label(kLongText, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const struct {
        const char* name;
        int width;
        std::function<void()> change;
    } steps[] = {
        {"wide", 360, [] {}},
        {"narrow", 180, [] {}},
        {"wide again", 360, [] {}},
        {"narrow again", 180, [] {}},
        {"another text, wide", 360, [&label] { label.setText(QStringLiteral("Rest day: no session planned")); }},
        {"another font, narrow", 180, [&label] { label.setFont(QFont(label.font().family(), 18)); }},
        {"wide once more", 360, [] {}},
        {"a third width", 260, [] {}},
        {"narrow once more", 180, [] {}},
    };
    for (const auto& step : steps) {
        step.change();
        label.resize(step.width, 200);
        const std::unique_ptr<QLabel> twin = plainTwin(label);
        EXPECT_EQ(label.grab().toImage(), twin->grab().toImage()) << step.name;
    }
}

}  // namespace
}  // namespace tvl
