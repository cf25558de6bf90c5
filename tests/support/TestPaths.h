#pragma once
// Paths for tests: the source tree's fixtures and a fresh temporary folder per test.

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
