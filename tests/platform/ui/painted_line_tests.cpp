#include "platform/ui/painted_line.h"

#include "support/widget_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using PaintedLineTest = test::WidgetTest;

// The line painted by `paint` onto a picture of `size` in `font` and `color`.
QImage picture(QSize size, const QFont& font, const QColor& color, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(tvlPalette().surface);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    paint(painter);
    return image;
}

// Drawn from its kept layout, a line is what drawText paints, wherever the box and the alignment put it, a box too
// small for it included, and after a change of its text or font.
TEST_F(PaintedLineTest, PaintsWhatDrawTextPaints) {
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
        {"cut", QStringLiteral("Barbell back sq\u2026"), large, {0, 0, 60, 12}, left},
        {"top", QStringLiteral("Coach Feedback"), label, {4, 4, 200, 40}, Qt::AlignHCenter | Qt::AlignTop},
        {"bottom", QStringLiteral("Coach Feedback"), label, {4, 4, 200, 40}, Qt::AlignLeft | Qt::AlignBottom},
        {"another text", QStringLiteral("Reports"), label, {68, 0, 140, 56}, left},
        {"another font", QStringLiteral("Reports"), large, {68, 0, 140, 56}, left},
        {"right: drawn by drawText", QStringLiteral("Log"), large, {0, 0, 120, 36}, Qt::AlignRight | Qt::AlignVCenter},
        {"two lines: drawn by drawText", QStringLiteral("Gyms &\nEquipment"), label, {0, 0, 120, 56}, left},
    };
    PaintedLine line;
    for (const Case& c : cases) {
        const QSize size(240, 64);
        const QColor color = tvlPalette().accent;
        const QImage expected =
            picture(size, c.font, color, [&](QPainter& p) { p.drawText(c.box, c.flags, c.text); });
        // Twice: the second time from the kept layout.
        for (int paint = 0; paint < 2; ++paint) {
            EXPECT_EQ(picture(size, c.font, color, [&](QPainter& p) { line.draw(p, c.box, c.flags, c.text); }),
                      expected)
                << c.name << " paint " << paint;
        }
    }
}

}  // namespace
}  // namespace tvl
