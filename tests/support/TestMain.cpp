// The main of every test binary: the application object the binary asked for, on the offscreen
// platform, then GoogleTest.

#include <gtest/gtest.h>

#if defined(VOLTARIS_TEST_APP_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(VOLTARIS_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The user's data folder (IC snapshots, the flash-write history) is a folder of the test run's
    // own, for this process and the programs it starts: no test writes into the real one.
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) {
        return 1;
    }
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
