// The settings file: parsed, read into the settings, saved and read again. Whatever the file holds,
// saving what was read and reading it back must give the same settings (the second save writes the
// same bytes as the first).

#include "fuzz/FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/IniSetting.h"

#include <cstdio>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CIniFile ini;
    ini.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    ini.Value(QStringLiteral("Comm"), QStringLiteral("ReceiveInterval"));
    ini.Int(QStringLiteral("Comm"), QStringLiteral("I2cClock"), 100);
    ini.String(QStringLiteral("LogItem"), QStringLiteral("ItemName1"), QString());
    ini.SetValue(QStringLiteral("Comm"), QStringLiteral("CommType"), QStringLiteral("1"));
    ini.Serialize();

    const QString path = fuzz::WriteScratch("Voltaris.ini", data, size);
    const QString first = path + QStringLiteral(".1");
    const QString second = path + QStringLiteral(".2");
    QFile::remove(first);
    QFile::remove(second);
    CIniSetting loaded;
    loaded.Load(path);
    FUZZ_CHECK(loaded.Save(first));
    CIniSetting again;
    again.Load(first);
    FUZZ_CHECK(again.Save(second));
    FUZZ_CHECK(ReadAll(first) == ReadAll(second));
    return 0;
}
