/*
 * Resolves fixture paths under the source tree's tests folder, names files inside a per-object
 * temporary folder, and reads or writes whole files as bytes.
 */
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

QString TestDataPath(const QString& relative) {
    return QDir(QStringLiteral(VOLTARIS_SOURCE_DIR "/tests")).filePath(relative);
}

CTestDir::CTestDir() : m_dir(std::make_unique<QTemporaryDir>()) {}

QString CTestDir::File(const QString& name) const {
    return QDir(m_dir->path()).filePath(name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_* returns only from this function, so the test is marked failed but the caller keeps
    // running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
