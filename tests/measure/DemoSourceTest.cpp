#include "measure/DemoSource.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoSource, DataLinesOfTheFile) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Demo.txt"));
    WriteFile(path, "<<Title>> header\r\n"
                    "2021/03/04 05:06:07,80,25.3,3850,0,24.1,0,3900,3800,0\r\n"
                    "x,80,,25.3\r\n");
    CDemoSource demo(path);
    DemoSample s = demo.ReadDemoSample();
    EXPECT_EQ(s.Rsoc, 80);
    EXPECT_EQ(s.Temp, 25.3);
    EXPECT_EQ(s.Volt, 3850);
    EXPECT_EQ(s.Temp2, 24.1);
    EXPECT_EQ(s.MaxCellVolt, 3900);
    EXPECT_EQ(s.MinCellVolt, 3800);

    // An empty field between two commas does not count.
    s = demo.ReadDemoSample();
    EXPECT_EQ(s.Rsoc, 80);
    EXPECT_EQ(s.Temp, 25.3);
    EXPECT_EQ(s.Volt, 0);

    // Back to the top, past the header line.
    s = demo.ReadDemoSample();
    EXPECT_EQ(s.Volt, 3850);
}

TEST(DemoSource, AReplacedShorterFileStartsOverAfterOneEmptySample) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Demo.txt"));
    WriteFile(path, "a,1\na,2\na,3\n");
    CDemoSource demo(path);
    EXPECT_EQ(demo.ReadDemoSample().Rsoc, 1);
    EXPECT_EQ(demo.ReadDemoSample().Rsoc, 2);
    WriteFile(path, "b,9\n");
    const DemoSample empty = demo.ReadDemoSample();
    EXPECT_EQ(empty.Rsoc, 0);
    EXPECT_EQ(empty.Temp, 0.0);
    EXPECT_EQ(demo.ReadDemoSample().Rsoc, 9);
    EXPECT_EQ(demo.ReadDemoSample().Rsoc, 9);

    // A file with header lines only gives all-zero samples.
    WriteFile(path, "<one\n<two\n");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(demo.ReadDemoSample().Rsoc, 0);
    }
}

TEST(DemoSource, SyntheticDischargeCurve) {
    CDemoSource demo(QStringLiteral("/nonexistent/Demo.txt"));
    demo.SetSteps(1);
    DemoSample first = demo.ReadDemoSample();
    EXPECT_EQ(first.Rsoc, 90);
    EXPECT_GE(first.Volt, 4249);
    EXPECT_LE(first.Volt, 4251);
    EXPECT_NEAR(first.Temp, 25.4, 1.0 / 15 + 1e-9);
    EXPECT_EQ(first.Ite, 0);
    EXPECT_EQ(first.Temp2, 0.0);

    // The curve restarts when RSOC would fall to 41 or below: at about the 1497th sample.
    int restartAt = 0;
    for (int sample = 2; sample <= 1600 && restartAt == 0; ++sample) {
        const double before = demo.m_dDemoRsoc;
        const DemoSample s = demo.ReadDemoSample();
        if (demo.m_dDemoRsoc > before) {
            restartAt = sample;
            EXPECT_EQ(s.Rsoc, 90);
            EXPECT_DOUBLE_EQ(demo.m_dDemoRsoc, 90.9);
            EXPECT_NEAR(s.Volt, 4250.5, 1.0) << "the voltage starts again too";
        }
    }
    EXPECT_NEAR(restartAt, 1497, 1);

    // The generator: values 0..32767 with a fixed sequence for the program.
    CDemoRandom a;
    CDemoRandom b;
    for (int i = 0; i < 1000; ++i) {
        const int v = a.Next();
        EXPECT_EQ(v, b.Next());
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    EXPECT_EQ(CDemoRandom().Next(), 16838) << "the first value of the portable generator";
}

TEST(DemoSource, ASecondMeasurementContinuesTheCurve) {
    CDemoSource demo(QStringLiteral("/nonexistent/Demo.txt"));
    demo.SetSteps(30); // 1 % per sample
    demo.ReadDemoSample();
    demo.ReadDemoSample();
    demo.SetSteps(30); // "Start measure" again sets only the steps
    EXPECT_EQ(demo.ReadDemoSample().Rsoc, 87);
}

} // namespace
