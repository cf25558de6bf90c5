// Comparing two snapshots: the time never counts, every other value by its name, lines only one
// snapshot holds count too, and the difference as text.

#include "snapshot/SnapshotDiff.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace {

// The fixture is a QX81A snapshot of registers 0x10 to 0x12 holding 1, 2 and 3, with a user ID and
// no initial parameters. Each test changes a few fields from it.
IcSnapshot Base() {
    IcSnapshot s;
    s.time = QStringLiteral("2026-12-12T10:00:00+01:00");
    s.model = IC_QX81A;
    s.period = 2;
    s.i2cClock = 100;
    s.userId = 0x11223344;
    s.firstRegister = 0x10;
    s.lastRegister = 0x12;
    s.registers = {uint16_t{1}, uint16_t{2}, uint16_t{3}};
    return s;
}

TEST(SnapshotDiff, TheSameIcAtAnotherTimeIsEqual) {
    IcSnapshot later = Base();
    later.time = QStringLiteral("2026-12-13T09:00:00+01:00");
    const std::vector<SnapshotDiffRow> rows = CompareSnapshots(Base(), later);
    // The time is still a row, row 1 with its two values different, yet it adds nothing to
    // CountDifferences.
    EXPECT_EQ(CountDifferences(rows), 0);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("time"));
    EXPECT_NE(rows[1].a, rows[1].b);
    EXPECT_EQ(FormatDifference(rows, QStringLiteral("a.txt"), QStringLiteral("b.txt")),
              QStringLiteral("IC snapshot difference\n"
                             "A: a.txt (taken 2026-12-12T10:00:00+01:00)\n"
                             "B: b.txt (taken 2026-12-13T09:00:00+01:00)\n"
                             "No differences.\n"));
}

TEST(SnapshotDiff, EachDifferingValueIsOneLineInTheOrderOfTheFile) {
    IcSnapshot b = Base();
    b.userId.reset();
    b.registers[1] = 0xBEEF;
    // B now covers 0x10 to 0x13, so the range row differs. The 0x13 row has no value on A's side
    // and is shown as "(none)".
    b.lastRegister = 0x13; // one register more, which A does not have
    b.registers.push_back(uint16_t{4});
    b.period = 5;

    const std::vector<SnapshotDiffRow> rows = CompareSnapshots(Base(), b);
    QStringList differing;
    for (const SnapshotDiffRow& r : rows) {
        if (r.differs) {
            differing << r.name;
        }
    }
    // The differing names come in file order: period, user id, the register range, then registers
    // by address. A reset user ID shows as "unread".
    EXPECT_EQ(differing, (QStringList{QStringLiteral("period"), QStringLiteral("user id"),
                                      QStringLiteral("registers"), QStringLiteral("0x11"), QStringLiteral("0x13")}));
    // Each column but the last is padded to its longest entry plus two spaces. For example,
    // "registers" is 9 characters, so the name column is 11 wide. The closing count equals the
    // number of differing rows, here 5.
    EXPECT_EQ(FormatDifference(rows, QStringLiteral("a.txt"), QStringLiteral("b.txt")),
              QStringLiteral("IC snapshot difference\n"
                             "A: a.txt (taken 2026-12-12T10:00:00+01:00)\n"
                             "B: b.txt (taken 2026-12-12T10:00:00+01:00)\n"
                             "\n"
                             "name       A           B\n"
                             "period     2 s         5 s\n"
                             "user id    0x11223344  unread\n"
                             "registers  0x10-0x12   0x10-0x13\n"
                             "0x11       0x0002      0xBEEF\n"
                             "0x13       (none)      0x0004\n"
                             "\n"
                             "5 differences.\n"));

    // Initial parameters go by their labels; a snapshot without them differs in each.
    IcSnapshot c = Base();
    c.model = IC_QX81C;
    c.hasInitial = true;
    c.initial.fill(uint16_t{0});
    c.initial[1] = 1000;
    IcSnapshot d = c;
    d.initial[1] = 1200;
    const std::vector<SnapshotDiffRow> cd = CompareSnapshots(c, d);
    ASSERT_EQ(CountDifferences(cd), 1);
    // The single differing row is named by the parameter's label, "APT", and its values are shown
    // in decimal.
    const auto apt = std::find_if(cd.begin(), cd.end(), [](const SnapshotDiffRow& r) { return r.differs; });
    EXPECT_EQ(apt->name, QStringLiteral("APT"));
    EXPECT_EQ(apt->a, QStringLiteral("1000"));
    EXPECT_EQ(apt->b, QStringLiteral("1200"));
    // Base has no initial parameters, so every one of c's parameter rows differs from it, along
    // with the model row.
    EXPECT_EQ(CountDifferences(CompareSnapshots(Base(), c)), 1 + kInitialParameterCount); // model + 14
}

} // namespace
