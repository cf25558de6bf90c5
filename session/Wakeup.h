#pragma once
// What wakes the command line's event loop: the receive thread when it has queued a report or lost the
// device, and SIGINT/SIGTERM. A pipe, because writing to it is safe from a signal handler and from any
// thread; the loop waits on it with poll() and a time-out.

class CWakeup {
public:
    CWakeup();
    ~CWakeup();
    CWakeup(const CWakeup&) = delete;
    CWakeup& operator=(const CWakeup&) = delete;

    // Async-signal-safe.
    void Notify() const;
    // Waits until notified or `maxMs` passed, then empties the pipe. True when notified.
    bool Wait(int maxMs) const;
    int WriteFd() const { return m_fds[1]; }

private:
    int m_fds[2] = {-1, -1};
};

// SIGINT and SIGTERM set a flag and notify `wakeup` (which must outlive the process's use of them).
void InstallStopSignals(const CWakeup& wakeup);
// The signal that asked the program to stop, or 0.
int StopSignal();
