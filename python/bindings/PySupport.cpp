#include "python/bindings/PySupport.h"

#include <QFile>
#include <QFileInfo>

QString PathArgument(const py::handle& path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return QFile::decodeName(QByteArray::fromStdString(std::string(encoded)));
}

CIniSetting SettingsArgument(const py::handle& settings) {
    CIniSetting setting;
    if (settings.is_none()) {
        setting.Load(UserIniFilePath());
        return setting;
    }
    const QString path = PathArgument(settings);
    if (!QFileInfo(path).isFile()) {
        RaiseFileError(path, QStringLiteral("The settings file \"%1\" does not exist").arg(path));
    }
    setting.Load(path);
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
