#pragma once
// How far a long command has come, on one line of the terminal rewritten in place (stderr, and only
// when stderr is a terminal: a script's log gets no progress noise).

#include <QString>

#include <cstdio>
#include <unistd.h>

class CProgressLine {
public:
    CProgressLine() : m_bTerminal(::isatty(STDERR_FILENO) == 1) {}
    ~CProgressLine() { End(); }
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Show(const QString& text) {
        if (!m_bTerminal) {
            return;
        }
        std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
        std::fflush(stderr);
        m_bOpen = true;
    }
    // Ends the line, so that the next text starts on a line of its own.
    void End() {
        if (m_bOpen) {
            std::fputc('\n', stderr);
            m_bOpen = false;
        }
    }

private:
    bool m_bTerminal;
    bool m_bOpen = false;
};
