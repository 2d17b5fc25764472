/*
 * Checks the body map from its plain functions up to the painted widget. Region keys, outlines,
 * hit testing, sizing, fill colours and wording are each tested without a window, mostly through
 * tables of cases. Outlines live in a space 100 wide and 200 high, mirrored about x = 50, and
 * their list order decides which region answers where two overlap. The widget test then joins
 * these parts: shares set on the map must reach its pixels and its accessible name, and clicks
 * must come back as regions of the view being shown.
 */
#include "features/common/body_map.h"

#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl::test {
namespace {

using R = BodyRegion;

TEST(BodyRegions, KeysLabelsAndOrder) {
    QStringList keys, labels;
    for (R r : bodyRegions()) {
        keys << bodyRegionKey(r);
        labels << bodyRegionLabel(r);
        // The round trip catches a region whose key is missing from the lookup or shared with
        // another region.
        EXPECT_EQ(bodyRegionFromKey(bodyRegionKey(r)), r);
    }
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("neck chest shoulders arms forearms core back glutes thighs calves"));
    EXPECT_EQ(labels.front(), QStringLiteral("Neck"));
    EXPECT_EQ(labels.back(), QStringLiteral("Calves"));
    // Keys match by exact case, so the label "Chest" is not accepted in place of "chest".
    EXPECT_EQ(bodyRegionFromKey(QStringLiteral("Chest")), std::nullopt);
    EXPECT_EQ(bodyRegionFromKey(QStringLiteral("hands")), std::nullopt);
}

TEST(BodyMapShapes, EachViewHasItsRegions) {
    // Keeps list order and repeats, since one region may own several outlines, as core and thighs
    // do on the front.
    auto regionsOf = [](BodyView v) {
        QList<R> out;
        for (const BodyRegionShape& s : bodyRegionShapes(v)) out << s.region;
        return out;
    };
    EXPECT_EQ(regionsOf(BodyView::front),
              (QList<R>{R::neck, R::shoulders, R::chest, R::arms, R::forearms, R::core, R::core, R::thighs, R::thighs,
                        R::calves}));
    EXPECT_EQ(regionsOf(BodyView::back), (QList<R>{R::back, R::shoulders, R::back, R::back, R::arms, R::forearms,
                                                   R::glutes, R::thighs, R::calves}));
}

TEST(BodyMapShapes, ASmoothOutlinePassesThroughItsPointsAndAPairIsMirrored) {
    const QList<QPointF> square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const QPainterPath path = smoothOutline(square);
    // One move and one cubic (three elements) per point.
    EXPECT_EQ(path.elementCount(), 1 + 3 * 4);
    for (int i = 0; i < 4; ++i) {
        // Element 0 is the move, so segment i ends at element 3 * (i + 1). For i = 3 that is
        // element 12, which must be point 0 again: the outline closes.
        const QPainterPath::Element e = path.elementAt(3 * (i + 1));
        EXPECT_EQ(QPointF(e.x, e.y), square[(i + 1) % 4]) << i;
    }
    // The first control point of the first segment is B + (C − A) / 6.
    const QPainterPath::Element c1 = path.elementAt(1);
    // The first segment runs from B (10, 10) to C (20, 10), and A is the point before B, which
    // wraps round to the last one, (10, 20). The control point is therefore about (11.67, 8.33).
    EXPECT_EQ(QPointF(c1.x, c1.y), QPointF(10, 10) + (QPointF(20, 10) - QPointF(10, 20)) / 6.0);
    // Mirroring maps x to 100 - x, so the square's centre (15, 15) moves to (85, 15). The result
    // holds only the mirrored half, as the next check shows.
    EXPECT_TRUE(mirroredOutline(square).contains(QPointF(85, 15)));
    EXPECT_FALSE(mirroredOutline(square).contains(QPointF(15, 15)));
    EXPECT_TRUE(silhouetteFor().contains(QPointF(50, 14))) << "the head";
    EXPECT_TRUE(silhouetteFor().contains(QPointF(57, 120))) << "the mirrored half";
    EXPECT_FALSE(silhouetteFor().contains(QPointF(70, 100))) << "between the right arm and the body";
    EXPECT_FALSE(silhouetteFor().contains(QPointF(5, 5)));
}

TEST(BodyMapShapes, HitTestingFindsTheLastShapeUnderThePoint) {
    const struct {
        BodyView view;
        QPointF point;
        std::optional<R> expected;
    } cases[] = {
        {BodyView::front, {44, 43}, R::chest},
        {BodyView::front, {56, 43}, R::chest},
        {BodyView::front, {50, 66}, R::core},
        {BodyView::front, {43, 150}, R::calves},
        {BodyView::front, {50, 14}, std::nullopt},  // the head is bare silhouette
        {BodyView::front, {2, 2}, std::nullopt},
        {BodyView::back, {44, 92}, R::glutes},
        {BodyView::back, {50, 34}, R::back},
        {BodyView::back, {44, 55}, R::back},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bodyRegionAt(c.view, c.point), c.expected) << c.point.x() << "," << c.point.y();
    }
    // Where the shoulder and chest outlines overlap, the chest (drawn later) answers.
    const QPainterPath& shoulders = bodyRegionShapes(BodyView::front).at(1).outline;
    // Both indexes follow the front list order checked in EachViewHasItsRegions, so a shape
    // inserted before them means changing these too.
    const QPainterPath& chest = bodyRegionShapes(BodyView::front).at(2).outline;
    // Counts the points tested, because without an overlap the loop would pass having checked
    // nothing.
    int overlaps = 0;
    for (double x = 30; x <= 50; x += 0.5) {
        for (double y = 30; y <= 52; y += 0.5) {
            if (!shoulders.contains(QPointF(x, y)) || !chest.contains(QPointF(x, y))) continue;
            ++overlaps;
            EXPECT_EQ(bodyRegionAt(BodyView::front, {x, y}), R::chest) << x << "," << y;
        }
    }
    EXPECT_GT(overlaps, 0) << "the outlines overlap somewhere";
}

TEST(BodyMapFit, KeepsTheOneToTwoShape) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The tighter side decides: 400 by 260 allows a width of 260 / 2 = 130, while 100 by 260
    // allows a height of 200. An infinite side leaves the choice to the other one, and with
    // neither side usable the size falls back to 200 by 400.
    const struct {
        QSizeF available;
        QSizeF expected;
    } cases[] = {
        {{400, 260}, {130, 260}}, {{100, 260}, {100, 200}}, {{100, 200}, {100, 200}},
        {{inf, 260}, {130, 260}}, {{nan, inf}, {200, 400}}, {{120, inf}, {120, 240}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bodyMapFit(c.available), c.expected) << c.available.width() << "x" << c.available.height();
    }
}

TEST(BodyMapFill, BlendsTowardTheAccentByTheShare) {
    const QColor base(0, 0, 0), accent(200, 100, 0), outline(100, 100, 100);
    // For 0.5 the blend is 0.625, giving red 200 * 0.625 = 125 and green 62.5, rounded to 63. A
    // share of zero or less leaves the accent out and mixes base with outline instead.
    const struct {
        double share;
        QColor expected;
    } cases[] = {
        {1, accent},
        {2, accent},  // above 1 is drawn as 1
        {std::numeric_limits<double>::quiet_NaN(), accent},
        {0.5, QColor(125, 63, 0)},  // 0.25 + 0.375 of the way
        {0, QColor(45, 45, 45)},    // untrained: 0.45 toward the outline
        {-1, QColor(45, 45, 45)},
    };
    for (const auto& c : cases) {
        const QColor got = bodyRegionFill(c.share, base, accent, outline);
        // A tolerance of one step per channel absorbs rounding in the blend.
        EXPECT_NEAR(got.red(), c.expected.red(), 1) << c.share;
        EXPECT_NEAR(got.green(), c.expected.green(), 1) << c.share;
        EXPECT_NEAR(got.blue(), c.expected.blue(), 1) << c.share;
    }
}

TEST(BodyMapDescription, NamesUpToThreeOfTheMostWorkedRegions) {
    // The fourth region, calves, is left out, and so is a share of zero. Glutes are named in the
    // front view although it has no such outline, so the text covers the whole body. Shares above
    // 1 are not capped here as they are in the fill. Equal shares come in bodyRegions() order,
    // whatever order they were given in, and 12.5 rounds up to 13.
    const struct {
        BodyShares shares;
        BodyView view;
        QString expected;
    } cases[] = {
        {{}, BodyView::front, QStringLiteral("Body map, front view. Nothing recorded in this period.")},
        {{{R::chest, 1}, {R::arms, 0.5}, {R::core, 0.25}, {R::calves, 0.1}}, BodyView::front,
         QStringLiteral("Body map, front view. Most worked: Chest 100 per cent, Arms 50 per cent, Core 25 per cent.")},
        {{{R::glutes, 0.4}}, BodyView::front, QStringLiteral("Body map, front view. Most worked: Glutes 40 per cent.")},
        {{{R::back, 1.5}, {R::neck, 0}}, BodyView::back,
         QStringLiteral("Body map, back view. Most worked: Back 150 per cent.")},
        {{{R::thighs, 0.125}, {R::calves, 0.125}, {R::neck, 0.125}}, BodyView::back,
         QStringLiteral("Body map, back view. Most worked: Neck 13 per cent, Thighs 13 per cent, Calves 13 per cent.")},
    };
    for (const auto& c : cases) EXPECT_EQ(bodyMapDescription(c.shares, c.view), c.expected);
    EXPECT_EQ(bodyRegionTip(R::arms, {{R::arms, 0.5}}),
              QStringLiteral("Arms: 50 per cent of the most worked region"));
    EXPECT_EQ(bodyRegionTip(R::neck, {}), QStringLiteral("Neck: nothing recorded"));
}

// Gives the widget test a suite name of its own on top of the WindowTest fixture.
class BodyMapWidget : public WindowTest {};

TEST_F(BodyMapWidget, PaintsTheSharesAnswersTapsAndTellsScreenReaders) {
    auto* map = new BodyMap(window_.get());
    map->setGeometry(0, 0, 400, 260);
    ASSERT_TRUE(showWindow(400, 260));
    // The height limits the figure to 130 by 260, and the spare width is split evenly: (400 - 130)
    // / 2 = 135.
    EXPECT_EQ(map->figureRect(), QRectF(135, 0, 130, 260));
    EXPECT_EQ(map->accessibleName(), QStringLiteral("Body map, front view. Nothing recorded in this period."));

    // Renders the map afresh on each call and reads one pixel. Shape point (44, 43) lands at about
    // (192.2, 55.9) in the widget, and is then scaled by the pixel ratio because the grabbed image
    // is in device pixels.
    auto colourAt = [map](QPointF shapePoint) {
        const QImage image = map->grab().toImage();
        const QRectF f = map->figureRect();
        const qreal dpr = image.devicePixelRatio();
        const QPointF p(f.left() + shapePoint.x() / 100 * f.width(), f.top() + shapePoint.y() / 200 * f.height());
        return image.pixelColor((p * dpr).toPoint());
    };
    const TvlPalette& palette = tvlPalette();
    const QColor untrained = bodyRegionFill(0, palette.surfaceSunken, palette.accent, palette.border);
    EXPECT_EQ(colourAt({44, 43}).rgb(), untrained.rgb());

    // Glutes are set while the front is showing, so the later check on the back proves that shares
    // survive a change of view.
    map->setShares({{R::chest, 1}, {R::glutes, 1}});
    EXPECT_EQ(colourAt({44, 43}).rgb(), palette.accent.rgb()) << "the hardest-worked region is the accent";
    EXPECT_EQ(map->accessibleName(),
              QStringLiteral("Body map, front view. Most worked: Chest 100 per cent, Glutes 100 per cent."));
    map->setView(BodyView::back);
    EXPECT_EQ(colourAt({44, 92}).rgb(), palette.accent.rgb()) << "glutes show on the back";
    EXPECT_TRUE(map->accessibleName().startsWith(QStringLiteral("Body map, back view.")));

    QList<R> tapped;
    click(map);  // no handler yet: nothing happens
    map->setRegionTapHandler([&](R r) { tapped << r; });
    const QRectF f = map->figureRect();
    // This is shape point (44, 92), about (192, 120) in the widget. It means glutes only because
    // the back view is still set.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPointF(f.left() + 0.44 * f.width(), f.top() + 92.0 / 200 * f.height()).toPoint());
    // Lies left of the figure, which starts at x = 135, so it must add nothing to the list.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tapped, QList<R>{R::glutes});
    // regionAtPoint() takes widget coordinates, unlike bodyRegionAt(), so shape point (50, 34) is
    // passed as (200, 44.2).
    EXPECT_EQ(map->regionAtPoint(QPointF(f.left() + 0.5 * f.width(), f.top() + 34.0 / 200 * f.height())), R::back);
}

}  // namespace
}  // namespace tvl::test
