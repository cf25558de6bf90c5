/*
 * Writes one CSV line per record of each analysed run in the report, through a QSaveFile opened by
 * OpenForSafeWrite. Each line is formatted straight into buffer space taken from
 * CChunkWriter::Room and handed back with Commit. Writing stops once the writer reports a failure,
 * and Finish gives the result for the path.
 */
#include "analysis/AccuracyCsv.h"

#include "analysis/RecordTime.h"
#include "common/SafeFileWrite.h"
#include "log/LogFileOutput.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Data is passed to the file in pieces of 1 MiB.
constexpr size_t kWriteChunk = 1 << 20;
constexpr size_t kMaxLineBytes = 512; // a line of finite values needs some 100 bytes

// "%.3f" of a finite value, nothing for NaN.
char* PutNumber(char* p, double v) {
    // snprintf writes at most kRoom - 1 characters, and the pointer advances by no more than that.
    constexpr int kRoom = 64;
    if (std::isfinite(v)) {
        const int n = std::snprintf(p, kRoom, "%.3f", v);
        p += n < 0 ? 0 : std::min(n, kRoom - 1); // a value too long to make sense is cut, never overrun
    }
    return p;
}

} // namespace

LogFileResult WriteAccuracyCsv(const QString& path, const AccuracyReport& report) {
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return LogFileResult::Failure(CannotCreateText(path, file.errorString()));
    }
    CChunkWriter out(file, kWriteChunk, kMaxLineBytes);
    static const char kHeader[] =
        "Run,Date/Time,Passed charge[mAh],Reference[%],RSOC[%],Error[points],ITE[%],ITE error[points]\r\n";
    out.Append(kHeader, sizeof kHeader - 1);
    // The run number is the index in report.runs plus 1, so skipped, unanalysed runs leave gaps in
    // the numbering.
    for (size_t r = 0; r < report.runs.size() && out.Ok(); ++r) {
        const AccuracyRun& run = report.runs[r];
        if (!run.analysed) {
            continue;
        }
        const AccuracyCurves& c = run.curves;
        for (size_t i = 0; i < c.timeS.size() && out.Ok(); ++i) {
            char* p = out.Room();
            const QByteArray time = LogTimeText(c.timeS[i]).toLatin1();
            p += std::snprintf(p, 64, "%zu,%s,", r + 1, time.constData());
            p = PutNumber(p, c.passedMah[i]);
            *p++ = ',';
            p = PutNumber(p, c.referenceSoc[i]);
            *p++ = ',';
            if (std::isnan(c.rsoc[i])) {
                p += std::snprintf(p, 16, "Standby");
            } else {
                p += std::snprintf(p, 16, "%.0f", c.rsoc[i]);
            }
            *p++ = ',';
            p = PutNumber(p, c.rsocError[i]);
            *p++ = ',';
            p = PutNumber(p, c.ite[i]);
            *p++ = ',';
            p = PutNumber(p, c.iteError[i]);
            *p++ = '\r';
            *p++ = '\n';
            out.Commit(p);
        }
    }
    return out.Finish(path);
}
