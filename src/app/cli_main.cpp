// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli: the archive of a work folder from a shell, for scripts and for
// machines without a display. Each command runs the code of the window's
// command, minus its questions and boxes.
#include "cli/Cli.h"

int main(int argc, char** argv) {
    return marevo::cli::RunCommandLine(argc, argv);
}
