// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli check, delete and move: the archive's soundness, and "Delete
// telex" and "Move telex" for scripts, with the window's code and safety.
#include <iostream>

#include "cli/Cli.h"
#include "store/ArchiveCheck.h"

namespace marevo::cli {
namespace {

int Check(Context& context) {
    // The check reads the files itself; opening the archive read-only takes
    // the settings and warns about what the folder table leaves out.
    const Archive& archive = context.OpenArchive();
    // What the table leaves out (told above as warnings) is no sound archive.
    bool sound = archive.problems().empty();
    for (const FolderCheck& folder : CheckArchive(archive.workFolder())) {
        const std::string where =
            folder.indexFile.empty()
                ? std::string("work folder")
                : folder.indexFile +
                      (folder.name.empty() ? "" : " (" + ForTerminal(folder.name) + ")");
        if (folder.findings.empty()) {
            std::cout << where << ": sound, " << folder.telexes << " telexes, " << folder.dataBytes
                      << " bytes\n";
        }
        for (const std::string& finding : folder.findings) {
            std::cout << where << ": " << ForTerminal(finding) << '\n';
            sound = false;
        }
        for (const std::string& note : folder.notes)
            std::cout << where << ": note: " << ForTerminal(note) << '\n';
    }
    return sound ? kExitDone : kExitFailure;
}

// The record of a folder that the command names; its index is loaded.
std::int32_t TelexArgument(Archive& archive, const std::string& folderArg,
                           const std::string& recordArg) {
    archive.LoadIndex(FolderArgument(archive, folderArg));
    return RecordArgument(archive.loadedFolder(), recordArg, folderArg);
}

// The folder a telex of folderArg may be moved to: as in the window's pop-up
// list, neither the search results nor the folder the telex is in.
int TargetArgument(const Archive& archive, const std::string& folderArg,
                   const std::string& targetArg) {
    const int target = FolderArgument(archive, targetArg);
    if (target == 0 || target == FolderArgument(archive, folderArg))
        throw UsageError("can't move a telex of folder " + folderArg + " to folder " + targetArg);
    return target;
}

// Shows folder as the window shows it before its commands act on it.
Archive& ShowFolder(Context& context, const std::string& who, const std::string& folderArg,
                    const std::function<void(Archive&)>& checkArguments) {
    Archive& archive = context.OpenArchiveForWriting(who, checkArguments);
    archive.OpenFolder(FolderArgument(archive, folderArg));
    return archive;
}

int Delete(Context& context, const std::string& folderArg, const std::string& recordArg) {
    Archive& archive =
        ShowFolder(context, "marevo-cli delete", folderArg,
                   [&](Archive& table) { TelexArgument(table, folderArg, recordArg); });
    archive.DeleteTelex(RecordArgument(archive.loadedFolder(), recordArg, folderArg));
    return kExitDone;
}

int Move(Context& context, const std::string& folderArg, const std::string& recordArg,
         const std::string& targetArg) {
    Archive& archive = ShowFolder(context, "marevo-cli move", folderArg, [&](Archive& table) {
        TelexArgument(table, folderArg, recordArg);
        TargetArgument(table, folderArg, targetArg);
    });
    const std::int32_t record = RecordArgument(archive.loadedFolder(), recordArg, folderArg);
    archive.MoveTelex(record, TargetArgument(archive, folderArg, targetArg));
    return kExitDone;
}

struct ArchiveArguments {
    std::string folder, record, target;
};

}  // namespace

void AddArchiveCommands(CLI::App& app, Context& context) {
    auto* check = app.add_subcommand(
        "check",
        "read every folder's index and data file and say what does not add up; exit 1 when "
        "anything doesn't");
    WhenChosen(check, context, [&context] { return Check(context); });

    auto arguments = std::make_shared<ArchiveArguments>();
    auto* remove = app.add_subcommand("delete", "delete a telex, as \"Delete telex\" does");
    AddFolderOption(remove, arguments->folder);
    remove->add_option("RECORD", arguments->record, "record number, as list prints it")
        ->required()
        ->check(NotEmpty());
    WhenChosen(remove, context, [&context, arguments] {
        return Delete(context, arguments->folder, arguments->record);
    });

    auto* move =
        app.add_subcommand("move", "move a telex to another folder, as \"Move telex\" does");
    AddFolderOption(move, arguments->folder);
    move->add_option("RECORD", arguments->record, "record number, as list prints it")
        ->required()
        ->check(NotEmpty());
    move->add_option("TARGET", arguments->target, "the folder it goes to")
        ->required()
        ->check(NotEmpty());
    WhenChosen(move, context, [&context, arguments] {
        return Move(context, arguments->folder, arguments->record, arguments->target);
    });
}

}  // namespace marevo::cli
