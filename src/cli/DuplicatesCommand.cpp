// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli duplicates: the pairs of telexes of equal time that the window's
// duplicate checker would stop at, read-only.
#include <cstdio>
#include <iostream>

#include "cli/Cli.h"
#include "core/Dates.h"
#include "duplicates/DuplicateCheck.h"

namespace marevo::cli {
namespace {

// yyyy-mm-dd hh:mm:ss of a day number, to the nearest second.
std::string IsoTime(double date) {
    const DateParts parts = SplitDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month,
                  parts.day, parts.hour, parts.minute, parts.second);
    return text;
}

int Duplicates(Context& context, const std::string& folderArg) {
    Archive& archive = context.OpenArchive();
    const int folder = FolderArgument(archive, folderArg);
    archive.SetShownFolder(folder);
    archive.LoadFolder(folder);
    DuplicateCheck check(archive);
    int pairs = 0;
    while (check.Next()) {
        ++pairs;
        std::cout << check.Upper() << '\t' << check.Lower() << '\t' << IsoTime(check.Time()) << '\t'
                  << (check.Identical() ? "identical" : "different") << '\n';
    }
    return pairs > 0 ? kExitDone : kExitFailure;
}

}  // namespace

void AddDuplicatesCommand(CLI::App& app, Context& context) {
    auto folder = std::make_shared<std::string>();
    auto* command = app.add_subcommand(
        "duplicates",
        "the pairs of telexes of equal time, newest first, as the duplicate checker shows them: "
        "the two record numbers, the time (yyyy-mm-dd hh:mm:ss) and \"identical\" or "
        "\"different\", separated by tabs; exit status 1 when there are none");
    AddFolderOption(command, *folder);
    WhenChosen(command, context, [&context, folder] { return Duplicates(context, *folder); });
}

}  // namespace marevo::cli
