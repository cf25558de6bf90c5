/*
 * Turns an AccuracyReport into labelled lines, plain text and JSON. AccuracyText joins
 * AccuracySettingLines with each run's AccuracyRunTitle and AccuracyRunLines. AccuracyJson builds
 * the same report as one object, with RunJson for each run and an entry for each LogPhase.
 * AccuracyRun and LogPhase count records from 0, so every record number shown adds 1. A figure
 * that cannot be given reads "-" in the text and null in the JSON.
 */
#include "analysis/AccuracyReportText.h"

#include "analysis/AnalysisSetting.h"
#include "analysis/RecordTime.h"
#include "common/TextFormat.h"

#include <QJsonArray>

namespace {

// Signed points with their sign: "+4.52", "-0.30".
QString Points(double v) {
    // The sign is always written, so an error of 0 reads "+0.00".
    return QFormat("%+.2f", v);
}

// A missing error reads "-", like the other absent figures of the text.
QString PointsOr(const std::optional<double>& v) {
    return v ? Points(*v) : QStringLiteral("-");
}

// The magnitude comes first, then the signed error. An error of -4.5 at a reference of 30.3 reads
// "4.50 points (-4.50) at <time>, reference 30.3 %".
QString PeakText(const ErrorPeak& p) {
    return QStringLiteral("%1 points (%2) at %3, reference %4 %")
        .arg(QFormat("%.2f", std::abs(p.error)), Points(p.error), LogTimeText(p.timeS),
             QFormat("%.1f", p.referenceSoc));
}

// Writes one entry per reference level, with three spaces after each, and trimmed drops the spaces
// after the last. With levels 50 and 5 and no error at 5 this reads "50 % +1.20   5 % -".
QString ErrorAtText(const AccuracyRun& run, bool ite) {
    QString text;
    for (const ErrorAtSoc& at : run.errorAt) {
        text += QStringLiteral("%1 % %2   ")
                    .arg(QFormat("%g", at.soc), PointsOr(ite ? at.iteError : at.rsocError));
    }
    return text.trimmed();
}

QString EmptyText(const AccuracyRun& run) {
    if (!run.emptyEarlyMin) {
        return QStringLiteral("RSOC did not read 0 in this discharge");
    }
    const double m = *run.emptyEarlyMin;
    if (m == 0) {
        return QStringLiteral("at the terminate voltage");
    }
    return QStringLiteral("%1 min %2 (%3)")
        .arg(QFormat("%.1f", std::abs(m)), m > 0 ? QStringLiteral("early") : QStringLiteral("late"),
             LogTimeText(run.rsocEmptyTimeS.value_or(run.endS)));
}

QJsonValue Num(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

// The keys are the reference levels formatted with %g, so 50.0 becomes "50" and 2.5 stays "2.5". A
// missing error is null.
QJsonObject ErrorAtJson(const AccuracyRun& run, bool ite) {
    QJsonObject o;
    for (const ErrorAtSoc& at : run.errorAt) {
        o[QFormat("%g", at.soc)] = Num(ite ? at.iteError : at.rsocError);
    }
    return o;
}

// Fields that only an analysed run has are null for the other runs, so every run object has the
// same keys. The reason is null exactly when the run was analysed.
QJsonObject RunJson(const AccuracyRun& r) {
    const bool a = r.analysed;
    QJsonObject j;
    j[QStringLiteral("start")] = LogTimeText(r.startS);
    j[QStringLiteral("end")] = LogTimeText(r.endS);
    j[QStringLiteral("duration_s")] = static_cast<qint64>(r.DurationS());
    // Both ends count: first 10 and last 19 give 10 records.
    j[QStringLiteral("records")] = static_cast<qint64>(r.last - r.first + 1);
    j[QStringLiteral("first_record")] = static_cast<qint64>(r.first + 1);
    j[QStringLiteral("last_record")] = static_cast<qint64>(r.last + 1);
    j[QStringLiteral("standby_records")] = static_cast<qint64>(r.standbyRecords);
    j[QStringLiteral("complete")] = r.complete;
    j[QStringLiteral("analysed")] = a;
    j[QStringLiteral("reason")] = a ? QJsonValue() : QJsonValue(r.reason);
    j[QStringLiteral("end_mV")] = r.endMv;
    j[QStringLiteral("charge_mAh")] = r.chargeMah;
    j[QStringLiteral("mean_current_mA")] = Num(r.meanCurrentMa);
    // The four peak fields come from the RSOC maximum and are null together when there is none.
    const bool peak = a && r.maxError;
    j[QStringLiteral("max_abs_error")] = peak ? QJsonValue(std::abs(r.maxError->error)) : QJsonValue();
    j[QStringLiteral("max_error")] = peak ? QJsonValue(r.maxError->error) : QJsonValue();
    j[QStringLiteral("max_error_time")] = peak ? QJsonValue(LogTimeText(r.maxError->timeS)) : QJsonValue();
    j[QStringLiteral("max_error_at_soc")] = peak ? QJsonValue(r.maxError->referenceSoc) : QJsonValue();
    j[QStringLiteral("rms_error")] = a ? Num(r.rmsError) : QJsonValue();
    j[QStringLiteral("error_at")] = a ? QJsonValue(ErrorAtJson(r, false)) : QJsonValue();
    // The ite object exists only when the analysed run has ITE and an ITE peak. Otherwise the key
    // is still present, as null.
    if (a && r.hasIte && r.iteMaxError) {
        QJsonObject ite;
        ite[QStringLiteral("max_abs_error")] = std::abs(r.iteMaxError->error);
        ite[QStringLiteral("max_error")] = r.iteMaxError->error;
        ite[QStringLiteral("max_error_time")] = LogTimeText(r.iteMaxError->timeS);
        ite[QStringLiteral("max_error_at_soc")] = r.iteMaxError->referenceSoc;
        ite[QStringLiteral("rms_error")] = Num(r.iteRmsError);
        ite[QStringLiteral("error_at")] = ErrorAtJson(r, true);
        j[QStringLiteral("ite")] = ite;
    } else {
        j[QStringLiteral("ite")] = QJsonValue();
    }
    j[QStringLiteral("empty_early_min")] = a ? Num(r.emptyEarlyMin) : QJsonValue();
    j[QStringLiteral("jump_count")] = a ? QJsonValue(static_cast<qint64>(r.jumpCount)) : QJsonValue();
    if (a) {
        QJsonArray jumps;
        for (const RsocJump& jump : r.jumps) {
            QJsonObject o;
            o[QStringLiteral("time")] = LogTimeText(jump.timeS);
            o[QStringLiteral("record")] = static_cast<qint64>(jump.record + 1);
            o[QStringLiteral("from")] = jump.from;
            o[QStringLiteral("to")] = jump.to;
            o[QStringLiteral("error_step")] = jump.errorStep;
            o[QStringLiteral("soc")] = jump.referenceSoc;
            jumps.append(o);
        }
        j[QStringLiteral("jumps")] = jumps;
    } else {
        j[QStringLiteral("jumps")] = QJsonValue();
    }
    return j;
}

// Absolute microvolt-seconds divided by milliohms give milliamp-seconds, and dividing by the
// integrated seconds gives the mean current: 100000 uV·s over 10 s at 10 mOhm is 1000 mA. A phase
// with no integrated time has no mean.
std::optional<double> PhaseMeanCurrentMa(const LogPhase& p, double senseResistorMohm) {
    if (p.integratedS <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(p.absChargeUvS) / senseResistorMohm / static_cast<double>(p.integratedS);
}

// Milliamp-seconds divided by 3600 are milliamp-hours: 36000000 uV·s at 10 mOhm is 1000 mAh.
double PhaseChargeMah(const LogPhase& p, double senseResistorMohm) {
    return static_cast<double>(p.absChargeUvS) / senseResistorMohm / 3600.0;
}

} // namespace

// The title counts runs from 1. A run can be complete yet not analysed, and each state except
// "complete" carries the run's reason.
QString AccuracyRunTitle(const AccuracyRun& run, size_t index) {
    QString state;
    if (run.analysed) {
        state = QStringLiteral("complete");
    } else if (run.complete) {
        state = QStringLiteral("not analysed: ") + run.reason;
    } else {
        state = QStringLiteral("incomplete: ") + run.reason;
    }
    return QStringLiteral("Run %1, %2: %3").arg(index + 1).arg(LogTimeText(run.startS), state);
}

// Every run gets its times, charge and mean current. An unanalysed run then ends with one line
// giving its reason. Only an analysed run goes on to the error figures, the RSOC empty time and
// the jumps.
std::vector<AccuracyLine> AccuracyRunLines(const AccuracyRun& r, const AccuracyOptions& o) {
    std::vector<AccuracyLine> lines;
    auto add = [&lines](const char* label, const QString& text) {
        lines.push_back({QString::fromUtf8(label), text});
    };
    add("Start", QStringLiteral("%1 (record %2), RSOC %3 %")
                     .arg(LogTimeText(r.startS))
                     .arg(r.first + 1)
                     .arg(r.startRsoc));
    // Whether the run reached the terminate voltage is taken from the complete flag, not from
    // comparing endMv with it.
    add("End",
        QStringLiteral("%1 (record %2), %3 mV%4")
            .arg(LogTimeText(r.endS))
            .arg(r.last + 1)
            .arg(r.endMv)
            .arg(r.complete ? QStringLiteral(", the terminate voltage (%1 mV)").arg(o.terminateMv)
                            : QStringLiteral(", above the terminate voltage (%1 mV)").arg(o.terminateMv)));
    add("Duration", DurationText(r.DurationS()));
    add("Charge delivered", QFormat("%.2f mAh", r.chargeMah));
    add("Mean current", r.meanCurrentMa ? QFormat("%.2f mA", *r.meanCurrentMa) : QStringLiteral("-"));
    if (r.standbyRecords > 0) {
        add("Standby records", QStringLiteral("%1, left out of the RSOC errors").arg(r.standbyRecords));
    }
    if (!r.analysed) {
        add(r.complete ? "Not analysed" : "Incomplete", r.reason);
        return lines;
    }
    add("Max |error| RSOC", r.maxError ? PeakText(*r.maxError) : QStringLiteral("-"));
    add("RMS error RSOC", r.rmsError ? QFormat("%.2f points", *r.rmsError) : QStringLiteral("-"));
    add("Error RSOC at reference", ErrorAtText(r, false));
    // The ITE lines need both the ITE flag and an ITE peak. Without either, a single line says the
    // log has no ITE.
    if (r.hasIte && r.iteMaxError) {
        add("Max |error| ITE", PeakText(*r.iteMaxError));
        add("RMS error ITE", QFormat("%.2f points", r.iteRmsError.value_or(0)));
        add("Error ITE at reference", ErrorAtText(r, true));
    } else {
        add("ITE", QStringLiteral("not in this log"));
    }
    add("RSOC read 0", EmptyText(r));
    // Gives the jump count, then at most the first three jumps, with ", ..." when jumpCount is
    // above 3. Five jumps read "5: 80 to 75 at <time>, 60 to 57 at <time>, 40 to 36 at <time>,
    // ...".
    QString jumps = QString::number(r.jumpCount);
    for (size_t i = 0; i < r.jumps.size() && i < 3; ++i) {
        jumps +=
            (i == 0 ? QStringLiteral(": ") : QStringLiteral(", ")) + QStringLiteral("%1 to %2 at %3")
                                                                         .arg(r.jumps[i].from)
                                                                         .arg(r.jumps[i].to)
                                                                         .arg(LogTimeText(r.jumps[i].timeS));
    }
    if (r.jumpCount > 3) {
        jumps += QStringLiteral(", ...");
    }
    add("RSOC jumps", jumps);
    return lines;
}

// The options come first, then what the report found in the log. The record count shows its
// Standby records in brackets when there are any, and the period reads "-" when it is not above 0.
std::vector<AccuracyLine> AccuracySettingLines(const AccuracyReport& rep, const AccuracyOptions& o) {
    std::vector<AccuracyLine> lines;
    auto add = [&lines](const char* label, const QString& text) {
        lines.push_back({QString::fromUtf8(label), text});
    };
    add("Sense resistor",
        QStringLiteral("%1 m\u03A9, discharge is %2")
            .arg(SenseResistorText(o.senseResistorMohm),
                 o.dischargeNegative ? QStringLiteral("negative") : QStringLiteral("positive")));
    add("Terminate voltage", QStringLiteral("%1 mV").arg(o.terminateMv));
    add("Records", rep.standbyRecords > 0
                       ? QStringLiteral("%1 (%2 Standby)").arg(rep.records).arg(rep.standbyRecords)
                       : QString::number(rep.records));
    add("Period", rep.periodS > 0 ? QFormat("%g s", rep.periodS) : QStringLiteral("-"));
    add("Gaps", QString::number(rep.gapCount));
    // With a capacity known, the threshold is labelled as C/50 of it, as in "4.0 mA (C/50 of 200
    // mAh)". The figure itself is the report's own.
    add("Rest below", rep.capacityMah
                          ? QFormat("%.1f mA (C/50 of %.0f mAh)", rep.restThresholdMa, *rep.capacityMah)
                          : QFormat("%.1f mA", rep.restThresholdMa));
    add("Discharge runs",
        QStringLiteral("%1 from full, %2 analysed").arg(rep.runs.size()).arg(rep.AnalysedRuns()));
    return lines;
}

// A newline before and after each run's title sets the run's block apart from the lines above it.
QString AccuracyText(const AccuracyReport& rep, const AccuracyOptions& o) {
    QString text = SummaryLinesText(AccuracySettingLines(rep, o));
    for (size_t i = 0; i < rep.runs.size(); ++i) {
        text += QLatin1Char('\n') + AccuracyRunTitle(rep.runs[i], i) + QLatin1Char('\n');
        text += SummaryLinesText(AccuracyRunLines(rep.runs[i], o));
    }
    return text;
}

// The period is null when it is not above 0. The rest threshold is null when the report has no
// valid current, though the text lines still show it.
QJsonObject AccuracyJson(const AccuracyReport& rep, const AccuracyOptions& o) {
    QJsonObject j;
    j[QStringLiteral("records")] = static_cast<qint64>(rep.records);
    j[QStringLiteral("period_s")] = rep.periodS > 0 ? QJsonValue(rep.periodS) : QJsonValue();
    j[QStringLiteral("sense_resistor_mOhm")] = o.senseResistorMohm;
    j[QStringLiteral("discharge_negative")] = o.dischargeNegative;
    j[QStringLiteral("terminate_mV")] = o.terminateMv;
    j[QStringLiteral("rest_threshold_mA")] =
        rep.currentValid ? QJsonValue(rep.restThresholdMa) : QJsonValue();
    j[QStringLiteral("capacity_mAh")] = Num(rep.capacityMah);
    j[QStringLiteral("standby_records")] = static_cast<qint64>(rep.standbyRecords);
    j[QStringLiteral("gaps")] = static_cast<qint64>(rep.gapCount);
    QJsonArray runs;
    for (const AccuracyRun& r : rep.runs) {
        runs.append(RunJson(r));
    }
    j[QStringLiteral("runs")] = runs;
    QJsonArray phases;
    for (const LogPhase& p : rep.phases) {
        QJsonObject ph;
        ph[QStringLiteral("kind")] = QString::fromLatin1(PhaseKindName(p.kind));
        ph[QStringLiteral("start")] = LogTimeText(p.startS);
        ph[QStringLiteral("end")] = LogTimeText(p.endS);
        ph[QStringLiteral("duration_s")] = static_cast<qint64>(p.DurationS());
        ph[QStringLiteral("records")] = static_cast<qint64>(p.Records());
        ph[QStringLiteral("first_record")] = static_cast<qint64>(p.first + 1);
        ph[QStringLiteral("last_record")] = static_cast<qint64>(p.last + 1);
        // Gap phases have no integrated current, so their charge and mean current are null. Other
        // phases convert their absolute charge with the sense resistor.
        const bool gap = p.kind == PhaseKind::Gap;
        ph[QStringLiteral("charge_mAh")] =
            gap ? QJsonValue() : QJsonValue(PhaseChargeMah(p, o.senseResistorMohm));
        ph[QStringLiteral("mean_current_mA")] =
            gap ? QJsonValue() : Num(PhaseMeanCurrentMa(p, o.senseResistorMohm));
        phases.append(ph);
    }
    j[QStringLiteral("phases")] = phases;
    return j;
}
