// SPDX-License-Identifier: GPL-3.0-or-later
// The built marevo-cli run through the shell as a script runs it: its exit
// status and what it wrote to standard output and standard error.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Files.h"

namespace marevo::cli_test {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Runs marevo-cli (or program, a build of it) with arguments and
// MAREVO_HOME=home, after the shell assignments in env; its output passes
// through files in scratch. A run ended by a signal has the status a shell
// gives it, 128 and the signal's number.
inline Result RunCli(const std::filesystem::path& home, const std::string& arguments,
                     const std::filesystem::path& scratch, const std::string& env = "",
                     const std::string& program = MAREVO_CLI) {
    const std::filesystem::path out = scratch / "stdout";
    const std::filesystem::path err = scratch / "stderr";
    const std::string command = env + " MAREVO_HOME=" + Quote(home.string()) + " " +
                                Quote(program) + " " + arguments + " >" + Quote(out.string()) +
                                " 2>" + Quote(err.string()) + " </dev/null";
    Result result;
    const int raw = std::system(command.c_str());
#ifndef _WIN32
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
#else
    result.status = raw;
#endif
    result.out = ReadWholeFile(out);
    result.err = ReadWholeFile(err);
    return result;
}

}  // namespace marevo::cli_test
