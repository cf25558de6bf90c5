/*
 * Turns Python path and settings arguments into Qt paths and loaded settings, and Qt strings back
 * into Python str. File failures become pending Python exceptions, thrown as
 * py::error_already_set.
 */
#include "python/bindings/PySupport.h"

#include <QFile>
#include <QFileInfo>

QString PathArgument(const py::handle& path) {
    // os.fsencode accepts str, bytes or any os.PathLike and gives the file system's bytes;
    // QFile::decodeName turns those bytes back into a name with Qt's file-name encoding.
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return QFile::decodeName(QByteArray::fromStdString(std::string(encoded)));
}

QString SettingsPathArgument(const py::handle& settings) {
    if (settings.is_none()) {
        return UserIniFilePath();
    }
    const QString path = PathArgument(settings);
    // A directory also fails isFile, but it exists, so RaiseFileError reports it as OSError rather
    // than FileNotFoundError.
    if (!QFileInfo(path).isFile()) {
        RaiseFileError(path, QStringLiteral("The settings file \"%1\" does not exist").arg(path));
    }
    return path;
}

CIniSetting SettingsArgument(const py::handle& settings) {
    CIniSetting setting;
    setting.Load(SettingsPathArgument(settings));
    return setting;
}

py::str ToPy(const QString& text) {
    return py::str(text.toStdString());
}

void RaiseFileError(const QString& path, const QString& message) {
    const std::string text = message.toStdString();
    if (!QFileInfo::exists(path)) {
        PyErr_SetString(PyExc_FileNotFoundError, text.c_str());
    } else {
        PyErr_SetString(PyExc_OSError, text.c_str());
    }
    throw py::error_already_set();
}

bool SignalRaised() {
    py::gil_scoped_acquire gil;
    return PyErr_CheckSignals() != 0;
}
