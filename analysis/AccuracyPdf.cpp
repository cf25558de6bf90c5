/*
 * Draws the report as an A4 PDF into a memory buffer, then writes it through a QSaveFile that
 * replaces the target only on commit. CReportPages keeps a vertical cursor in 96-dpi pixels from
 * the top of the area inside the margins. Heading, Lines and Plot each draw at the cursor and move
 * it down, and Room starts a new page when a block will not fit. PaintReport draws the header
 * lines, a reason when no run was analysed, and then a title, figures and plot for each run.
 */
#include "analysis/AccuracyPdf.h"

#include "analysis/AccuracyPlot.h"
#include "analysis/AccuracyReportText.h"
#include "common/SafeFileWrite.h"
#include "common/VersionInfo.h"
#include "log/LogFileOutput.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// The page is laid out in units of 1/96 inch, the graph's own pixels.
constexpr int kResolution = 96;
constexpr int kPlotHeight = 300;

// The style hint lets Qt fall back to a sans-serif font when the named family is missing.
QFont TextFont(int pixels, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

class CReportPages {
public:
    CReportPages(QPdfWriter& pdf, QPainter& p) : m_pdf(pdf), m_p(p) {
        m_area = m_pdf.pageLayout().paintRectPixels(kResolution);
        m_y = 0;
    }
    int Width() const { return m_area.width(); }

    // Starts a new page when `height` more does not fit on this one (a page holds at least one block).
    bool Room(int height) {
        // m_y > 0 places a block taller than a page on a fresh page once, instead of opening empty
        // pages over and over.
        if (m_y > 0 && m_y + height > m_area.height()) {
            if (!m_pdf.newPage()) {
                return false;
            }
            m_y = 0;
        }
        return true;
    }
    void Heading(const QString& text, int pixels) {
        m_p.setFont(TextFont(pixels, true));
        const int h = QFontMetrics(m_p.font()).height();
        m_p.drawText(QRect(0, m_y, Width(), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // The gap below is half the pixel size: 10 px after a 20 px heading.
        m_y += h + pixels / 2;
    }
    // The label column is the widest label plus 12 px, and the text wraps in the remaining width.
    // Each line moves the cursor by its wrapped height, at least one line, plus 2, and the block
    // ends with 8 more.
    void Lines(const std::vector<AccuracyLine>& lines) {
        m_p.setFont(TextFont(11, false));
        const QFontMetrics metrics(m_p.font());
        int labelWidth = 0;
        for (const AccuracyLine& l : lines) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(l.label));
        }
        labelWidth += 12;
        for (const AccuracyLine& l : lines) {
            // The height of 1000 only bounds the wrapping measurement.
            const QRect textRect(labelWidth, m_y, Width() - labelWidth, 1000);
            const QRect used = metrics.boundingRect(textRect, Qt::TextWordWrap, l.text);
            m_p.drawText(QRect(0, m_y, labelWidth, metrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                         l.label);
            m_p.drawText(textRect, Qt::AlignLeft | Qt::TextWordWrap, l.text);
            m_y += std::max(metrics.height(), used.height()) + 2;
        }
        m_y += 8;
    }
    void Plot(const AccuracyRun& run) {
        CAccuracyPlot plot;
        plot.Build(run, Width(), kPlotHeight);
        m_p.save();
        // Moves the origin to the cursor so the plot paints from 0, 0; restore undoes this for
        // later drawing.
        m_p.translate(0, m_y);
        plot.Paint(m_p);
        m_p.restore();
        m_y += kPlotHeight + 16;
    }
    // An estimate for the page-break check only: 17 px per line plus the 8 px end gap. Wrapped
    // lines can take more.
    static int LinesHeight(size_t count) { return static_cast<int>(count) * 17 + 8; }

private:
    QPdfWriter& m_pdf;
    QPainter& m_p;
    QRect m_area;
    int m_y = 0;
};

bool PaintReport(QPdfWriter& pdf, const AccuracyReport& report, const AccuracyOptions& options,
                 const AccuracyDocumentInfo& info) {
    QPainter p;
    if (!p.begin(&pdf)) {
        return false;
    }
    CReportPages pages(pdf, p);
    pages.Heading(QStringLiteral("Gauge accuracy report"), 20);
    std::vector<AccuracyLine> head = {
        {QStringLiteral("Log"), info.logName},
        {QStringLiteral("IC model"), info.modelName.isEmpty() ? QStringLiteral("-") : info.modelName},
        {QStringLiteral("Period of measure"), info.period.isEmpty() ? QStringLiteral("-") : info.period},
    };
    for (const AccuracyLine& l : AccuracySettingLines(report, options)) {
        head.push_back(l);
    }
    const QString created = info.created.isEmpty()
                                ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                : info.created;
    head.push_back({QStringLiteral("Made"),
                    created + QStringLiteral(", ") + GetVersionText(kVersionProductName) + GetVersionText(kVersionText)});
    pages.Lines(head);
    if (report.AnalysedRuns() == 0) {
        pages.Lines({{QStringLiteral("No run analysed"), NoAnalysedRunText(report, options)}});
    }
    bool ok = true;
    for (size_t i = 0; i < report.runs.size() && ok; ++i) {
        const AccuracyRun& run = report.runs[i];
        const std::vector<AccuracyLine> lines = AccuracyRunLines(run, options);
        // 40 px covers the run's heading. When a new page cannot be started, the loop stops and
        // the report fails.
        ok = pages.Room(40 + CReportPages::LinesHeight(lines.size()) + kPlotHeight);
        if (ok) {
            pages.Heading(AccuracyRunTitle(run, i), 14);
            pages.Lines(lines);
            pages.Plot(run);
        }
    }
    // The painter is ended even after a failure, so the writer finishes.
    return p.end() && ok;
}

} // namespace

LogFileResult WriteAccuracyPdf(const QString& path, const AccuracyReport& report,
                               const AccuracyOptions& options, const AccuracyDocumentInfo& info) {
    // Made in memory first and written in one piece: the PDF writer does not pass on a failed write,
    // which would let a cut file replace the target.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The scope destroys the writer before the buffer is read.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        pdf.setTitle(QStringLiteral("Gauge accuracy report: %1").arg(info.logName));
        pdf.setCreator(QStringLiteral("Voltaris ") + GetVersionText(kVersionText));
        if (!PaintReport(pdf, report, options, info)) {
            return LogFileResult::Failure(
                CannotWriteText(path, QStringLiteral("the report could not be drawn")));
        }
    }
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return LogFileResult::Failure(CannotCreateText(path, file.errorString()));
    }
    // A short write cancels the save, so the target is left as it was.
    if (file.write(buffer.data()) != buffer.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return LogFileResult::Failure(CannotWriteText(path, reason));
    }
    // Commit replaces the target with the complete file.
    if (!file.commit()) {
        return LogFileResult::Failure(CannotWriteText(path, file.errorString()));
    }
    return LogFileResult::Success();
}
