#pragma once
// The prompts of voltaris-cli: a message box becomes one line on stderr, "voltaris-cli: " and its text;
// a Yes/No question is answered Yes only with --yes.

#include "session/HeadlessPrompts.h"

#include <cstdio>
#include <functional>

class CCliPrompts final : public CHeadlessPrompts {
public:
    explicit CCliPrompts(std::FILE* out = stderr) : m_out(out) {}

    // Called before each line, so that a progress line on the terminal can be ended first.
    void SetBeforeLine(std::function<void()> hook) { m_beforeLine = std::move(hook); }

    // Prints "voltaris-cli: <text>" on one line.
    void Print(const QString& text);

protected:
    void Show(const QString& line) override { Print(line); }

private:
    std::FILE* m_out;
    std::function<void()> m_beforeLine;
};
