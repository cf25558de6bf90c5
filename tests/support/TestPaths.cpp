#include "tests/support/TestPaths.h"

#include <QDir>

QString TestDataPath(const QString& relative) {
    return QDir(QStringLiteral(VOLTARIS_SOURCE_DIR "/tests")).filePath(relative);
}

CTestDir::CTestDir() : m_dir(std::make_unique<QTemporaryDir>()) {}

QString CTestDir::File(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
