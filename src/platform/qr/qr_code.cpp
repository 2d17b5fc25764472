#include "platform/qr/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace tvl {

std::optional<QrCode> QrCode::encode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    // Version 0 asks for the smallest version that holds the data; too much data gives no code (errno ERANGE).
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                          0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    const int n = code->width;
    QVector<bool> modules(static_cast<qsizetype>(n) * n);
    // The lowest bit of each byte is the module's colour; the others say what part of the symbol it belongs to.
    for (qsizetype i = 0; i < modules.size(); ++i) modules[i] = (code->data[i] & 1) != 0;
    return QrCode(n, std::move(modules));
}

int QrCode::modulePixels(int side, int minimum) const {
    return std::max(minimum, side / (size_ + 2 * quietModules));
}

void QrCode::paint(QPainter& painter, const QPoint& topLeft, int modulePx, const QColor& darkColor,
                   const QColor& lightColor) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const int whole = (size_ + 2 * quietModules) * modulePx;
    painter.fillRect(QRect(topLeft, QSize(whole, whole)), lightColor);
    const QPoint origin = topLeft + QPoint(quietModules * modulePx, quietModules * modulePx);
    for (int y = 0; y < size_; ++y) {
        // A run of dark modules in a row is one rectangle: no seams between neighbours.
        int x = 0;
        while (x < size_) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size_ && dark(x, y)) ++x;
            painter.fillRect(QRect(origin.x() + start * modulePx, origin.y() + y * modulePx, (x - start) * modulePx,
                                   modulePx),
                             darkColor);
        }
    }
    painter.restore();
}

QImage QrCode::image(int modulePx) const {
    const int whole = (size_ + 2 * quietModules) * modulePx;
    QImage out(whole, whole, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    paint(painter, QPoint(0, 0), modulePx);
    return out;
}

}  // namespace tvl
