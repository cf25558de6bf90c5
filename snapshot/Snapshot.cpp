/*
 * Turns an IcSnapshot into the snapshot text format and back. SnapshotLines lists name/value pairs
 * in a fixed order: the magic and format line, the header values, one line per register of the
 * range, and the initial parameters when present. FormatSnapshot writes these as "name = value"
 * with CR LF and closes with an end line counting them. CParser checks the magic line, the format
 * and the end line, then collects the named lines into a map that rejects unknown or repeated
 * names. Only after that does it read the header, the registers and the initial parameters from
 * the map, so lines between the first and the end line may stand in any order.
 */
#include "snapshot/Snapshot.h"

#include "common/StrictNumbers.h"
#include "common/TextFormat.h"
#include "common/SafeFileWrite.h"
#include "device/InitialParameters.h"

#include <QDateTime>
#include <QFile>

#include <map>

namespace {

const QString kMagic = QStringLiteral("Voltaris IC snapshot");
const QString kUnread = QStringLiteral("unread");
const QString kTime = QStringLiteral("time");
const QString kModel = QStringLiteral("model");
const QString kPeriod = QStringLiteral("period");
const QString kCommunication = QStringLiteral("communication");
const QString kUserId = QStringLiteral("user id");
const QString kRegisters = QStringLiteral("registers");
const QString kEnd = QStringLiteral("end");

// A snapshot holds some 300 lines of about 20 characters; anything this large is something else.
constexpr qint64 kMaxSnapshotBytes = 1 << 20;

// The models a model line may name; Header compares the value against SnapshotModelName of each.
const IcModel kModels[] = {IC_NONE, IC_QX81A, IC_QX81B, IC_QX81C, IC_UNKNOWN};

QString RegisterName(unsigned reg) {
    return QFormat("0x%02X", reg);
}

QString WordText(const std::optional<uint16_t>& value) {
    return value ? QFormat("0x%04X", static_cast<unsigned>(*value)) : kUnread;
}

// Each field is written as hex or as decimal according to its hex flag, and Initial uses the same
// flag to read it back.
QString InitialText(size_t entry, const std::optional<uint16_t>& value) {
    if (!value) {
        return kUnread;
    }
    return InitialFields()[entry].hex ? QFormat("0x%04x", static_cast<unsigned>(*value))
                                      : QFormat("%u", static_cast<unsigned>(*value));
}

// Any commType other than 0 is written as SOLO and read back as 1.
QString CommunicationText(uint16_t commType, uint16_t clock) {
    return commType == 0 ? QFormat("I2C %u kHz", static_cast<unsigned>(clock)) : QStringLiteral("SOLO");
}

// "0x" and exactly two hexadecimal digits: the register's address.
std::optional<uint8_t> RegisterOfName(const QString& name) {
    // Exactly four characters, so "0x1B" passes while "0x1" and "0x01B" are rejected.
    if (name.size() != 4 || !name.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const auto value = ParseHexValue(name, 0xFF);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

std::optional<size_t> InitialEntryOfLabel(const QString& name) {
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (name == QLatin1String(fields[i].label)) {
            return i;
        }
    }
    return std::nullopt;
}

// The magic and end names are absent here on purpose. Collect never sees the first line or the end
// line, so a second magic line is rejected as an unknown name.
bool IsHeaderName(const QString& name) {
    for (const QString* known : {&kTime, &kModel, &kPeriod, &kCommunication, &kUserId, &kRegisters}) {
        if (name == *known) {
            return true;
        }
    }
    return false;
}

// "0x" and 1 to `digits` hexadecimal digits.
std::optional<uint32_t> PrefixedHex(const QString& text, int digits, uint32_t max) {
    // With digits 4, "0x" alone fails the length check of at least 3, and "0x12345" fails the
    // limit of 6.
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || text.size() < 3 || text.size() > 2 + digits) {
        return std::nullopt;
    }
    return ParseHexValue(text, max);
}

struct RawLine {
    int number; // 1-based
    QString name;
    QString value;
    // False when the line has no '='; `name` then holds the whole trimmed text for the error
    // message.
    bool wellFormed;
};

class CParser {
public:
    // Blank lines and '#' comment lines are dropped, but each kept line remembers its number in
    // the file, so errors point at the real line.
    explicit CParser(const QByteArray& bytes) {
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray raw = lines[i];
            if (raw.endsWith('\r')) {
                raw.chop(1);
            }
            const QString text = QString::fromUtf8(raw).trimmed();
            if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) {
                continue;
            }
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            const int number = static_cast<int>(i + 1);
            if (eq < 0) {
                m_lines.push_back({number, text, QString(), false});
            } else {
                m_lines.push_back({number, text.left(eq).trimmed(), text.mid(eq + 1).trimmed(), true});
            }
        }
    }

    SnapshotParse Run() {
        if (m_lines.empty()) {
            return Fail(QStringLiteral("the file is empty: it is not an IC snapshot"));
        }
        const RawLine& first = m_lines.front();
        if (!first.wellFormed || first.name != kMagic) {
            return Fail(QStringLiteral("it is not an IC snapshot: its first line is not \"%1 = %2\"")
                            .arg(kMagic)
                            .arg(kSnapshotFormat));
        }
        // Compared as text, so the value must be written exactly as QString::number writes the
        // format number.
        if (first.value != QString::number(kSnapshotFormat)) {
            return Fail(QStringLiteral("line %1: snapshot format \"%2\" is not known; this program reads format %3")
                            .arg(first.number)
                            .arg(first.value)
                            .arg(kSnapshotFormat));
        }
        // A file without its end line was cut short, whatever its last line looks like.
        size_t end = m_lines.size();
        // The first end line counts; anything after it is rejected further down.
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].wellFormed && m_lines[i].name == kEnd) {
                end = i;
                break;
            }
        }
        if (end == m_lines.size()) {
            return Fail(QStringLiteral("the file ends before its end line: it was cut short"));
        }
        for (size_t i = 1; i < end; ++i) {
            if (!Collect(m_lines[i])) {
                return Fail(m_error);
            }
        }
        const RawLine& endLine = m_lines[end];
        // `end` is the end line's index among the kept lines, and so counts the magic line too, as
        // FormatSnapshot does. For example, magic plus 6 header lines plus registers 0x00-0x01
        // gives 9 lines above, and "end = 9". Blank and comment lines do not count.
        const auto count = ParseDecimal(endLine.value, 0, 100000);
        if (!count) {
            return Fail(At(endLine, QStringLiteral("the end line must give the number of value lines above it")));
        }
        if (*count != end) {
            return Fail(At(endLine, QStringLiteral("the end line counts %1 value lines, but %2 stand above it: "
                                                   "lines were added or removed")
                                        .arg(*count)
                                        .arg(end)));
        }
        if (end + 1 < m_lines.size()) {
            return Fail(At(m_lines[end + 1], QStringLiteral("text after the end line")));
        }
        IcSnapshot s;
        // Header runs first because Initial checks the model it sets.
        if (!Header(s) || !Registers(s) || !Initial(s)) {
            return Fail(m_error);
        }
        return {std::move(s), QString()};
    }

private:
    static SnapshotParse Fail(const QString& error) { return {std::nullopt, error}; }
    static QString At(const RawLine& line, const QString& what) {
        return QStringLiteral("line %1: %2").arg(line.number).arg(what);
    }
    bool Error(const RawLine& line, const QString& what) {
        m_error = At(line, what);
        return false;
    }
    bool Error(const QString& what) {
        m_error = what;
        return false;
    }
    bool BadValue(const RawLine& line, const QString& expected) {
        return Error(line, QStringLiteral("the value of \"%1\" must be %2, not \"%3\"").arg(line.name, expected, line.value));
    }

    // Collect only gathers and checks names; values are checked afterwards by Header, Registers
    // and Initial.
    bool Collect(const RawLine& line) {
        if (!line.wellFormed) {
            return Error(line, QStringLiteral("\"%1\" is not a \"name = value\" line").arg(line.name));
        }
        QString key = line.name;
        if (const auto reg = RegisterOfName(line.name)) {
            // RegisterName writes uppercase digits, so "0x1b" becomes the key "0x1B" and a second
            // spelling is caught as a repeat.
            key = RegisterName(*reg); // 0x1b and 0x1B are the same register
        } else if (!IsHeaderName(key) && !InitialEntryOfLabel(key)) {
            return Error(line, QStringLiteral("\"%1\" is not a name a snapshot holds").arg(line.name));
        }
        const auto it = m_byName.find(key);
        if (it != m_byName.end()) {
            return Error(line, QStringLiteral("\"%1\" stands a second time (first on line %2)")
                                   .arg(line.name)
                                   .arg(it->second.number));
        }
        m_byName.emplace(key, line);
        return true;
    }

    const RawLine* Find(const QString& name) const {
        const auto it = m_byName.find(name);
        return it == m_byName.end() ? nullptr : &it->second;
    }
    // On a missing name this sets m_error, and the caller returns false with it.
    const RawLine* Require(const QString& name) {
        const RawLine* line = Find(name);
        if (!line) {
            Error(QStringLiteral("the \"%1\" line is missing").arg(name));
        }
        return line;
    }

    bool Header(IcSnapshot& s) {
        const RawLine* time = Require(kTime);
        if (!time) {
            return false;
        }
        // The text is only checked for being a valid ISO date and time; it is kept exactly as
        // written.
        if (!QDateTime::fromString(time->value, Qt::ISODate).isValid()) {
            return BadValue(*time, QStringLiteral("a date and time such as 2025-03-04T10:11:12+01:00"));
        }
        s.time = time->value;

        const RawLine* model = Require(kModel);
        if (!model) {
            return false;
        }
        bool known = false;
        for (const IcModel m : kModels) {
            if (model->value == SnapshotModelName(m)) {
                s.model = m;
                known = true;
            }
        }
        if (!known) {
            return BadValue(*model, QStringLiteral("QX81A, QX81B, QX81C, Unknown IC or none"));
        }

        const RawLine* period = Require(kPeriod);
        if (!period) {
            return false;
        }
        // "2 s" is chopped to "2"; a value without the trailing " s" fails.
        const auto seconds = period->value.endsWith(QLatin1String(" s"))
                                 ? ParseDecimal(period->value.chopped(2), 0, 0xFFFF)
                                 : std::nullopt;
        if (!seconds) {
            return BadValue(*period, QStringLiteral("seconds such as \"2 s\""));
        }
        s.period = static_cast<uint16_t>(*seconds);

        const RawLine* comm = Require(kCommunication);
        if (!comm) {
            return false;
        }
        if (comm->value == QLatin1String("SOLO")) {
            s.commType = 1;
        } else {
            const QString& v = comm->value;
            // Takes the text between "I2C " and " kHz": for "I2C 100 kHz" (11 characters) that is
            // mid(4, 3), "100".
            const auto clock = v.startsWith(QLatin1String("I2C ")) && v.endsWith(QLatin1String(" kHz"))
                                   ? ParseDecimal(v.mid(4, v.size() - 8), 0, 0xFFFF)
                                   : std::nullopt;
            if (!clock) {
                return BadValue(*comm, QStringLiteral("\"SOLO\" or \"I2C\" with its clock, such as \"I2C 100 kHz\""));
            }
            s.commType = 0;
            s.i2cClock = static_cast<uint16_t>(*clock);
        }

        const RawLine* id = Require(kUserId);
        if (!id) {
            return false;
        }
        // "unread" leaves userId empty.
        if (id->value != kUnread) {
            const auto value = PrefixedHex(id->value, 8, 0xFFFFFFFF);
            if (!value) {
                return BadValue(*id, QStringLiteral("0x and 1 to 8 hexadecimal digits, or unread"));
            }
            s.userId = *value;
        }
        return true;
    }

    bool Registers(IcSnapshot& s) {
        const RawLine* range = Require(kRegisters);
        if (!range) {
            return false;
        }
        // Exactly one '-' is allowed, as in "0x00-0xFF".
        const QStringList bounds = range->value.split(QLatin1Char('-'));
        const auto first = bounds.size() == 2 ? RegisterOfName(bounds[0]) : std::nullopt;
        const auto last = bounds.size() == 2 ? RegisterOfName(bounds[1]) : std::nullopt;
        if (!first || !last || *first > *last) {
            return BadValue(*range, QStringLiteral("a range of addresses such as 0x00-0xFF"));
        }
        s.firstRegister = *first;
        s.lastRegister = *last;
        // Collect accepts any 0xNN name, so register lines outside the declared range are caught
        // here.
        for (const auto& [name, line] : m_byName) {
            const auto reg = RegisterOfName(name);
            if (reg && (*reg < *first || *reg > *last)) {
                return Error(line, QStringLiteral("register %1 lies outside the range %2 of the registers line")
                                       .arg(name, range->value));
            }
        }
        // The counter is unsigned rather than 8-bit, so a range ending at 0xFF does not wrap
        // around and loop forever.
        for (unsigned reg = *first; reg <= *last; ++reg) {
            const RawLine* line = Find(RegisterName(reg));
            if (!line) {
                return Error(QStringLiteral("register %1 is missing").arg(RegisterName(reg)));
            }
            if (line->value == kUnread) {
                // An empty value keeps the unread register's place, so the vector index is always
                // reg - first.
                s.registers.emplace_back();
                continue;
            }
            const auto value = PrefixedHex(line->value, 4, 0xFFFF);
            if (!value) {
                return BadValue(*line, QStringLiteral("0x0000 to 0xFFFF, or unread"));
            }
            s.registers.emplace_back(static_cast<uint16_t>(*value));
        }
        return true;
    }

    // The initial parameters are all there or all absent, and they are allowed only when the model
    // is QX81C.
    bool Initial(IcSnapshot& s) {
        const auto& fields = InitialFields();
        std::vector<const RawLine*> lines;
        for (const InitialField& f : fields) {
            lines.push_back(Find(QString::fromLatin1(f.label)));
        }
        const auto present = std::count_if(lines.begin(), lines.end(), [](const RawLine* l) { return l; });
        if (present == 0) {
            return true;
        }
        if (s.model != IC_QX81C) {
            const auto first = std::find_if(lines.begin(), lines.end(), [](const RawLine* l) { return l; });
            return Error(**first, QStringLiteral("initial parameters are read from a QX81C only, and the "
                                                 "model line says %1")
                                      .arg(SnapshotModelName(s.model)));
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            const RawLine* line = lines[i];
            if (!line) {
                return Error(QStringLiteral("initial parameter \"%1\" is missing").arg(QLatin1String(fields[i].label)));
            }
            if (line->value == kUnread) {
                continue;
            }
            const auto value = fields[i].hex ? PrefixedHex(line->value, 4, 0xFFFF)
                                             : ParseDecimal(line->value, 0, 0xFFFF);
            if (!value) {
                return BadValue(*line, fields[i].hex ? QStringLiteral("0x0000 to 0xffff, or unread")
                                                     : QStringLiteral("0 to 65535, or unread"));
            }
            s.initial[i] = static_cast<uint16_t>(*value);
        }
        s.hasInitial = true;
        return true;
    }

    std::vector<RawLine> m_lines;
    std::map<QString, RawLine> m_byName;
    QString m_error;
};

} // namespace

// Also checks the vector's size, because a snapshot built in code may hold fewer values than its
// range covers.
std::optional<uint16_t> IcSnapshot::Register(uint8_t reg) const {
    if (reg < firstRegister || reg > lastRegister || static_cast<size_t>(reg - firstRegister) >= registers.size()) {
        return std::nullopt;
    }
    return registers[reg - firstRegister];
}

int IcSnapshot::UnreadCount() const {
    // The user ID counts as one value. For example, an unread ID and two unread registers give 3.
    int unread = userId ? 0 : 1;
    for (const auto& r : registers) {
        unread += r ? 0 : 1;
    }
    if (hasInitial) {
        for (const auto& v : initial) {
            unread += v ? 0 : 1;
        }
    }
    return unread;
}

QString UserIdText(uint32_t id) {
    return QFormat("0x%08X", id);
}

// IC_NONE is written as "none"; every other model uses ModelName.
QString SnapshotModelName(IcModel model) {
    return model == IC_NONE ? QStringLiteral("none") : ModelName(model);
}

std::vector<SnapshotLine> SnapshotLines(const IcSnapshot& s) {
    std::vector<SnapshotLine> lines = {
        {kMagic, QString::number(kSnapshotFormat)},
        {kTime, s.time},
        {kModel, SnapshotModelName(s.model)},
        {kPeriod, QFormat("%u s", static_cast<unsigned>(s.period))},
        {kCommunication, CommunicationText(s.commType, s.i2cClock)},
        {kUserId, s.userId ? UserIdText(*s.userId) : kUnread},
        {kRegisters, RegisterName(s.firstRegister) + QLatin1Char('-') + RegisterName(s.lastRegister)},
    };
    // One line per stored value, named from firstRegister onward, so the names cover the range
    // only when the vector fills it.
    for (size_t i = 0; i < s.registers.size(); ++i) {
        lines.push_back({RegisterName(static_cast<unsigned>(s.firstRegister + i)), WordText(s.registers[i])});
    }
    if (s.hasInitial) {
        const auto& fields = InitialFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            lines.push_back({QString::fromLatin1(fields[i].label), InitialText(i, s.initial[i])});
        }
    }
    return lines;
}

QByteArray FormatSnapshot(const IcSnapshot& snapshot) {
    const std::vector<SnapshotLine> lines = SnapshotLines(snapshot);
    QByteArray out;
    // A rough guess of 24 bytes per line.
    out.reserve(static_cast<qsizetype>(lines.size() * 24));
    for (const SnapshotLine& line : lines) {
        out += (line.name + QStringLiteral(" = ") + line.value).toUtf8() + "\r\n";
    }
    // The count includes the magic line, which matches the `*count != end` check in Run.
    out += (kEnd + QStringLiteral(" = ") + QString::number(lines.size())).toUtf8() + "\r\n";
    return out;
}

SnapshotParse ParseSnapshot(const QByteArray& bytes) {
    return CParser(bytes).Run();
}

SnapshotParse LoadSnapshotFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, QStringLiteral("%1: %2").arg(path, file.errorString())};
    }
    // Reading one byte past the limit tells a file of exactly 1 MiB from a larger one.
    const QByteArray bytes = file.read(kMaxSnapshotBytes + 1);
    if (bytes.size() > kMaxSnapshotBytes) {
        return {std::nullopt, QStringLiteral("%1: too large to be an IC snapshot").arg(path)};
    }
    SnapshotParse parsed = ParseSnapshot(bytes);
    if (!parsed.snapshot) {
        // Only failures get the path in front of the message.
        parsed.error = QStringLiteral("%1: %2").arg(path, parsed.error);
    }
    return parsed;
}

bool SaveSnapshotFile(const QString& path, const IcSnapshot& snapshot, QString* error) {
    // The whole text is formatted first and then handed to WriteWholeFile in one call.
    return WriteWholeFile(path, FormatSnapshot(snapshot), error);
}
