#pragma once
// Pictures compared pixel for pixel with reference images kept in the source tree.
//
// The references are made on purpose, never by a failing run: after a deliberate change of the
// drawing, run the test with VOLTARIS_UPDATE_REFERENCE_IMAGES=1, look at the new PNGs, and commit
// them. A mismatch writes the picture drawn to the test's working folder as <name>.actual.png.

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline bool UpdatingReferenceImages() {
    const char* v = std::getenv("VOLTARIS_UPDATE_REFERENCE_IMAGES");
    return v != nullptr && *v != '\0' && *v != '0';
}

// `folder` under tests/ (e.g. "graph/reference"), `name` without ".png".
inline void ExpectMatchesReferenceImage(const QImage& actual, const QString& folder, const QString& name) {
    const QString path = TestDataPath(QStringLiteral("%1/%2.png").arg(folder, name));
    if (UpdatingReferenceImages()) {
        ASSERT_TRUE(actual.save(path)) << path.toStdString();
        std::printf("wrote reference %s\n", qPrintable(path));
        return;
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "missing reference " << path.toStdString();
    const QImage drawn = actual.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), expected.size()) << name.toStdString();
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (a[x] != e[x]) {
                if (differing++ == 0) {
                    first = QPoint(x, y);
                }
            }
        }
    }
    if (differing > 0) {
        const QString out = QDir::current().filePath(name + QStringLiteral(".actual.png"));
        drawn.save(out);
        ADD_FAILURE() << name.toStdString() << ": " << differing << " pixels differ, first at (" << first.x()
                      << ", " << first.y() << "); drawn picture saved as " << out.toStdString();
    }
}
