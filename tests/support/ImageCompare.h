#pragma once
// Comparing two pictures of one size that need not be identical (a picture drawn again from an SVG,
// one drawn at twice the pixels and scaled back).

#include <QImage>

#include <cstdlib>

// The share of pixels (0 to 1) whose colour differs by more than a quarter of the scale in any
// channel.
inline double ShareOfDifferingPixels(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            differing += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                                 std::abs(qBlue(p) - qBlue(q)) > 64
                             ? 1
                             : 0;
        }
    }
    return static_cast<double>(differing) / (x.width() * x.height());
}
