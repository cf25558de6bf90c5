/*
 * Produces one demo sample per call. ReadFromFile replays the next data line of the demo file,
 * resuming at m_llDemoFilePos. When the file cannot be opened, Synthesize instead lowers an RSOC
 * and a voltage step by step, with random jitter. Both fill a zeroed DemoSample, and
 * RecordFromSample copies it into a zeroed LOGDATA. The file position and the curve values persist
 * between calls, so the replay and the curve continue from where they were.
 */
#include "measure/DemoSource.h"

#include "common/CrtConvert.h"

#include <QFile>

#include <cstring>
#include <string_view>

namespace {

// Splits at ",", CR and LF; runs of separators count as one, so empty fields vanish.
template <typename Fn> void ForEachToken(std::string_view line, Fn&& fn) {
    size_t i = 0;
    while (i < line.size()) {
        // Leading separators are skipped; the loop also stops as soon as fn returns false.
        while (i < line.size() && (line[i] == ',' || line[i] == '\r' || line[i] == '\n')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ',' && line[i] != '\r' && line[i] != '\n') {
            ++i;
        }
        if (i > start && !fn(line.substr(start, i - start))) {
            return;
        }
    }
}

} // namespace

DemoSample CDemoSource::ReadDemoSample() {
    DemoSample sample;
    // Zeroed, so fields a short line leaves out read 0.
    std::memset(&sample, 0, sizeof sample);
    if (!ReadFromFile(sample)) {
        Synthesize(sample);
    }
    return sample;
}

bool CDemoSource::ReadFromFile(DemoSample& sample) {
    QFile file(m_strDemoFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The file is opened for every sample, so it may be edited or replaced between samples.
    const QByteArray bytes = file.readAll();
    file.close();
    // The view points into `bytes` and is valid only while `bytes` lives.
    const std::string_view data(bytes.constData(), static_cast<size_t>(bytes.size()));
    const uint64_t length = data.size();

    std::string_view line;
    uint64_t pos = m_llDemoFilePos;
    // Lines starting with '<' are skipped. A file holding only such lines ends on an empty line,
    // so the sample stays zero and the position restarts at 0.
    for (;;) {
        if (pos >= length) {
            line = {}; // reading past the end gives an empty line
        } else {
            const size_t nl = data.find('\n', pos);
            // The line keeps its '\n'; ForEachToken treats CR and LF as separators.
            const size_t end = nl == std::string_view::npos ? data.size() : nl + 1;
            line = data.substr(pos, end - pos);
            pos = end;
        }
        // A saved position at or past the end, e.g. after the file was replaced by a shorter one,
        // gives an empty line and a restart at the top.
        m_llDemoFilePos = pos >= length ? 0 : pos; // the next sample starts again at the top
        if (line.empty() || line[0] != '<') {
            break;
        }
    }

    int index = 0;
    // Fields go by token index; e.g. "t,55,25.3,3900" sets Rsoc 55, Temp 25.3 and Volt 3900. Empty
    // fields vanish, so a missing field shifts later ones left, and an eleventh token stops
    // parsing.
    ForEachToken(line, [&](std::string_view token) {
        switch (index++) {
        case 0:
            break; // the date and time column
        case 1:
            sample.Rsoc = StrToLong32(token);
            break;
        case 2:
            sample.Temp = StrToDouble(token);
            break;
        case 3:
            sample.Volt = static_cast<uint16_t>(StrToLong32(token));
            break;
        case 4:
            sample.Ite = StrToLong32(token);
            break;
        case 5:
            sample.Temp2 = StrToDouble(token);
            break;
        case 6:
            sample.Acurrent = static_cast<uint16_t>(StrToLong32(token));
            break;
        case 7:
            sample.MaxCellVolt = StrToLong32(token);
            break;
        case 8:
            sample.MinCellVolt = StrToLong32(token);
            break;
        case 9:
            sample.MinDcurrent = static_cast<uint16_t>(StrToLong32(token));
            break;
        default:
            return false;
        }
        return true;
    });
    // True whenever the file opened, even for an empty line; synthesis runs only when opening
    // fails.
    return true;
}

void CDemoSource::Synthesize(DemoSample& sample) {
    // RSOC starts at 90.9 and falls by its step on each call; once it reaches 41 or less, both
    // values restart.
    m_dDemoRsoc -= m_dDemoRsocStep;
    if (m_dDemoRsoc <= 41.0) {
        // A new discharge starts; the voltage is not decreased in this step.
        m_dDemoRsoc = 90.9;
        m_dDemoVolt = 4250.5;
    } else {
        m_dDemoVolt -= m_dDemoVoltStep;
    }
    const int r1 = m_random.Next();
    // r1 is 0..32767, so the jitter lies in (-1, 1]; e.g. 4250.5 with r1 = 0 gives 4251.5,
    // truncated to 4251.
    sample.Volt = static_cast<uint16_t>(static_cast<int32_t>(m_dDemoVolt + (1.0 - r1 / 16384.0)));
    const int r2 = m_random.Next();
    // The temperature is 25.4 plus jitter in (-1/15, 1/15].
    m_dDemoTemp = (1.0 - r2 / 16384.0) / 15.0 + 25.4;
    sample.Temp = m_dDemoTemp;
    // Truncated, e.g. 90.9 gives 90; Temp2 and the other fields stay 0.
    sample.Rsoc = static_cast<int32_t>(m_dDemoRsoc);
}

LOGDATA CDemoSource::RecordFromSample(const DemoSample& s) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    r.Rsoc = static_cast<uint32_t>(s.Rsoc);
    r.Temp = s.Temp;
    r.Volt = s.Volt;
    r.Ite = s.Ite;
    r.Temp2 = s.Temp2;
    // The 16-bit pattern is taken as signed, e.g. 65535 becomes -1.
    r.Acurrent = static_cast<int16_t>(s.Acurrent);
    r.MaxCellVolt = s.MaxCellVolt;
    r.MinCellVolt = s.MinCellVolt;
    r.MinDcurrent = static_cast<int16_t>(s.MinDcurrent);
    return r;
}
