#include "graph/GraphImageFile.h"

#include "common/SafeFileWrite.h"
#include "log/LogFileOutput.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

std::optional<GraphImageFormat> GraphImageFormatOf(const QString& path) {
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        return GraphImageFormat::Png;
    }
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        return GraphImageFormat::Svg;
    }
    return std::nullopt;
}

QImage PaintGraphImage(QSize size, int scale, const GraphPainter& paint) {
    if (size.isEmpty() || scale < 1) {
        return {};
    }
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p);
    p.end();
    return image;
}

LogFileResult WriteGraphImage(const QString& path, GraphImageFormat format, QSize size, int scale,
                              const GraphPainter& paint) {
    if (size.isEmpty()) {
        return LogFileResult::Failure(CannotWriteText(path, QStringLiteral("the graph has no area to draw")));
    }
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return LogFileResult::Failure(CannotCreateText(path, file.errorString()));
    }
    // Both formats are encoded into memory first and written in one piece. The SVG writer's own text
    // stream does not pass on a failed write, which would let a cut file replace the target; the PNG
    // encoder leaves the middle of an encode by a long jump when its device refuses bytes, which
    // skips the release of its row buffer. Encoding into memory never fails that way, and the one
    // write below reports a full disk itself.
    bool written = false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == GraphImageFormat::Png) {
        const QImage image = PaintGraphImage(size, scale, paint);
        // Qt's PNG quality is the zlib effort turned round: 80 is level 1, which makes a graph's
        // mostly white picture almost as small as the default effort does, in a fraction of the time.
        written = !image.isNull() && image.save(&buffer, "PNG", 80);
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The size is written in millimetres: at 96 per inch, what browsers and drawing programs
        // take a pixel to be, it reads back as the picture's own pixels.
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("Voltaris graph"));
        QPainter p;
        if (p.begin(&svg)) {
            paint(p);
            written = p.end();
        }
    }
    written = written && file.write(buffer.data()) == buffer.size();
    if (!written) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : QStringLiteral("the picture could not be encoded");
        file.cancelWriting();
        return LogFileResult::Failure(CannotWriteText(path, reason));
    }
    if (!file.commit()) {
        return LogFileResult::Failure(CannotWriteText(path, file.errorString()));
    }
    return LogFileResult::Success();
}
