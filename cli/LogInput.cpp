/*
 * Reads a log file for a file command, either on the spot or by taking over a CLogPreload started
 * earlier on a thread of its own, and turns an unreadable file into an exit status. ReadLog is the
 * reader both paths share; the preload gives it an abort test bound to m_abort, so its destructor
 * can cut the read short. ParseTimeBounds and EmptyRangeText handle the --from and --to options.
 */
#include "cli/LogInput.h"

#include "analysis/RecordTime.h"
#include "cli/CliContext.h"
#include "cli/ExitStatus.h"

#include <functional>
#include <utility>

namespace {

// Fills out in two stages: the open result first, then the load only if the open succeeded; after
// a failed open, loaded and log keep their default values.
void ReadLog(const QString& path, CLogPreload::Outcome& out, const std::function<bool()>& aborted) {
    CLogFileLoader loader;
    out.opened = loader.Open(path);
    if (!out.opened.ok) {
        return;
    }
    LogLoadCallbacks callbacks;
    callbacks.aborted = aborted;
    out.loaded = loader.Load(out.log.records, 0, true, callbacks);
    out.log.extendedFile = out.loaded.extendedFile;
}

} // namespace

// m_thread is the last member declared, so it starts only after m_path, m_abort and m_outcome are
// constructed, which the lambda reads and writes from its own thread.
CLogPreload::CLogPreload(const QString& path)
    : m_path(path), m_thread([this] { ReadLog(m_path, m_outcome, [this] { return m_abort.load(); }); }) {}

// Setting m_abort before the join lets an unfinished read stop early instead of the destructor
// waiting for the whole file.
CLogPreload::~CLogPreload() {
    m_abort = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// After the join m_outcome is complete; a later call finds the thread no longer joinable and
// returns the same outcome, whose log may already have been moved out.
CLogPreload::Outcome& CLogPreload::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return m_outcome;
}

std::optional<int> LoadLogInput(CliContext& c, const QString& path, LogInput& log) {
    CLogPreload::Outcome read;
    CLogPreload::Outcome* outcome = &read;
    // The preload is used only when its path is exactly the same string; any other path is read
    // here, on this thread, with no abort test.
    if (c.preload && c.preload->Path() == path) {
        outcome = &c.preload->Wait();
    } else {
        ReadLog(path, read, {});
    }
    if (!outcome->opened.ok) {
        return c.Fail(kExitFailed, outcome->opened.error);
    }
    if (outcome->loaded.readError) {
        return c.Fail(kExitFailed, outcome->loaded.error);
    }
    log = std::move(outcome->log);
    if (outcome != &read) {
        // Taken: the same file named again (a log compared with itself) is read anew.
        c.preload.reset();
    }
    return std::nullopt;
}

// Each bound is parsed only when given; the first malformed one returns a usage status, so a bad
// --from leaves --to unparsed.
std::optional<int> ParseTimeBounds(CliContext& c, TimeBounds& bounds) {
    std::optional<int64_t>* const values[2] = {&bounds.fromS, &bounds.toS};
    const char* const names[2] = {"from", "to"};
    for (int i = 0; i < 2; ++i) {
        if (!c.args.Has(names[i])) {
            continue;
        }
        *values[i] = ParseLogTimeS(c.args.Value(names[i]));
        if (!*values[i]) {
            return c.Fail(kExitUsage, QStringLiteral("--%1 must be a time as in the log, \"YYYY/MM/DD HH:MM:SS\": %2")
                                          .arg(QLatin1String(names[i]), c.args.Value(names[i])));
        }
    }
    return std::nullopt;
}

QString EmptyRangeText(const CliContext& c) {
    const QString from = c.args.Has("from") ? c.args.Value("from") : QStringLiteral("the start");
    const QString to = c.args.Has("to") ? c.args.Value("to") : QStringLiteral("the end");
    return QStringLiteral("no records between %1 and %2").arg(from, to);
}
