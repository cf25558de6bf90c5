// What eight stored logs of 1,000,000 records each laid over the graph cost a redraw, against the same
// graph without them. The log holds 1,000,000 records too; the control has its start size.
//
// - By elapsed time (the window's own axis): a step of the scroll bar, the points rebuilt (the stored
//   logs are laid over the visible samples again) and the picture drawn, at zoom 0 and at the widest
//   zoom.
// - By passed charge (the layer's fitted axis, every run whole): the cursor moved and the picture drawn;
//   the curves stand until the plot, the items or the runs change. Building them all anew (a resize)
//   is printed too, for information.
//
//   cmake --preset release && cmake --build --preset release --target bench_overlay
//   build/release/bench/bench_overlay

#include "bench/CpuTimeReporter.h"
#include "graph/GraphController.h"
#include "overlay/OverlayGraph.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int64_t kRecords = 1000000;
constexpr size_t kOverlays = 8;

// Record i of a run stamped every `periodS` seconds; `shift` makes each run's values its own.
LOGDATA SampleRecord(int64_t i, int64_t periodS, int shift) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    r.ListRow = static_cast<int32_t>(i);
    const int64_t s = i * periodS;
    r.Year = 2024;
    r.Month = 1;
    r.Day = static_cast<uint16_t>(1 + s / 86400);
    r.Hour = static_cast<uint16_t>(s / 3600 % 24);
    r.Minute = static_cast<uint16_t>(s / 60 % 60);
    r.Second = static_cast<uint16_t>(s % 60);
    r.Rsoc = static_cast<uint32_t>(100 - (i + shift * 7) % 101);
    r.Temp = 25.0 + static_cast<double>((i + shift * 13) % 200) * 0.05;
    r.Volt = static_cast<uint16_t>(3000 + (i + shift * 50) % 1200);
    return r;
}

CLogRecords MakeRun(int64_t periodS, int shift) {
    CLogRecords log;
    for (int64_t i = 0; i < kRecords; ++i) {
        log.push_back(SampleRecord(i, periodS, shift));
    }
    return log;
}

// Charge positions of a run without its analysis: a steady discharge from its first record.
RunAnalysis SteadyDischarge(size_t records, double mahPerRecord) {
    RunAnalysis a;
    a.records = records;
    a.charge.positions.resize(records);
    for (size_t i = 0; i < records; ++i) {
        a.charge.positions[i] = static_cast<double>(i) * mahPerRecord;
    }
    return a;
}

// The eight stored logs, made once and shared by every case (the layer keeps its own copy of the
// array, which shares the records' memory).
const std::vector<CLogRecords>& StoredRuns() {
    static const std::vector<CLogRecords> runs = [] {
        std::vector<CLogRecords> r;
        for (size_t k = 0; k < kOverlays; ++k) {
            r.push_back(MakeRun(k % 2 == 0 ? 1 : 2, static_cast<int>(k + 1))); // periods of 1 s and 2 s
        }
        return r;
    }();
    return runs;
}

struct Window {
    CGraphInfo info;
    CLogRecords log = MakeRun(1, 0);
    CGraphController graph{info, log, false};
    COverlayGraph layer{info, log, false};

    Window(int overlays, RunAlignment alignment, int zoom) {
        graph.SetControlSize(548, 222);
        graph.OnLogLoaded(kRecords);
        graph.OnZoom(zoom);
        graph.UpdateCursorReadout(30);
        if (overlays > 0) {
            for (size_t k = 0; k < static_cast<size_t>(overlays); ++k) {
                layer.AddOverlay(OverlayLog{QStringLiteral("/runs/run%1.txt").arg(k), QString(), StoredRuns()[k]});
            }
            layer.SetAlignment(alignment);
            if (alignment == RunAlignment::PassedCharge) {
                layer.SetAnalysis(0, SteadyDischarge(log.size(), 0.0020));
                for (size_t k = 1; k <= static_cast<size_t>(overlays); ++k) {
                    layer.SetAnalysis(k, SteadyDischarge(StoredRuns()[k - 1].size(), 0.0018 + 0.0001 * k));
                }
            }
            graph.SetLayer(&layer);
        }
        graph.BuildGraphPoints();
        graph.DrawGraph();
    }
};

// By elapsed time: a scroll step back and forth, rebuild, draw.
void BM_ScrollRedrawByTime(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)), RunAlignment::ElapsedTime, static_cast<int>(state.range(1)));
    bool back = true;
    for (auto _ : state) {
        w.graph.OnScroll(back ? ScrollEvent::LineLeft : ScrollEvent::LineRight, 0);
        back = !back; // the scroll rebuilds the points
        const QImage& picture = w.graph.DrawGraph();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ScrollRedrawByTime)
    ->ArgNames({"overlays", "zoom"})
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({0, 10})
    ->Args({8, 10})
    ->Unit(benchmark::kMicrosecond);

// Without overlays there is no fitted axis: the same graph is drawn on the records' places, so the
// reference is the graph as the user had it before adding any.
void BM_CursorRedrawByCharge(benchmark::State& state) {
    const int overlays = static_cast<int>(state.range(0));
    Window w(overlays, RunAlignment::PassedCharge, 10);
    const GraphRect plot = w.graph.Layout().m_rcPlot;
    const int y = (plot.top + plot.bottom) / 2;
    int x = plot.left;
    for (auto _ : state) {
        x = x + 7 < plot.right ? x + 7 : plot.left;
        w.graph.MoveCursorTo(QPoint(x, y)); // as a drag of the cursor: no rebuild
        const QImage& picture = w.graph.DrawGraph();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_CursorRedrawByCharge)->ArgNames({"overlays"})->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// A resize by charge: every curve built anew from all 9,000,000 records.
void BM_ResizeByCharge(benchmark::State& state) {
    Window w(static_cast<int>(state.range(0)), RunAlignment::PassedCharge, 10);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        w.graph.SetControlSize(wide ? 560 : 548, 222);
        w.graph.LayoutGraph();
        w.graph.BuildGraphPoints();
        const QImage& picture = w.graph.DrawGraph();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ResizeByCharge)->ArgNames({"overlays"})->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CCpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRedraw with eight 1,000,000-record overlays against none (CPU time per redraw):\n");
    const struct {
        const char* label;
        const char* without;
        const char* with;
        const char* key;
        double target; // 0: for information
    } rows[] = {
        {"by time, scroll step, zoom 0", "BM_ScrollRedrawByTime/overlays:0/zoom:0", "BM_ScrollRedrawByTime/overlays:8/zoom:0",
         "overlay_time_zoom0", 3},
        {"by time, scroll step, zoom 10", "BM_ScrollRedrawByTime/overlays:0/zoom:10",
         "BM_ScrollRedrawByTime/overlays:8/zoom:10", "overlay_time_zoom10", 3},
        {"by charge, cursor move", "BM_CursorRedrawByCharge/overlays:0", "BM_CursorRedrawByCharge/overlays:8",
         "overlay_charge_cursor", 3},
        {"by charge, resize (curves rebuilt)", "BM_ResizeByCharge/overlays:0", "BM_ResizeByCharge/overlays:8",
         "overlay_charge_resize", 0},
    };
    for (const auto& row : rows) {
        const double without = reporter.Time(row.without).value_or(0);
        const double with = reporter.Time(row.with).value_or(0);
        if (without <= 0 || with <= 0) {
            continue;
        }
        const double ratio = with / without;
        std::printf("  %-36s %10.1f us without, %10.1f us with, ratio %5.2f%s\n", row.label, without, with, ratio,
                    row.target == 0 ? " (for information)" : ratio <= row.target ? " (within 3x)" : " (MORE than 3x)");
        std::printf("RESULT %s_without_us %.3f\nRESULT %s_with_us %.3f\n", row.key, without, row.key, with);
    }
    benchmark::Shutdown();
    return 0;
}
