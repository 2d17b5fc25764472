// Draws the Tarvolin mark: a rounded square in the brand red with a white bolt cut at an angle.
// Usage: draw_mark <output directory>   (writes tvl_mark_48.png, tvl_mark_64.png and tvl_mark_256.png)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawMark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);

    QLinearGradient fill(QPointF(0, 0), QPointF(100, 100));
    fill.setColorAt(0.0, QColor(0xFF, 0x54, 0x57));
    fill.setColorAt(1.0, QColor(0xD4, 0x0E, 0x13));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 22, 22);

    // The bolt: two slanted bars offset at the middle, on a 100-unit grid.
    QPainterPath bolt;
    bolt.moveTo(58, 14);
    bolt.lineTo(26, 56);
    bolt.lineTo(47, 56);
    bolt.lineTo(40, 86);
    bolt.lineTo(74, 42);
    bolt.lineTo(53, 42);
    bolt.closeSubpath();
    p.setBrush(QColor(0x0A, 0x0B, 0x0D, 60));
    p.drawPath(bolt.translated(2, 3));
    p.setBrush(Qt::white);
    p.drawPath(bolt);
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_mark <output directory>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {48, 64, 256}) {
        const QString path = out.filePath(QStringLiteral("tvl_mark_%1.png").arg(size));
        if (!drawMark(size).save(path, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
