#pragma once
// Conversions every part of the module shares: paths and settings from Python arguments, texts back
// to Python, and the way a long wait lets Ctrl-C through.

#include "settings/IniSetting.h"

#include <pybind11/pybind11.h>

#include <QString>

namespace py = pybind11;

// A path argument (str, bytes or os.PathLike) as the file system names it.
QString PathArgument(const py::handle& path);

// The settings file a call works with: the file `settings` names (which must exist), or with None the
// user's own settings file, the one the installed program uses.
QString SettingsPathArgument(const py::handle& settings);
// Its settings (defaults where it has none, or when there is no file yet). Never written.
CIniSetting SettingsArgument(const py::handle& settings);

py::str ToPy(const QString& text);

// Raises FileNotFoundError when `path` does not exist, else OSError, with `message`.
[[noreturn]] void RaiseFileError(const QString& path, const QString& message);

// With the GIL released around a wait: takes the GIL for a moment and runs Python's signal handlers.
// True when one raised (Ctrl-C: KeyboardInterrupt); the exception is then pending, to be thrown with
// `throw py::error_already_set()` once the wait is over and the GIL is held again.
bool SignalRaised();
