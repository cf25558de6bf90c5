#include "analysis/AccuracyPlot.h"

#include "common/TextFormat.h"
#include "graph/ColumnEnvelope.h"
#include "graph/GraphNumeric.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Extended-mode graph items 0 and 2 show their names and units as set and their scale labels as whole
// numbers: the state of charge on the left, the error on the right.
constexpr int kSocItem = 0;
constexpr int kErrorItem = 2;

const QColor kRsocColor(0, 0, 255); // graph 1's colour
const QColor kIteColor(0, 170, 255);
const QColor kReferenceColor(0, 0, 0);
const QColor kRsocErrorColor(255, 0, 255); // graph 2's colour
const QColor kIteErrorColor(255, 140, 0);

} // namespace

void CAccuracyPlot::Build(const AccuracyRun& run, int32_t width, int32_t height, double dpi) {
    const AccuracyCurves& c = run.curves;
    m_errorScale = 5;
    for (const std::vector<double>* errors : {&c.rsocError, &c.iteError}) {
        for (const double e : *errors) {
            if (std::isfinite(e)) {
                m_errorScale = std::max(m_errorScale, std::ceil(std::abs(e) / 5) * 5);
            }
        }
    }
    m_errorScale = std::min(m_errorScale, 100.0);

    m_info.m_strName[kSocItem] = QStringLiteral("SOC");
    m_info.m_strUnit[kSocItem] = QStringLiteral("%");
    m_info.m_strName[kErrorItem] = QStringLiteral("Error");
    m_info.m_strUnit[kErrorItem] = QStringLiteral("points");
    m_nav.m_nGraphItem = {kSocItem, kErrorItem};
    m_nav.m_graphRange = {GraphRange{0, 100}, GraphRange{-m_errorScale, m_errorScale}};
    m_layout = LayoutGraph(width, height, dpi, dpi, 2, m_nav.m_graphRange);

    const GraphRect& plot = m_layout.m_rcPlot;
    const double base = plot.bottom - 15 * m_layout.m_dDpiY;
    const double q = run.chargeMah > 0 ? run.chargeMah : 1;
    const double xScale = (plot.right - plot.left) / q;
    auto curve = [&](const std::vector<double>& values, int scale, QColor color, Qt::PenStyle style,
                     const char* name) {
        GraphExtraCurve out{{}, color, style, QString::fromUtf8(name)};
        if (values.size() != c.passedMah.size()) {
            return out; // not computed for this run
        }
        const double pixPerUnit = m_layout.m_dPixPerUnit[scale];
        const double low = m_nav.m_graphRange[scale].dMin;
        out.points.reserve(std::min<size_t>(values.size(), 2 * static_cast<size_t>(plot.Width() + 2)));
        CColumnEnvelope envelope(out.points);
        for (size_t i = 0; i < values.size(); ++i) {
            if (!std::isfinite(values[i])) {
                continue; // a Standby record: the line goes on from the records around it
            }
            envelope.Add(TruncToPixel(plot.left + c.passedMah[i] * xScale),
                         TruncToPixel(base - (values[i] - low) * pixPerUnit), i);
        }
        envelope.Flush();
        if (out.points.empty()) {
            out.name.clear(); // nothing drawn, nothing in the legend
        }
        return out;
    };
    // ITE over RSOC: its finer steps show through the whole-percent staircase of RSOC.
    m_curves = {
        curve(c.referenceSoc, 0, kReferenceColor, Qt::DashLine, "reference"),
        curve(c.rsoc, 0, kRsocColor, Qt::SolidLine, "RSOC"),
        curve(c.ite, 0, kIteColor, Qt::SolidLine, "ITE"),
        curve(c.rsocError, 1, kRsocErrorColor, Qt::SolidLine, "RSOC error"),
        curve(c.iteError, 1, kIteErrorColor, Qt::SolidLine, "ITE error"),
    };
    m_axisTexts = {QStringLiteral("0 mAh"), QStringLiteral("passed charge"),
                   QFormat("%.0f mAh", run.chargeMah)};
}

void CAccuracyPlot::Paint(QPainter& p) const {
    const GraphScene scene{m_info,       true,       m_layout, m_noPoints, m_nav,
                           std::nullopt, &m_noLines, {},       &m_curves,  m_axisTexts};
    PaintGraph(p, MakeGraphFont(m_layout.m_dDpiY), scene);
}
