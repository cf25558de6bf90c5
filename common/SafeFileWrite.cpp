#include "common/SafeFileWrite.h"

bool OpenForSafeWrite(QSaveFile& file) {
    file.setDirectWriteFallback(true);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}
