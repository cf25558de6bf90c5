#pragma once
// Opening a file the user asked for, for writing, the one way every writer does it.

#include <QSaveFile>

// Opens `file` (a QSaveFile named with the target path) for writing. The bytes go into a temporary
// file beside the target, renamed over it by commit() only when everything was written, so a failed
// write never destroys an older good file. Where no new file can be created in the target's folder
// (a folder the user may not write, holding a file the user may), the existing file is written in
// place instead: the only way such a file can be saved at all.
//
// Unbuffered: each write reaches the file at once and reports a short write. A write left in a buffer
// would fail only at commit(), which then still renames the cut file over the target.
bool OpenForSafeWrite(QSaveFile& file);

// Writes all of `bytes` to `path` through OpenForSafeWrite: true when every byte reached the file;
// otherwise false with the reason in *error (when given), and an older file left whole.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error);
