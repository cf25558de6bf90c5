// voltaris-cli: the Voltaris tool without a window, for scripted rigs and unattended benches.

#include "cli/CliMain.h"

int main(int argc, char** argv) {
    return RunCli(argc, argv);
}
