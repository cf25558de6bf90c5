#pragma once
// The accuracy report's per-record data as CSV, one line per record of every analysed run:
//     Run,Date/Time,Passed charge[mAh],Reference[%],RSOC[%],Error[points],ITE[%],ITE error[points]
// A Standby record has "Standby" for RSOC and no error; a run without ITE leaves its two columns
// empty. "." is the decimal separator, lines end in CR LF, as in the log's own CSV export. Written
// through a temporary file renamed over the target only when complete.

#include "analysis/Accuracy.h"
#include "log/LogFileResult.h"

#include <QString>

LogFileResult WriteAccuracyCsv(const QString& path, const AccuracyReport& report);
