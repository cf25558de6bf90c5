// Figures for the log's files at a million records: store, load into the records and the list model,
// CSV export, each next to the time of copying the same file, of `wc -l` and of pandas reading it.
//
// Usage: bench_log [records [folder [normal|extended]]]   (default: 1000000 records, a temporary folder,
// both modes)

#include "log/CsvExport.h"
#include "log/LogFileLoader.h"
#include "log/LogFileWriter.h"
#include "log/LogListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

double Seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// CPU time of this thread (user + system): on a busy shared machine it is steadier than wall time.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Bytes the allocator has handed out: uordblks counts heap chunks in use and hblkhd the mmapped
// blocks, so large arrays served by mmap are counted too.
size_t HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The time comes from i as seconds: the day changes every 86400 s modulo 28 and the month every
// 2678400 s, so i = 90000 gives day 2, 01:00:00. At a million records every record falls in month
// 1, days 1 to 12.
LOGDATA RandomRecord(std::mt19937& rng, int i) {
    auto in = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    LOGDATA r{};
    r.Year = 2024;
    r.Month = static_cast<uint16_t>(1 + i / 2678400 % 12);
    r.Day = static_cast<uint16_t>(1 + i / 86400 % 28);
    r.Hour = static_cast<uint16_t>(i / 3600 % 24);
    r.Minute = static_cast<uint16_t>(i / 60 % 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(in(0, 100));
    r.Temp = in(-200, 600) / 10.0;
    r.Volt = static_cast<uint16_t>(in(3000, 4200));
    r.Ite = in(0, 1000);
    // The raw value goes into Item and the converted one into Temp2, e.g. raw 2982 gives (2982 -
    // 2732) / 10 = 25.0.
    const int temp2Raw = in(2500, 3300);
    r.Temp2 = (temp2Raw - 2732) / 10.0;
    r.Acurrent = static_cast<int16_t>(in(-3000, 3000));
    r.MaxCellVolt = in(3000, 4200);
    r.MinCellVolt = in(3000, 4200);
    r.MinDcurrent = static_cast<int16_t>(in(-3000, 0));
    // Each item gets a random value first. The items that mirror named fields are then overwritten
    // with those fields so the two agree. Negative currents keep their 32-bit pattern, e.g. -3000
    // becomes 0xFFFFF448.
    for (uint32_t& item : r.Item) {
        item = static_cast<uint32_t>(in(0, 65535));
    }
    r.Item[kItemIte] = static_cast<uint32_t>(r.Ite);
    r.Item[kItemTemp2] = static_cast<uint32_t>(temp2Raw);
    r.Item[kItemAcurrent] = static_cast<uint32_t>(static_cast<int32_t>(r.Acurrent));
    r.Item[kItemMaxCellVolt] = static_cast<uint32_t>(r.MaxCellVolt);
    r.Item[kItemMinCellVolt] = static_cast<uint32_t>(r.MinCellVolt);
    r.Item[kItemMinDcurrent] = static_cast<uint32_t>(static_cast<int32_t>(r.MinDcurrent));
    return r;
}

// A copy through the same safe path the writers use (1 MiB blocks into a QSaveFile, then rename).
double SafeCopySeconds(const QString& from, const QString& to) {
    QElapsedTimer t;
    t.start();
    QFile in(from);
    // QSaveFile writes to a temporary file that commit renames into place; if either file does not
    // open, the result is -1.
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        return -1;
    }
    auto buf = std::make_unique<char[]>(1 << 20);
    qint64 n = 0;
    while ((n = in.read(buf.get(), 1 << 20)) > 0) {
        out.write(buf.get(), n);
    }
    return out.commit() ? Seconds(t) : -1;
}

// The kernel's own copy, for reference.
double PlainCopySeconds(const QString& from, const QString& to) {
    QElapsedTimer t;
    t.start();
    std::error_code ec;
    // Overwriting lets a rerun in the same folder replace an earlier copy; the error-code form
    // turns a failure into -1 instead of an exception.
    std::filesystem::copy_file(from.toStdString(), to.toStdString(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? -1 : Seconds(t);
}

struct ProcessTime {
    double wall = -1;
    QString output;
};

// Wall time up to the exit, with standard output trimmed. A process that does not finish within
// 600 s, or exits with a nonzero code, keeps wall at -1 and returns its standard error, which the
// pandas row then shows as its note.
ProcessTime RunProcess(const QString& program, const QStringList& args) {
    ProcessTime r;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        r.output = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }
    r.wall = Seconds(t);
    r.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return r;
}

void Row(const char* what, double wall, double cpu, const char* note = "") {
    // A negative CPU time leaves the CPU column blank, for figures measured only by wall time.
    if (cpu < 0) {
        std::printf("  %-40s %9.3f %9s  %s\n", what, wall, "", note);
    } else {
        std::printf("  %-40s %9.3f %9.3f  %s\n", what, wall, cpu, note);
    }
}

void BenchMode(bool extended, int count, const QString& folder) {
    CIniSetting settings;
    const LogFileHeader header =
        MakeLogFileHeader(settings, extended, QStringLiteral("QX81A"), QStringLiteral("Version 1.0.0.0"));
    const QString path =
        QDir(folder).filePath(extended ? QStringLiteral("ext.txt") : QStringLiteral("normal.txt"));

    std::printf("\n%s mode, %d records\n", extended ? "Extended" : "Normal", count);
    CLogRecords source;
    // A fixed seed, so every run and both modes write the same values.
    std::mt19937 rng(42);
    for (int i = 0; i < count; ++i) {
        LOGDATA r = RandomRecord(rng, i);
        r.ListRow = i;
        source.push_back(r);
    }

    QElapsedTimer t;
    t.start();
    double cpu0 = CpuSeconds();
    const LogFileResult stored = WriteLogFile(path, source, header);
    const double store = Seconds(t);
    const double storeCpu = CpuSeconds() - cpu0;
    if (!stored.ok) {
        std::printf("  store failed: %s\n", qPrintable(stored.error));
        return;
    }
    const qint64 size = QFileInfo(path).size();
    // Both copies are taken from the just-stored file, so the store can be judged against a plain
    // copy of the same bytes; the copies are removed at once.
    const double safeCopy = SafeCopySeconds(path, path + QStringLiteral(".copy"));
    const double plainCopy = PlainCopySeconds(path, path + QStringLiteral(".copy2"));
    QFile::remove(path + QStringLiteral(".copy"));
    QFile::remove(path + QStringLiteral(".copy2"));
    source.clear();

    // Load into fresh records and a list model, as the window does after a clear.
    const size_t heapBefore = HeapBytes();
    // The records and the model are created after heapBefore is read, so their own allocations
    // count in the per-record figure.
    auto records = std::make_unique<CLogRecords>();
    auto model = std::make_unique<CLogListModel>(*records, settings, extended);
    t.restart();
    cpu0 = CpuSeconds();
    CLogFileLoader loader;
    // If the file cannot be opened, this mode ends here and prints no RESULT lines.
    if (!loader.Open(path).ok) {
        std::printf("  open failed\n");
        return;
    }
    int progressCalls = 0;
    int eventCalls = 0;
    LogLoadCallbacks cb;
    // The callbacks only count progress reports and event slices, and never abort.
    cb.progress = [&](int) { ++progressCalls; };
    cb.letEventsThrough = [&] { ++eventCalls; };
    cb.aborted = [] { return false; };
    const LogLoadResult loaded = loader.Load(*records, 0, extended, cb);
    // The model learns of every loaded line at once, within the timed span, as the window does
    // after a load.
    model->RecordsAppended(loaded.dataLines);
    const double load = Seconds(t);
    const double loadCpu = CpuSeconds() - cpu0;
    const size_t heapAfter = HeapBytes();
    // Heap growth per record, e.g. 120,000,000 more bytes over 1,000,000 records gives 120 bytes.
    const double perRecord =
        static_cast<double>(heapAfter - heapBefore) / static_cast<double>(records->size());

    // Taken before the append test below adds 1000 rows to these records, so the printed count is
    // the loaded size.
    const size_t loadedRecords = records->size();

    // CSV export of every column.
    const QString csv = QDir(folder).filePath(QStringLiteral("all.csv"));
    t.restart();
    cpu0 = CpuSeconds();
    const bool csvOk = SaveCsvFile(csv, *records, settings.LogItem, CCsvColumnChecks()).ok;
    const double csvTime = Seconds(t);
    const double csvCpu = CpuSeconds() - cpu0;
    const qint64 csvSize = QFileInfo(csv).size();
    const double csvCopy = SafeCopySeconds(csv, csv + QStringLiteral(".copy"));
    QFile::remove(csv + QStringLiteral(".copy"));
    QFile::remove(csv);

    // Appending one row costs the same at a million rows as at ten.
    CLogRecords few;
    CLogListModel small(few, settings, extended);
    LOGDATA one{};
    // The mean cost of one append over 1000. Each new row takes the model's current row count as
    // its ListRow, so rows keep counting up from the existing ones.
    auto appendThousand = [&](CLogRecords& recs, CLogListModel& m) {
        QElapsedTimer a;
        a.start();
        for (int i = 0; i < 1000; ++i) {
            one.ListRow = m.RowCount();
            recs.push_back(one);
            m.RecordAppended(i % 2 == 0);
        }
        return Seconds(a) / 1000;
    };
    // Ten rows first, so the small case starts at the 10 rows the report names.
    for (int i = 0; i < 10; ++i) {
        few.push_back(one);
    }
    small.RecordsAppended(10);
    const double appendSmall = appendThousand(few, small);
    const double appendLarge = appendThousand(*records, *model);

    // Reference readers of the same file.
    const int skip = extended ? 3 : 2;
    // Import time and read time are measured apart. The script prints four numbers: import
    // seconds, read seconds, row count and the read's CPU seconds. skiprows skips the file's
    // header lines: 3 in extended mode, 2 in normal mode.
    const QString py =
        QStringLiteral("import sys,time\n"
                       "t0=time.perf_counter()\n"
                       "import pandas\n"
                       "t1=time.perf_counter()\n"
                       "c1=time.process_time()\n"
                       "df=pandas.read_csv(sys.argv[1],sep=',',header=None,skiprows=%1)\n"
                       "t2=time.perf_counter()\n"
                       "print('%.3f %.3f %d %.3f' % (t1-t0, t2-t1, len(df), time.process_time()-c1))\n")
            .arg(skip);
    // Debian's python3 carries python3-pandas; a python3 earlier in PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    const ProcessTime pandas = RunProcess(python, {QStringLiteral("-c"), py, path});
    const ProcessTime wc = RunProcess(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    // Only a four-part output is used; otherwise both pandas figures are -1, and the row then
    // shows the error text.
    const QStringList pandasParts = pandas.output.split(QLatin1Char(' '));
    const double readCsv = pandasParts.size() == 4 ? pandasParts[1].toDouble() : -1;
    const double readCsvCpu = pandasParts.size() == 4 ? pandasParts[3].toDouble() : -1;

    // snprintf cuts any note longer than this buffer.
    char note[160];
    std::printf("  file %.1f MB, %zu records loaded (%d progress calls, %d event slices)\n", size / 1e6,
                loadedRecords, progressCalls, eventCalls);
    std::printf("  %-40s %9s %9s  %s\n", "", "wall s", "cpu s", "");
    std::snprintf(note, sizeof note, "wall %.2fx safe copy, %.2fx kernel copy", store / safeCopy,
                  store / plainCopy);
    Row("store (WriteLogFile)", store, storeCpu, note);
    Row("copy: read + QSaveFile + rename", safeCopy, -1);
    Row("copy: kernel copy_file", plainCopy, -1);
    std::snprintf(note, sizeof note, "%.2fx pandas by wall, %.2fx by cpu; %.0f MB/s", load / readCsv,
                  loadCpu / readCsvCpu, size / 1e6 / load);
    Row("load (open + Load + RecordsAppended)", load, loadCpu, note);
    // The pandas note carries the process's error text only when it failed.
    std::snprintf(note, sizeof note, "%s", qPrintable(pandas.wall < 0 ? pandas.output : QString()));
    Row("pandas.read_csv", readCsv, readCsvCpu, note);
    Row("python3 -c 'import pandas; read_csv'", pandas.wall, -1);
    Row("wc -l", wc.wall, -1);
    std::snprintf(note, sizeof note, "%.1f MB; wall %.2fx its safe copy%s", csvSize / 1e6, csvTime / csvCopy,
                  csvOk ? "" : " (FAILED)");
    Row("CSV export, all 34 columns", csvTime, csvCpu, note);
    Row("copy of the CSV: read + QSaveFile + rename", csvCopy, -1);
    std::printf("  memory per record (records + model): %.1f bytes (sizeof(LOGDATA) = %zu)\n", perRecord,
                sizeof(LOGDATA));
    std::printf("  append one row: %.0f ns at 10 rows, %.0f ns at %zu rows\n", appendSmall * 1e9,
                appendLarge * 1e9, loadedRecords);

    // For bench/run: one figure per line, keyed by mode.
    const char* m = extended ? "extended" : "normal";
    // Each key gets the mode as a suffix, e.g. "RESULT load_s_normal 1.234000".
    const struct {
        const char* key;
        double value;
    } results[] = {{"load_s", load},
                   {"load_cpu_s", loadCpu},
                   {"pandas_s", readCsv},
                   {"pandas_cpu_s", readCsvCpu},
                   {"wc_s", wc.wall},
                   {"store_s", store},
                   {"store_copy_s", safeCopy},
                   {"csv_s", csvOk ? csvTime : -1},
                   {"csv_copy_s", csvCopy},
                   {"bytes_per_record", perRecord},
                   {"records", static_cast<double>(loadedRecords)}};
    for (const auto& r : results) {
        std::printf("RESULT %s_%s %.6f\n", r.key, m, r.value);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp;
    // An empty second argument also selects the temporary folder, which QTemporaryDir removes with
    // its files when main returns.
    const QString folder = argc > 2 && argv[2][0] != 0 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    std::printf("Log files benchmark in %s\n", qPrintable(folder));
    const char* only = argc > 3 ? argv[3] : "";
    // A third argument of "extended" skips the normal run and "normal" skips the extended one;
    // anything else runs both, normal first.
    if (std::strcmp(only, "extended") != 0) {
        BenchMode(false, count, folder);
    }
    if (std::strcmp(only, "normal") != 0) {
        BenchMode(true, count, folder);
    }
    return 0;
}
