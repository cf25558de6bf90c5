/*
 * Shows snapshot progress for the terminal by implementing ISnapshotProgress. Begin stores the
 * total, each Step rewrites one CProgressLine with the count, and End closes that line. The
 * constructor registers a callback with CCliPrompts that ends the progress line before a prompt
 * line is printed. The destructor clears that callback again.
 */
#pragma once
// A snapshot's progress on the terminal ("Snapshot: 120 of 271 values read"), and SIGINT/SIGTERM
// stopping it between two reads.

#include "cli/CliPrompts.h"
#include "cli/ProgressLine.h"
#include "session/Wakeup.h"
#include "snapshot/SnapshotTaker.h"

class CCliSnapshotProgress final : public ISnapshotProgress {
public:
    // The lambda captures this, so the destructor must unregister it, and copying is deleted so no
    // second object holds the same registration.
    explicit CCliSnapshotProgress(CCliPrompts& prompts) : m_prompts(prompts) {
        m_prompts.SetBeforeLine([this] { m_line.End(); });
    }
    ~CCliSnapshotProgress() override { m_prompts.SetBeforeLine({}); }
    CCliSnapshotProgress(const CCliSnapshotProgress&) = delete;
    CCliSnapshotProgress& operator=(const CCliSnapshotProgress&) = delete;

    void Begin(int steps) override { m_nSteps = steps; }
    bool Step(int done) override {
        m_line.Show(QStringLiteral("Snapshot: %1 of %2 values read").arg(done).arg(m_nSteps));
        // Any nonzero StopSignal() makes Step return false, so the snapshot taker stops before its
        // next read.
        return StopSignal() == 0;
    }
    void End() override { m_line.End(); }

private:
    CCliPrompts& m_prompts;
    CProgressLine m_line;
    int m_nSteps = 0;
};
