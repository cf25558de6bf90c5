// The information line at the top of a log file, read back.

#include "log/LogInfoLine.h"

#include <gtest/gtest.h>

namespace {

// The I2C form reads the clock in kHz and gives commType 0, while the SOLO form gives commType 1
// and no clock; an empty model name is accepted.
TEST(LogInfoLine, BothCommunicationTypes) {
    const auto i2c = ParseLogInfoLine(QStringLiteral("<<Information>> Detect IC : QX81C    Period of measure "
                                                     ": 300s    I2C clock frequency : 400kHz    GUI : "
                                                     "Version 1.0.0.0"));
    // The result has to test true before any of its fields are read.
    ASSERT_TRUE(i2c);
    EXPECT_EQ(i2c->modelName, QStringLiteral("QX81C"));
    EXPECT_EQ(i2c->receiveInterval, 300);
    EXPECT_EQ(i2c->i2cClock, 400);
    EXPECT_EQ(i2c->commType, 0);
    EXPECT_EQ(i2c->guiText, QStringLiteral("Version 1.0.0.0"));

    const auto solo = ParseLogInfoLine(QStringLiteral("<<Information>> Detect IC :     Period of measure : "
                                                      "5s    CommType : SOLO    GUI : Version 2.0.0.0"));
    ASSERT_TRUE(solo);
    EXPECT_TRUE(solo->modelName.isEmpty()); // no IC was detected
    EXPECT_EQ(solo->receiveInterval, 5);
    EXPECT_FALSE(solo->i2cClock);
    EXPECT_EQ(solo->commType, 1);
    EXPECT_EQ(solo->guiText, QStringLiteral("Version 2.0.0.0"));

    // Rejected lines: a title line, a line cut short after the model, a period that is not a
    // number, and an empty clock value.
    for (const char* bad :
         {"<<Title>> Date/Time,RSOC[%]", "<<Information>> Detect IC : QX81A",
          "<<Information>> Detect IC : QX81A    Period of measure : xs    CommType : SOLO    GUI : ",
          "<<Information>> Detect IC : QX81A    Period of measure : 5s    I2C clock frequency : kHz    GUI "
          ": "}) {
        EXPECT_FALSE(ParseLogInfoLine(QString::fromLatin1(bad))) << bad;
    }
}

} // namespace
