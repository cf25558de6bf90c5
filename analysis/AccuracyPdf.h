#pragma once
// The accuracy report as a PDF to attach to a test record: which log (file name, IC model, period),
// the settings the analysis used, and for each run its figures and its plot (analysis/AccuracyPlot.h,
// drawn as vectors). A4, one run per page after the first. Written through a temporary file renamed
// over the target only when complete.

#include "analysis/Accuracy.h"
#include "log/LogFileResult.h"

#include <QString>

struct AccuracyDocumentInfo {
    QString logName;   // the log's file name, or a description of an unsaved log
    QString modelName; // IC model; empty when not known
    QString period;    // measurement period of the log's header ("10 s"); empty when not known
    QString created;   // when the report was made, as the log writes times; empty: now
};

LogFileResult WriteAccuracyPdf(const QString& path, const AccuracyReport& report,
                               const AccuracyOptions& options, const AccuracyDocumentInfo& info);
