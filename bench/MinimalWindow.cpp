// The yardstick for start-up time and idle memory: a Qt main window with a few ordinary widgets and
// nothing behind them, built with the same compiler and flags as the program. bench_startup starts
// it next to voltaris; VOLTARIS_REPORT_FIRST_PAINT makes it report its first paint the same way.

#include "common/ui/FirstPaintReport.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* client = new QWidget(&window);
    auto* grid = new QGridLayout(client);
    grid->addWidget(new QLabel(QStringLiteral("Value"), client), 0, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("12.3"), client), 0, 1);
    auto* combo = new QComboBox(client);
    combo->addItems({QStringLiteral("1 s"), QStringLiteral("2 s"), QStringLiteral("5 s")});
    grid->addWidget(combo, 1, 1);
    grid->addWidget(new QPushButton(QStringLiteral("Start"), client), 2, 0);
    grid->addWidget(new QPushButton(QStringLiteral("Stop"), client), 2, 1);
    window.setCentralWidget(client);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.setWindowTitle(QStringLiteral("Minimal window"));
    ReportFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}
