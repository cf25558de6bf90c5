#include "session/Wakeup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A signal handler can reach nothing but statics: the pipe's write end and the flag.
volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_wakeFd = -1;

void OnStopSignal(int signal) {
    g_stopSignal = signal;
    const int fd = g_wakeFd;
    if (fd >= 0) {
        const int saved = errno;
        const char byte = 's';
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
        errno = saved;
    }
}

} // namespace

CWakeup::CWakeup() {
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_fds[0] = m_fds[1] = -1; // Wait then only sleeps out its time-out
    }
}

CWakeup::~CWakeup() {
    if (g_wakeFd == m_fds[1]) {
        g_wakeFd = -1; // a late signal must not write into a descriptor that is reused
    }
    for (int fd : m_fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void CWakeup::Notify() const {
    if (m_fds[1] >= 0) {
        const char byte = 'w';
        [[maybe_unused]] const ssize_t n = ::write(m_fds[1], &byte, 1); // a full pipe is awake already
    }
}

bool CWakeup::Wait(int maxMs) const {
    pollfd p{m_fds[0], POLLIN, 0};
    const int ready = ::poll(&p, m_fds[0] >= 0 ? 1 : 0, maxMs < 0 ? 0 : maxMs);
    if (ready <= 0) {
        return false; // time-out, or EINTR from a signal (whose byte is then read next time)
    }
    char buffer[64];
    while (::read(m_fds[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

void InstallStopSignals(const CWakeup& wakeup) {
    g_wakeFd = wakeup.WriteFd();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return g_stopSignal;
}
