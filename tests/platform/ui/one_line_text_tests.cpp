#include "platform/ui/one_line_text.h"

#include "platform/ui/text_style.h"
#include "support/widget_fixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

class OneLineTextTest : public test::WidgetTest {
protected:
    // `draw` run on a fresh picture of `size` with the painter's font set to `font`.
    template <class Draw>
    static QImage painted(QSize size, const QFont& font, Qt::LayoutDirection direction, Draw draw) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setLayoutDirection(direction);
        painter.setFont(font);
        painter.setPen(QColor(20, 30, 40));
        draw(painter);
        return image;
    }
};

// The texts a list shows, and those that must be left to drawText: each one, in rooms around its own width and
// far below it, fits as QFontMetrics elides it and paints exactly as drawText paints that.
TEST_F(OneLineTextTest, FitsAndPaintsAsElidingAndDrawTextDo) {
    const QString texts[] = {
        QStringLiteral("Squat"),
        QStringLiteral("Back"),
        QStringLiteral("Protein timing matters less than the total you eat across the day, for most people"),
        QStringLiteral("Tofu, firm \u2013 100 g (raw) \u00b7 8.1 g protein"),
        QStringLiteral("Caf\u00e9 au lait, \u201cgrande\u201d"),
        QStringLiteral("AV Wa To Ty ff fi 1/2"),
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd and hello"),
        QStringLiteral("two\nlines"),
        QStringLiteral("a\ttab"),
        QStringLiteral("trailing space "),
        QStringLiteral("soft\u00adhyphen"),
        QStringLiteral("x"),
        QStringLiteral("Save && &close"),
    };
    // Styles with and without letter spacing.
    const TvlTextStyle styles[] = {tvlText().bodyLarge, tvlText().bodySmall, tvlText().titleSmall,
                                   tvlText().labelLarge, tvlText().labelMedium, tvlText().labelSmall};
    // Alignments, and flags the layout leaves to drawText (a mnemonic) or that change nothing on one line.
    const int flagSets[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                            Qt::AlignHCenter | Qt::AlignTop, Qt::AlignLeft | Qt::AlignBottom,
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic};
    for (const TvlTextStyle& style : styles) {
        const QFont font = ThemeHost::instance().font(style);
        const QFontMetricsF metrics(font);
        const int lineHeight = static_cast<int>(std::ceil(metrics.height()));
        for (const QString& text : texts) {
            const qreal width = metrics.horizontalAdvance(text);
            const int exact = static_cast<int>(std::floor(width));
            for (const int room : {exact - 1, exact, exact + 1, exact + 2, exact / 2, 12, 0}) {
                SCOPED_TRACE(QStringLiteral("\"%1\" at %2 px in %3 px")
                                 .arg(text)
                                 .arg(font.pixelSize())
                                 .arg(room)
                                 .toStdString());
                const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
                const OneLineText line = OneLineText::fit(font, text, room);
                ASSERT_EQ(line.text(), elided);
                EXPECT_EQ(line.textWidth(), textWidth(font, elided));
                EXPECT_EQ(line.advance(), QFontMetrics(font).horizontalAdvance(elided));
                // A rectangle as tall as the line and one lower than it (the text then clipped), as wide as the
                // room (a last glyph's ink may reach out of it) and wider, so that the alignment moves the text.
                for (const QSize box : {QSize(room + 9, lineHeight + 6), QSize(room, lineHeight + 6),
                                        QSize(room + 9, lineHeight - 5)}) {
                    const QRect rect(QPoint(3, 2), box.expandedTo(QSize(0, 0)));
                    const QSize size(rect.right() + 4, rect.bottom() + 4);
                    for (const int flags : flagSets) {
                        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                            const QImage expected = painted(size, font, direction,
                                                            [&](QPainter& p) { p.drawText(rect, flags, elided); });
                            const QImage actual = painted(size, font, direction,
                                                          [&](QPainter& p) { line.draw(p, rect, flags); });
                            ASSERT_EQ(actual, expected) << "flags " << flags << ", box " << box.width() << "x"
                                                        << box.height() << ", direction " << direction;
                        }
                    }
                }
            }
        }
    }
}

// The trailing text of a row asks for its own width and no more than its share.
TEST_F(OneLineTextTest, OwnWidthIsTheTextsWidthUpToTheMost) {
    const QFont font = ThemeHost::instance().font(tvlText().bodyMedium);
    for (const QString& text : {QStringLiteral("Strong evidence"), QStringLiteral("5 x 5"), QStringLiteral("a\tb")}) {
        const int own = textWidth(font, text);
        for (const int most : {own + 40, own, own - 1, own / 3}) {
            SCOPED_TRACE(QStringLiteral("\"%1\", at most %2").arg(text).arg(most).toStdString());
            int room = -1;
            const OneLineText line = OneLineText::fitOwnWidth(font, text, most, &room);
            EXPECT_EQ(room, std::min(own, most));
            EXPECT_EQ(line.text(), QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
            EXPECT_EQ(line.textWidth(), textWidth(font, line.text()));
        }
    }
}

// With a strike-out (a cancelled entry) the text still paints as drawText paints it, line and all.
TEST_F(OneLineTextTest, ADecoratedFontPaintsAsDrawTextDoes) {
    QFont font = ThemeHost::instance().font(tvlText().bodyLarge);
    const QString text = QStringLiteral("Cancelled session");
    const OneLineText line = OneLineText::fit(font, text, 300);
    font.setStrikeOut(true);
    const QRect rect(0, 0, 320, 30);
    const QImage expected =
        painted(QSize(330, 40), font, Qt::LeftToRight, [&](QPainter& p) { p.drawText(rect, Qt::AlignLeft, text); });
    const QImage actual =
        painted(QSize(330, 40), font, Qt::LeftToRight, [&](QPainter& p) { line.draw(p, rect, Qt::AlignLeft); });
    EXPECT_EQ(actual, expected);
}

// A line kept whole (measured for a widget's size) is fitted from that layout where the whole text fits the room it
// is then drawn in, and cut afresh where it does not; asked for whole again, it is the whole text once more.
TEST_F(OneLineTextTest, ALineKeptWholeIsFittedAsAFreshLineIs) {
    const QFont font = ThemeHost::instance().font(tvlText().labelLarge);
    const QString text = QStringLiteral("Open diary");
    const int needed = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    const QRect box(0, 0, 160, 36);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    KeptOneLineText kept;
    for (const int room : {needed + 20, needed, needed - 1, 12, needed + 1}) {
        SCOPED_TRACE(room);
        EXPECT_EQ(kept.whole(font, text).advance(), QFontMetrics(font).horizontalAdvance(text));
        const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
        const OneLineText& fitted = kept.fit(font, text, room);
        EXPECT_EQ(fitted.text(), elided);
        EXPECT_EQ(fitted.textWidth(), textWidth(font, elided));
        const QSize size(170, 40);
        EXPECT_EQ(painted(size, font, Qt::LeftToRight, [&](QPainter& p) { fitted.draw(p, box, left); }),
                  painted(size, font, Qt::LeftToRight, [&](QPainter& p) { p.drawText(box, left, elided); }));
        EXPECT_EQ(kept.whole(font, text).text(), text);
    }
}

// A kept line, drawn again from its layout, is what drawText paints, wherever the box and the alignment put it, a box
// too small for it included, and after a change of its text, its font or its room.
TEST_F(OneLineTextTest, AKeptLinePaintsWhatDrawTextPaintsAfterEachChange) {
    const QFont label = ThemeHost::instance().font(tvlText().labelMedium);
    const QFont large = ThemeHost::instance().font(tvlText().labelLarge);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    struct Case {
        const char* name;
        QString text;
        QFont font;
        QRectF box;
        int flags;
    };
    const Case cases[] = {
        {"left, in a pill", QStringLiteral("Gyms & Equipment"), label, {68, 0, 140, 56}, left},
        {"centred under an icon", QStringLiteral("Today"), label, {2, 36.5, 96, 17}, centred},
        {"on half pixels", QStringLiteral("Nutrition"), label, {12.5, 3.25, 90.5, 20.75}, centred},
        {"a button's", QStringLiteral("Open diary"), large, {12, 0, 77, 36}, left},
        {"cut", QStringLiteral("Barbell back squat"), large, {0, 0, 60, 12}, left},
        {"top", QStringLiteral("Coach Feedback"), label, {4, 4, 200, 40}, Qt::AlignHCenter | Qt::AlignTop},
        {"bottom", QStringLiteral("Coach Feedback"), label, {4, 4, 200, 40}, Qt::AlignLeft | Qt::AlignBottom},
        {"another text", QStringLiteral("Reports"), label, {68, 0, 140, 56}, left},
        {"another font", QStringLiteral("Reports"), large, {68, 0, 140, 56}, left},
        {"another room", QStringLiteral("Reports"), large, {68, 0, 30, 56}, left},
        {"right", QStringLiteral("Log"), large, {0, 0, 120, 36}, Qt::AlignRight | Qt::AlignVCenter},
        {"two lines: drawn by drawText", QStringLiteral("Gyms &\nEquipment"), label, {0, 0, 120, 56}, left},
    };
    KeptOneLineText whole;
    KeptOneLineText fitted;
    const QSize size(240, 64);
    for (const Case& c : cases) {
        const int room = static_cast<int>(c.box.width());
        const QString elided = QFontMetrics(c.font).elidedText(c.text, Qt::ElideRight, room);
        const QImage expectedWhole =
            painted(size, c.font, Qt::LeftToRight, [&](QPainter& p) { p.drawText(c.box, c.flags, c.text); });
        const QImage expectedFitted =
            painted(size, c.font, Qt::LeftToRight, [&](QPainter& p) { p.drawText(c.box, c.flags, elided); });
        // Twice: the second time from the kept layout.
        for (int paint = 0; paint < 2; ++paint) {
            EXPECT_EQ(painted(size, c.font, Qt::LeftToRight,
                              [&](QPainter& p) { whole.whole(p.font(), c.text).draw(p, c.box, c.flags); }),
                      expectedWhole)
                << c.name << ", whole, paint " << paint;
            EXPECT_EQ(painted(size, c.font, Qt::LeftToRight,
                              [&](QPainter& p) {
                                  const OneLineText& line = fitted.fit(p.font(), c.text, room);
                                  EXPECT_EQ(line.text(), elided) << c.name;
                                  line.draw(p, c.box, c.flags);
                              }),
                      expectedFitted)
                << c.name << ", fitted, paint " << paint;
        }
    }
}

}  // namespace
}  // namespace tvl
