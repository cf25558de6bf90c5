// What one measured sample costs the graph: append the record, move the scroll range and cursor,
// rebuild the visible points and redraw the picture. The cost must not grow with the log: the
// figures for 1,000 and for 1,000,000 records are printed side by side with their ratio.
//
//   cmake --preset release && cmake --build --preset release --target bench_graph
//   build/release/bench/bench_graph

#include "bench/CpuTimeReporter.h"
#include "graph/GraphController.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <memory>
#include <string>

namespace {

LOGDATA SampleRecord(int64_t i) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    r.ListRow = static_cast<int32_t>(i);
    r.Year = 2024;
    r.Month = 1;
    r.Day = 1;
    r.Hour = static_cast<uint16_t>(i / 3600 % 24);
    r.Minute = static_cast<uint16_t>(i / 60 % 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(100 - i % 101);
    r.Temp = 25.0 + static_cast<double>(i % 200) * 0.05;
    r.Volt = static_cast<uint16_t>(3000 + i % 1200);
    return r;
}

// A main window's graph with `records` samples in the log, the control at its start size.
struct GraphUnderLoad {
    CGraphInfo info;
    CLogRecords log;
    CGraphController graph{info, log, false};

    GraphUnderLoad(int64_t records, int zoom) {
        for (int64_t i = 0; i < records; ++i) {
            log.push_back(SampleRecord(i));
        }
        graph.SetControlSize(548, 222);
        graph.OnLogLoaded(records);
        graph.OnZoom(zoom);
        graph.UpdateCursorReadout(30);
        graph.DrawGraph();
    }
};

void BM_AppendRebuildRedraw(benchmark::State& state) {
    const int64_t records = state.range(0);
    GraphUnderLoad g(records, static_cast<int>(state.range(1)));
    int64_t next = records;
    for (auto _ : state) {
        g.log.push_back(SampleRecord(next++));
        g.graph.OnRecordAppended();
        const QImage& picture = g.graph.DrawGraph();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["points"] = g.graph.Points().m_nPoints;
}
BENCHMARK(BM_AppendRebuildRedraw)
    ->ArgNames({"records", "zoom"})
    ->Args({1000, 0})
    ->Args({1000000, 0})
    ->Args({3000, 10}) // a full plot at the widest zoom needs 2100 records
    ->Args({1000000, 10})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CCpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nAppend + rebuild points + redraw, CPU time per sample:\n");
    bool allWithin = true;
    const struct {
        int zoom;
        const char* small;
    } pairs[] = {{0, "1000"}, {10, "3000"}};
    for (const auto& pair : pairs) {
        const std::string prefix = "BM_AppendRebuildRedraw/records:";
        const std::string suffix = "/zoom:" + std::to_string(pair.zoom);
        const std::optional<double> small = reporter.Time(prefix + pair.small + suffix);
        const std::optional<double> large = reporter.Time(prefix + "1000000" + suffix);
        if (!small || !large) {
            continue;
        }
        const double ratio = *large / *small;
        const bool within = ratio <= 1.2;
        allWithin = allWithin && within;
        std::printf("  zoom %2d: %9.1f us at %s records, %9.1f us at 1000000 records, ratio %.2f (%s)\n",
                    pair.zoom, *small, pair.small, *large, ratio,
                    within ? "within 20 %" : "MORE than 20 % apart");
        std::printf("RESULT graph_zoom%d_small_us %.3f\nRESULT graph_zoom%d_1m_us %.3f\n", pair.zoom,
                    *small, pair.zoom, *large);
    }
    benchmark::Shutdown();
    if (!allWithin) {
        std::printf("  (the cost grows with the log)\n");
    }
    return 0;
}
