#pragma once
// Pictures of the graph as files: PNG at one or two device pixels per pixel, or SVG. The picture is
// painted by the caller's function with the graph's one drawing (PaintGraph), so a file shows what
// the window shows. A file is written as every file the user asks for (common/SafeFileWrite.h):
// through a temporary file renamed over the target only when complete.

#include "log/LogFileResult.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

enum class GraphImageFormat { Png, Svg };

// By the file name's extension, ".png" or ".svg" in any letter case; nothing for any other.
std::optional<GraphImageFormat> GraphImageFormatOf(const QString& path);

using GraphPainter = std::function<void(QPainter&)>;

// The picture of `size` logical pixels at `scale` device pixels per pixel (1 or 2), as a raster image.
QImage PaintGraphImage(QSize size, int scale, const GraphPainter& paint);

// Writes the picture to `path`: PNG at `scale`, or SVG (scale does not apply; the drawing stays
// vector). Fails with the path and the reason.
LogFileResult WriteGraphImage(const QString& path, GraphImageFormat format, QSize size, int scale,
                              const GraphPainter& paint);
