/*
 * Prints one line on the prompt stream after running the before-line hook.
 */
#include "cli/CliPrompts.h"

void CCliPrompts::Print(const QString& text) {
    if (m_beforeLine) {
        m_beforeLine();
    }
    std::fprintf(m_out, "voltaris-cli: %s\n", OneLine(text).toLocal8Bit().constData());
    std::fflush(m_out);
}
