/*
 * Paints the program's pictures with QPainter: battery bitmaps whose bar count and colours come
 * from a fixed id table, a logo drawn in its own 96 x 110 frame, and square icon images made from
 * that logo. Battery bitmaps are opaque and use kTransparentMagenta as background, which
 * WithMagentaTransparent turns into transparent pixels. MakeAppIcon bundles six sizes of the logo
 * into one QIcon.
 */
#include "app/BatteryPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

struct BatteryLook {
    int bars;
    QColor barColor;
    QColor outline;
};

// Each listed id gives 0 to 10 bars and their colour; for instance 133 gives eight green bars.
// Only 134 gets a red outline. Any id not listed gets no bars and a grey outline.
BatteryLook LookFor(int id) {
    const QColor red(220, 30, 30);
    const QColor yellow(235, 190, 0);
    const QColor green(40, 170, 60);
    const QColor dark(40, 40, 40);
    switch (id) {
    case 134:
        return {0, red, red};
    case 135:
        return {1, red, dark};
    case 136:
        return {2, yellow, dark};
    case 137:
        return {3, yellow, dark};
    case 138:
        return {4, yellow, dark};
    case 139:
        return {5, green, dark};
    case 140:
        return {6, green, dark};
    case 141:
        return {7, green, dark};
    case 133:
        return {8, green, dark};
    case 142:
        return {9, green, dark};
    case 143:
        return {10, green, dark};
    default:
        return {0, green, QColor(150, 150, 150)};
    }
}

constexpr int kLogoWidth = 96;
constexpr int kLogoHeight = 110;

// The logo in its own 96 x 110 coordinates; callers scale the painter for other sizes.
void DrawLogo(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);

    // A gauge arc over a lightning bolt, and the product name below.
    QLinearGradient bg(0, 0, 0, 110);
    bg.setColorAt(0.0, QColor(28, 78, 140));
    bg.setColorAt(1.0, QColor(14, 42, 84));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 92, 106), 10, 10);

    p.setPen(QPen(QColor(255, 255, 255, 90), 6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The track starts at 210 degrees and runs 240 degrees
    // clockwise; the green arc over it spans 170, about 71% of the track.
    p.drawArc(QRectF(14, 12, 68, 68), 210 * 16, -240 * 16);
    p.setPen(QPen(QColor(120, 220, 120), 6, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(QRectF(14, 12, 68, 68), 210 * 16, -170 * 16);

    QPainterPath bolt;
    bolt.moveTo(52, 24);
    bolt.lineTo(36, 50);
    bolt.lineTo(47, 50);
    bolt.lineTo(42, 70);
    bolt.lineTo(61, 41);
    bolt.lineTo(50, 41);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 64));
    p.drawPath(bolt);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 80, 96, 22), Qt::AlignCenter, QStringLiteral("Voltaris"));
}

} // namespace

QImage MakeBatteryBitmap(int id) {
    const BatteryLook look = LookFor(id);
    // RGB32 has no alpha, so the background stays the key colour until WithMagentaTransparent
    // converts it.
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(kTransparentMagenta);
    QPainter p(&image);
    // Without antialiasing, no edge pixel is blended with the background, so every background
    // pixel stays exactly the key colour that WithMagentaTransparent matches.
    p.setRenderHint(QPainter::Antialiasing, false);

    // Body and terminal.
    const QRect body(6, 12, 134, 66);
    const QRect terminal(140, 32, 12, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(look.outline);
    p.drawRect(body);
    p.drawRect(terminal);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(body.adjusted(5, 5, -5, -5));

    // Ten bar slots; the filled ones in the level's colour.
    const int slotLeft = body.left() + 9;
    const int slotWidth = 11;
    const int gap = 1;
    for (int i = 0; i < look.bars; ++i) {
        // Bars are 11 px wide on a 12 px pitch from x = 15. The tenth starts at 123 and ends at
        // 133, inside the white area, whose right edge is 134.
        const QRect bar(slotLeft + i * (slotWidth + gap), body.top() + 10, slotWidth, body.height() - 20);
        QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
        shade.setColorAt(0.0, look.barColor.lighter(135));
        shade.setColorAt(1.0, look.barColor.darker(115));
        p.setBrush(shade);
        p.drawRect(bar);
    }
    return image;
}

QImage WithMagentaTransparent(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is forced to opaque before comparing, so the match ignores alpha; a matching
            // pixel becomes 0, fully transparent.
            if ((line[x] | 0xFF000000u) == kTransparentMagenta) {
                line[x] = 0;
            }
        }
    }
    return out;
}

QImage MakeLogoBitmap() {
    QImage image(kLogoWidth, kLogoHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawLogo(p);
    return image;
}

QImage MakeAppIconImage(int size) {
    // Large sizes redraw the logo at a whole multiple of its own size, so edges stay sharp; every size
    // is then smoothed down to fit the square.
    const int factor = std::max(1, (size + kLogoHeight - 1) / kLogoHeight);
    QImage logo(kLogoWidth * factor, kLogoHeight * factor, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.scale(factor, factor);
        DrawLogo(p);
    }
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage scaled = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The logo is narrower than it is tall, so it is centred with blank columns on both sides.
    p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return square;
}

QIcon MakeAppIcon() {
    QIcon icon;
    // Each size is drawn on its own from the logo instead of being scaled from one picture.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(QPixmap::fromImage(MakeAppIconImage(size)));
    }
    return icon;
}
