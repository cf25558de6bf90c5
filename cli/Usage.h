#pragma once

#include <QString>

// The help of voltaris-cli, or of one command.
QString CliUsage(const QString& command = {});
