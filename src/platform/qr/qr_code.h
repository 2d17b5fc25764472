#pragma once

// QR codes (ISO/IEC 18004) for texts a phone should scan: the text's UTF-8 bytes in byte mode, error correction
// level M, the smallest version that holds them. The code is a square of dark and light modules; drawing it keeps
// every module a whole number of device pixels with no smoothing, so a scanner sees hard edges, and leaves the
// quiet zone of four light modules around it.

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

class QPainter;

namespace tvl {

class QrCode {
public:
    // The light modules a reader needs on every side of the code.
    static constexpr int quietModules = 4;

    // None when the text is empty or longer than the largest version holds.
    static std::optional<QrCode> encode(const QString& text);

    // Modules per side, without the quiet zone (21 for version 1, 4 more per version).
    int size() const { return size_; }
    int version() const { return (size_ - 17) / 4; }
    bool dark(int x, int y) const { return modules_[y * size_ + x]; }

    // The whole module size that fits the code and its quiet zone into `side` pixels, at least `minimum`.
    int modulePixels(int side, int minimum = 1) const;
    // Paints the code and its quiet zone at the `topLeft`: a light square of (size + 8) modules of
    // `modulePx` pixels, its dark modules filled without antialiasing.
    void paint(QPainter& painter, const QPoint& topLeft, int modulePx, const QColor& darkColor = Qt::black,
               const QColor& lightColor = Qt::white) const;
    // The code with its quiet zone as a picture, each module `modulePx` pixels square.
    QImage image(int modulePx) const;

private:
    QrCode(int size, QVector<bool> modules) : size_(size), modules_(std::move(modules)) {}
    int size_ = 0;
    QVector<bool> modules_;
};

}  // namespace tvl
