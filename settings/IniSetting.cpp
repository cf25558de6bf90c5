/*
 * Connects CIniSetting's fields to INI keys. The integer fields go through one table and the log
 * items through a numbered loop, so Load and Save walk the same keys in the same order. Load reads
 * each key and falls back to a default-constructed object's value. Save first loads the existing
 * file so SetValue keeps every other line, then writes each field. The path functions choose
 * between a file beside the program and one in the user's configuration folder, depending on
 * whether the program folder looks installed.
 */
#include "settings/IniSetting.h"

#include "settings/IniFile.h"

#include "common/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// kIntFields stores pointers to these names; they are defined earlier in the same file, so they
// are constructed before the table that points at them.
const QString kInitial = QStringLiteral("Initial");
const QString kComm = QStringLiteral("Comm");
const QString kLogItem = QStringLiteral("LogItem");

// The integer fields in file order: section, key, and the member.
template <typename Settings> struct IntField {
    const QString* section;
    const char* key;
    // Only Save reads this, through Widened. On load, the set accessor's cast to the member's own
    // type does the cutting.
    int width; // bits kept on load: 8, 16 or 32
    // Accessors keep the table independent of the member types.
    int32_t (*get)(const Settings&);
    void (*set)(Settings&, int32_t);
};

// #name serves both as the key string and as the member, so the INI key is exactly the member's
// name. The lambdas capture nothing, so they convert to the plain function pointers of IntField.
#define VT_FIELD(section, name, bits)                                                                        \
    IntField<CIniSetting> {                                                                                  \
        &section, #name, bits, [](const CIniSetting& s) { return static_cast<int32_t>(s.name); },            \
            [](CIniSetting& s, int32_t v) { s.name = static_cast<decltype(s.name)>(v); }                     \
    }

// The file's order when keys are missing. SetValue appends each absent key at the end of its
// section and each absent section at the end of the document, so a new file gets Initial, then
// Comm, then LogItem.
const IntField<CIniSetting> kIntFields[] = {
    VT_FIELD(kInitial, AdjustmentPack8, 8),
    VT_FIELD(kInitial, AdjustmentPackThermistor, 8),
    VT_FIELD(kInitial, HotStart, 32),
    VT_FIELD(kInitial, SleepMode, 32),
    VT_FIELD(kInitial, AutoMode, 32),
    VT_FIELD(kInitial, AlarmEnable, 32),
    VT_FIELD(kInitial, AlarmLowBatteryVoltage, 8),
    VT_FIELD(kInitial, AlarmLowBatteryPercent, 8),
    VT_FIELD(kInitial, AdjustmentB, 16),
    VT_FIELD(kInitial, TemperatureEnable, 32),
    VT_FIELD(kInitial, CellTemperature, 16),
    VT_FIELD(kInitial, AdjustmentPack0, 16),
    VT_FIELD(kInitial, AdjustmentPack1, 16),
    VT_FIELD(kInitial, AdjustmentPack2, 16),
    VT_FIELD(kInitial, AdjustmentPack3, 16),
    VT_FIELD(kInitial, AdjustmentPack4, 16),
    VT_FIELD(kInitial, AdjustmentPack5, 16),
    VT_FIELD(kComm, ReceiveInterval, 16),
    VT_FIELD(kComm, I2cClock, 16),
    VT_FIELD(kComm, CommType, 16),
};

#undef VT_FIELD

// The value as the file shows it: zero-extended from the field's width (a uint16 of 65535 is
// "65535", an int32 of -1 is "-1").
int64_t Widened(int32_t value, int bits) {
    // For example, a 16-bit field holding 65535 prints "65535", and a 32-bit field holding -1
    // stays "-1". get already turns unsigned members into non-negative values, so these casts
    // change a value only when a width is narrower than its member's type.
    switch (bits) {
    case 8:
        return static_cast<uint8_t>(value);
    case 16:
        return static_cast<uint16_t>(value);
    default:
        return value;
    }
}

} // namespace

// A function-local static, built once on first use and shared by the constructor and by Load's
// fallbacks.
const std::array<tagLOGITEM, kLogItemCount>& CIniSetting::DefaultLogItems() {
    static const std::array<tagLOGITEM, kLogItemCount> items = {{
        {QStringLiteral("ITE"), kModeDec},
        {QStringLiteral("TimeToEmpty"), kModeDec},
        {QStringLiteral("TimeToFull"), kModeDec},
        {QStringLiteral("BatteryStatus"), kModeDec},
        {QStringLiteral("AmbientTemp"), kModeTemp},
        {QStringLiteral("DynamicCellCurrent"), kModeDec},
        {QStringLiteral("Ext1"), kModeDec},
        {QStringLiteral("Ext2"), kModeDec},
        {QStringLiteral("Ext3"), kModeDec},
        {QStringLiteral("CycleCount"), kModeDec},
        {QStringLiteral("TotalRuntime(L)"), kModeHex16},
        {QStringLiteral("TotalRuntime(H)"), kModeHex16},
        {QStringLiteral("AccumulatedTemp(L)"), kModeHex16},
        {QStringLiteral("AccumulatedTemp(H)"), kModeHex16},
        {QStringLiteral("AccumulatedRSOC(L)"), kModeHex16},
        {QStringLiteral("AccumulatedRSOC(H)"), kModeHex16},
        {QStringLiteral("StateOfHealth"), kModeDec},
        {QStringLiteral("AverageCellCurrent"), kModeDec},
        {QStringLiteral("RemainingCapacity"), kModeDec},
        {QStringLiteral("FullChargeCapacity"), kModeDec},
        {QStringLiteral("MaxCellVoltage"), kModeDec},
        {QStringLiteral("MinCelVoltage"), kModeDec},
        {QStringLiteral("MinCellCurrent"), kModeDec},
        {QStringLiteral("Ext4"), kModeDec},
        {QStringLiteral("Ext5"), kModeDec},
        {QStringLiteral("Ext6"), kModeDec},
        {QStringLiteral("Ext7"), kModeDec},
        {QStringLiteral("Ext8"), kModeDec},
        {QStringLiteral("Ext9"), kModeDec},
    }};
    return items;
}

// Load builds an object with this constructor to get its fallbacks. A default changed here
// therefore changes both a fresh object and the value read for a missing key.
CIniSetting::CIniSetting()
    : AdjustmentPack8(17), AdjustmentPackThermistor(0), HotStart(0), SleepMode(0), AutoMode(0),
      AlarmEnable(1), AlarmLowBatteryVoltage(0), AlarmLowBatteryPercent(8), AdjustmentB(3380),
      TemperatureEnable(0), CellTemperature(2982), AdjustmentPack0(50), AdjustmentPack1(51),
      AdjustmentPack2(1891), AdjustmentPack3(4507), AdjustmentPack4(15), AdjustmentPack5(91),
      ReceiveInterval(2), I2cClock(100), CommType(0), LogItem(DefaultLogItems()) {}

void CIniSetting::Load(const QString& path) {
    CIniFile ini;
    ini.Load(path);
    // The fallbacks come from a fresh object, not from *this, so a key absent from the file resets
    // its field to the default instead of keeping the earlier value.
    const CIniSetting defaults;
    for (const auto& f : kIntFields) {
        // Int gives 32 bits and set casts to the member type, so "300" read into a uint8_t field
        // becomes 44.
        f.set(*this, ini.Int(*f.section, QLatin1String(f.key), f.get(defaults)));
    }
    const auto& defaultItems = DefaultLogItems();
    for (int k = 0; k < kLogItemCount; ++k) {
        // Keys are numbered from 1: LogItem[0] is ItemName1 / ItemMode1.
        const QString n = QString::number(k + 1);
        LogItem[k].ItemName = ini.String(kLogItem, QStringLiteral("ItemName") + n, defaultItems[k].ItemName);
        // Cut to 16 bits and zero-extended: "-1" comes back as 65535.
        LogItem[k].ItemMode = static_cast<uint16_t>(
            ini.Int(kLogItem, QStringLiteral("ItemMode") + n, defaultItems[k].ItemMode));
    }
}

bool CIniSetting::Save(const QString& path) const {
    CIniFile ini;
    // Its result is ignored. A missing file leaves an empty document, and Save then writes a new
    // one.
    ini.Load(path);
    for (const auto& f : kIntFields) {
        ini.SetValue(*f.section, QLatin1String(f.key), QString::number(Widened(f.get(*this), f.width)));
    }
    for (int k = 0; k < kLogItemCount; ++k) {
        const QString n = QString::number(k + 1);
        ini.SetValue(kLogItem, QStringLiteral("ItemName") + n, LogItem[k].ItemName);
        // Written as the plain int32 value. After a Load it always lies in 0..65535.
        ini.SetValue(kLogItem, QStringLiteral("ItemMode") + n, QString::number(LogItem[k].ItemMode));
    }
    return ini.Save(path);
}

namespace {

// canonicalFilePath resolves links but is empty for a path that does not exist. In that case the
// absolute path is used, and cleanPath then drops "." and ".." parts and doubled separators.
QString CleanDir(const QString& dir) {
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

bool IsInstalledProgramDir(const QString& programDir, const QString& installBinDir) {
    const QString dir = CleanDir(programDir);
    // An empty installBinDir skips this comparison, so an empty string never counts as a match.
    if (!installBinDir.isEmpty() && dir == CleanDir(installBinDir)) {
        return true;
    }
    // The folders a system keeps programs in (with /bin and /sbin often links into /usr), and the
    // usual bin folder of a package under /opt.
    static const QStringList kSystemBinDirs = {
        QStringLiteral("/usr/bin"),       QStringLiteral("/usr/sbin"),
        QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/local/sbin"),
        QStringLiteral("/bin"),           QStringLiteral("/sbin"),
        QStringLiteral("/usr/games"),     QStringLiteral("/usr/local/games"),
    };
    // An exact match of the cleaned path: a folder below /usr/bin does not count.
    if (kSystemBinDirs.contains(dir)) {
        return true;
    }
    const QFileInfo info(dir);
    // Matches exactly /opt/<name>/bin. For /opt/a/bin, path() is /opt/a and its path is /opt;
    // /opt/a/b/bin fails.
    if (info.fileName() == QStringLiteral("bin") && QFileInfo(info.path()).path() == QStringLiteral("/opt")) {
        return true;
    }
    // An install into another prefix (for example ~/.local): the desktop entry sits in its share folder.
    return QFileInfo::exists(dir + QStringLiteral("/../share/applications/" VOLTARIS_APP_ID ".desktop"));
}

QString ChooseIniFilePath(const QString& programDir, const QString& installBinDir, const QString& configDir) {
    const QString fileName = QStringLiteral("Voltaris.ini");
    const QFileInfo dirInfo(programDir);
    // An empty programDir, as UserIniFilePath passes, goes straight to the configuration folder.
    if (!programDir.isEmpty() && dirInfo.isDir() && !IsInstalledProgramDir(programDir, installBinDir)) {
        // A file beside a program of its own is its settings, even on a read-only medium (a
        // portable copy handed out with a prepared file); a new file goes there only when it can.
        const QString beside = QDir(programDir).filePath(fileName);
        // A file that already exists is used even in a read-only folder. Otherwise the folder must
        // be writable for a new file to go there.
        if (QFileInfo(beside).isFile() || !IsReadOnlyForUser(dirInfo)) {
            return beside;
        }
    }
    return QDir(configDir).filePath(QStringLiteral("Voltaris/") + fileName);
}

namespace {

QString UserConfigDir() {
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Used when Qt reports no writable configuration location.
    return configDir.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configDir;
}

} // namespace

QString GetIniFilePath() {
    const QString path = ChooseIniFilePath(QCoreApplication::applicationDirPath(),
                                           QStringLiteral(VOLTARIS_INSTALL_FULL_BINDIR), UserConfigDir());
    // Creates the file's parent folder. For a file beside the program, that folder already exists.
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

QString UserIniFilePath() {
    // Empty program and install folders force the configuration-folder branch, and no folder is
    // created.
    return ChooseIniFilePath(QString(), QString(), UserConfigDir());
}
