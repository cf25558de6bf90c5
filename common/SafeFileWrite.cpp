/*
 * Implements the guarded write: WriteWholeFile opens through OpenForSafeWrite, writes, then
 * commits, stopping at the first failure.
 */
#include "common/SafeFileWrite.h"

bool OpenForSafeWrite(QSaveFile& file) {
    file.setDirectWriteFallback(true);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // commit() is reached only after every byte was written.
    if (!OpenForSafeWrite(file) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
