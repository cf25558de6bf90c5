#pragma once

// voltaris-cli: parses the command line, sets up the settings, the prompts and the sub board, and
// runs the command. Returns the exit status.
int RunCli(int argc, char** argv);
