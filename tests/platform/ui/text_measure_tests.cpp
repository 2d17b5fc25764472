/*
 * Compares ShapedLine with Qt's own text drawing on small off-screen images. Each text is painted
 * once by QPainter and once by ShapedLine, with the same font, pen and box, at two text scales and
 * in two styles. The width is compared on the way, and then the two images.
 */
#include "platform/ui/text_measure.h"

#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using ShapedLineTest = test::WidgetTest;

// A line shaped once measures as QFontMetrics and draws as QPainter::drawText, pixel for pixel. One ShapedLine
// serves every case in turn, so each case also shows that a new text or font is shaped anew.
TEST_F(ShapedLineTest, MeasuresAndDrawsAsDrawTextDoes) {
    struct Case {
        const char* name;
        QString text;
        // In image pixels; the last two cases make it too small on purpose, so text that overflows
        // must also come out as drawText leaves it.
        QRectF box;
    };
    const Case cases[] = {
        {"a word", QStringLiteral("Today"), {4, 2, 180, 24}},
        {"an ampersand", QStringLiteral("Gyms & Equipment"), {0, 0, 180, 30}},
        {"off the pixel grid", QStringLiteral("Coach Feedback"), {3.5, 2.25, 170.75, 23.5}},
        {"spaces in front", QStringLiteral("  Inventory"), {2, 2, 180, 24}},
        {"ligatures and accents", QStringLiteral("Affine fjord \u00fcber caf\u00e9"), {2, 2, 200, 24}},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"), {2, 2, 180, 24}},
        {"mixed directions", QStringLiteral("Week 3 \u05e9\u05dc\u05d5\u05dd"), {2, 2, 180, 24}},
        {"wider than the box", QStringLiteral("Nutrition and groceries"), {10, 2, 60, 24}},
        {"taller than the box", QStringLiteral("Reports"), {10, 6, 120, 8}},
    };
    ShapedLine line;
    for (double scale : {1.0, 1.3}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        for (const TvlTextStyle* style : {&tvlText().labelMedium, &tvlText().titleLarge}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
                // Stops the test if ShapedLine does not accept the text, since the comparison
                // below is meant for texts it keeps.
                ASSERT_TRUE(ShapedLine::keeps(c.text));
                QImage plain(220, 40, QImage::Format_ARGB32_Premultiplied);
                plain.fill(Qt::white);
                // Both images start from the same white; painting on one detaches it and leaves
                // the other untouched.
                QImage shaped = plain;
                {
                    QPainter painter(&plain);
                    painter.setFont(ThemeHost::instance().font(*style));
                    painter.setPen(Qt::darkBlue);
                    // No mnemonic flag is given, so an ampersand is drawn as it stands. draw()
                    // below is passed no alignment and must match this one by itself.
                    painter.drawText(c.box, Qt::AlignLeft | Qt::AlignVCenter, c.text);
                }
                QPainter painter(&shaped);
                painter.setFont(ThemeHost::instance().font(*style));
                painter.setPen(Qt::darkBlue);
                // This call must come before draw(), which is given no text and so relies on the
                // line shaped here. QFontMetrics answers in whole pixels, and the advance must
                // equal that.
                EXPECT_EQ(line.advance(painter.font(), c.text), QFontMetrics(painter.font()).horizontalAdvance(c.text));
                line.draw(painter, c.box);
                // Painting has to be finished before the image is compared; the first painter
                // ended with its block.
                painter.end();
                EXPECT_EQ(shaped, plain);
            }
        }
    }
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
}

}  // namespace
}  // namespace tvl
