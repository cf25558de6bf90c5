#pragma once
// Paths and files for tests: the source tree's fixtures, a fresh temporary folder per test, and whole
// files read and written as bytes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A file under tests/ in the source tree, e.g. TestDataPath("log/fixtures/normal.txt").
QString TestDataPath(const QString& relative);

// A temporary folder removed at the end of the test.
class CTestDir {
public:
    CTestDir();
    QString Path() const { return m_dir->path(); }
    QString File(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Creates or replaces the file with `bytes`; failing to open or write it fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString& path);
