// The record array handed from one owner to another (a command's log file read on a thread of its
// own, a stored log given to the graph): what is left behind holds nothing.

#include "log/LogRecords.h"

#include <gtest/gtest.h>

#include <utility>

TEST(LogRecords, AMovedFromArrayIsEmpty) {
    CLogRecords a;
    for (int i = 0; i < 5000; ++i) { // more than one chunk
        LOGDATA r{};
        r.ListRow = i;
        a.push_back(r);
    }
    CLogRecords b(std::move(a));
    EXPECT_EQ(b.size(), 5000u);
    EXPECT_EQ(b[4999].ListRow, 4999);
    EXPECT_EQ(a.size(), 0u); // NOLINT(bugprone-use-after-move): what is left is what this checks
    EXPECT_TRUE(a.empty());

    CLogRecords c;
    c = std::move(b);
    EXPECT_EQ(c.size(), 5000u);
    EXPECT_EQ(b.size(), 0u); // NOLINT(bugprone-use-after-move)
    // The array left behind takes records again as a new one.
    b.push_back(LOGDATA{});
    EXPECT_EQ(b.size(), 1u);
}
