#pragma once
// The program's own pictures, drawn in code: the battery pictures 133-144 (160 x 90, magenta as the
// transparent colour), the logo 145 and the program icon 128.

#include <QIcon>
#include <QImage>

inline constexpr QRgb kTransparentMagenta = 0xFFFF00FF;

// Battery picture for a bitmap resource number 133-144; any other number gives picture 144.
QImage MakeBatteryBitmap(int id);

// The same picture with its magenta pixels made transparent, ready to be scaled.
QImage WithMagentaTransparent(const QImage& image);

QImage MakeLogoBitmap(); // bitmap 145: shown at its own size at 96 pixels per inch
QIcon MakeAppIcon();     // icon 128

// The program icon as one square picture of `size` pixels: the logo kept in proportion, centred on a
// transparent background. The installed desktop icons are rendered with it.
QImage MakeAppIconImage(int size);
