// Renders the program icon into PNG files for the desktop's icon theme, at build time and without a
// display: voltaris-render-icons <folder> <size>... writes <folder>/<size>.png for every size.

#include "app/BatteryPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: voltaris-render-icons <folder> <size>...\n", stderr);
        return 2;
    }
    // Drawing text needs a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "voltaris-render-icons: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "voltaris-render-icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(size));
        if (!MakeAppIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "voltaris-render-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
