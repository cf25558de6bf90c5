/*
 * Compares two snapshots through the value lines SnapshotLines gives them, matching lines by name,
 * and turns the result into an aligned text report. CompareSnapshots walks the first snapshot's
 * lines in order and slips in each line found only in the second just before the next shared line
 * that follows it there. FormatDifference prints only the rows marked as differing. The "time" row
 * is kept but never marked, so it only feeds the report's header.
 */
#include "snapshot/SnapshotDiff.h"

#include <algorithm>

namespace {

// A line missing from one side shows as this there.
const QString kAbsent = QStringLiteral("(none)");

// CompareSnapshots leaves the side without a line as an empty string, and that side is printed as
// "(none)".
QString Shown(const QString& value) {
    return value.isEmpty() ? kAbsent : value;
}

} // namespace

std::vector<SnapshotDiffRow> CompareSnapshots(const IcSnapshot& a, const IcSnapshot& b) {
    const std::vector<SnapshotLine> la = SnapshotLines(a);
    const std::vector<SnapshotLine> lb = SnapshotLines(b);
    auto findIn = [](const std::vector<SnapshotLine>& lines, const QString& name) {
        return std::find_if(lines.begin(), lines.end(), [&](const SnapshotLine& l) { return l.name == name; });
    };

    std::vector<SnapshotDiffRow> rows;
    // Marks lines of b that already have a row, as a match or as b-only, so that no later flush
    // emits them again.
    std::vector<bool> usedB(lb.size(), false);
    size_t nextB = 0; // lines of b not in a are put out before the first line of a that follows them in b
    // Emits b-only lines from nextB up to, but not including, upTo. Example: a = [time, model,
    // 0x00] and b = [time, model, user id, 0x00]; when a's 0x00 matches b's index 3, flushOnlyB(3)
    // puts out "user id" before the 0x00 row. nextB only moves forward, so a match at an index
    // below it flushes nothing.
    auto flushOnlyB = [&](size_t upTo) {
        for (; nextB < upTo; ++nextB) {
            // A line that a also holds is skipped here even if it is not yet matched: it gets its
            // row when the loop over a reaches it.
            if (!usedB[nextB] && findIn(la, lb[nextB].name) == la.end()) {
                rows.push_back({lb[nextB].name, QString(), lb[nextB].value, true});
                usedB[nextB] = true;
            }
        }
    };
    for (const SnapshotLine& line : la) {
        const auto inB = findIn(lb, line.name);
        // A line only in a: the b side stays empty, and the row always differs.
        if (inB == lb.end()) {
            rows.push_back({line.name, line.value, QString(), true});
            continue;
        }
        const auto at = static_cast<size_t>(inB - lb.begin());
        // Flushing before marking keeps the b-only lines that sit ahead of this match in b's order
        // ahead of it in the rows.
        flushOnlyB(at);
        usedB[at] = true;
        const bool isTime = line.name == QLatin1String("time");
        rows.push_back({line.name, line.value, inB->value, !isTime && line.value != inB->value});
    }
    // Whatever b holds after its last matched line comes at the end.
    flushOnlyB(lb.size());
    return rows;
}

int CountDifferences(const std::vector<SnapshotDiffRow>& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const SnapshotDiffRow& r) { return r.differs; }));
}

QString FormatDifference(const std::vector<SnapshotDiffRow>& rows, const QString& nameA, const QString& nameB) {
    // Widths come from the differing rows only and start at the header words' widths ("name" is 4,
    // "A" is 1); each column gets two spaces more. Example: a differing row "0x40" with A value
    // "unread" gives columns of 6 and 8 characters.
    qsizetype nameWidth = 4;
    qsizetype aWidth = 1;
    for (const SnapshotDiffRow& r : rows) {
        if (r.differs) {
            nameWidth = std::max(nameWidth, r.name.size());
            aWidth = std::max(aWidth, Shown(r.a).size());
        }
    }
    QString timeA;
    QString timeB;
    // With no time line on either side, the header shows "(taken )".
    for (const SnapshotDiffRow& r : rows) {
        if (r.name == QLatin1String("time")) {
            timeA = Shown(r.a);
            timeB = Shown(r.b);
        }
    }
    QString out = QStringLiteral("IC snapshot difference\n");
    out += QStringLiteral("A: %1 (taken %2)\nB: %3 (taken %4)\n").arg(nameA, timeA, nameB, timeB);
    const int count = CountDifferences(rows);
    if (count == 0) {
        return out + QStringLiteral("No differences.\n");
    }
    out += QLatin1Char('\n');
    out += QStringLiteral("name").leftJustified(nameWidth + 2) + QStringLiteral("A").leftJustified(aWidth + 2) +
           QStringLiteral("B\n");
    for (const SnapshotDiffRow& r : rows) {
        if (r.differs) {
            out += r.name.leftJustified(nameWidth + 2) + Shown(r.a).leftJustified(aWidth + 2) + Shown(r.b) +
                   QLatin1Char('\n');
        }
    }
    // "1 difference." in the singular; every other count takes the plural.
    out += count == 1 ? QStringLiteral("\n1 difference.\n") : QStringLiteral("\n%1 differences.\n").arg(count);
    return out;
}
