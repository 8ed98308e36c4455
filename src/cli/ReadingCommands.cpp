// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli folders, list, show and search: reading the archive.
#include <iostream>

#include "cli/Cli.h"
#include "core/Files.h"
#include "core/Text.h"
#include "search/FindInFolder.h"
#include "store/IndexFile.h"

namespace fs = std::filesystem;

namespace marevo::cli {
namespace {

// The telexes and data-file bytes of a folder as its files say, "?" where a
// file can't tell.
void ReadCounts(const Archive& archive, const FolderRecord& record, std::string& count,
                std::string& bytes) {
    // The record count comes from the index file's header alone. Any exception, such as a missing
    // or damaged index, is swallowed and leaves count at the "?" the caller set. It is a separate
    // try from the byte count, so a broken index still lets the data file's size be shown.
    try {
        const fs::path index = archive.PathOf(record.indexFile);
        count = std::to_string(ParseIndexHeader(ReadWholeFile(index), index).recordCount);
    } catch (const std::exception&) {
    }
    // The byte count is the data file's size on disk. A failure leaves bytes unchanged, at "?",
    // without stopping the listing of the other folders.
    try {
        bytes = std::to_string(fs::file_size(archive.PathOf(record.dataFile)));
    } catch (const std::exception&) {
    }
}

int Folders(Context& context) {
    const Archive& archive = context.OpenArchive();
    // Every element of the table is printed, from 0 upward, in table order. The number printed is
    // the one the other commands accept as FOLDER.
    for (int folder = 0; folder < archive.folderCount(); ++folder) {
        const FolderRecord& record = archive.folder(folder);
        std::string count = "?";
        std::string bytes = "?";
        // An absent folder is reported as 0 telexes and 0 bytes, and its files are never opened.
        // It never shows "?".
        if (archive.Absent(folder)) {
            count = bytes = "0";
        } else {
            ReadCounts(archive, record, count, bytes);
        }
        std::cout << folder << '\t' << ForTerminal(record.name) << '\t' << count << '\t' << bytes
                  << '\n';
    }
    return kExitDone;
}

int List(Context& context, const std::string& folderArg) {
    Archive& archive = context.OpenArchive();
    // Only the index is loaded here. show and search load the whole folder.
    archive.LoadIndex(FolderArgument(archive, folderArg));
    const FolderIndex& index = archive.loadedFolder().index;
    // Only the first recordCount entries of dateOrder are printed, in the order dateOrder holds
    // them.
    PrintRecords(archive.loadedFolder(),
                 std::vector<std::int32_t>(index.dateOrder.begin(),
                                           index.dateOrder.begin() + index.recordCount));
    return kExitDone;
}

int Show(Context& context, const std::string& folderArg, const std::string& recordArg) {
    Archive& archive = context.OpenArchive();
    archive.LoadFolder(FolderArgument(archive, folderArg));
    const std::int32_t record = RecordArgument(archive.loadedFolder(), recordArg, folderArg);
    const std::string_view text = archive.loadedFolder().TelexText(record);
    // An empty text is accepted only for a record whose stored length is 3. Any other empty text
    // is reported as damage to the data file of the loaded folder's textFolder, which is named in
    // the error.
    if (text.empty() &&
        archive.loadedFolder().index.records[static_cast<std::size_t>(record)].length != 3) {
        throw DamagedFile(
            archive.PathOf(archive.folder(archive.loadedFolder().textFolder).dataFile),
            "record " + recordArg + " lies outside the data file");
    }
    // The text is written as raw bytes with its explicit size, not passed through ForTerminal.
    // Stored bytes, embedded nulls included, reach standard output unchanged.
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return kExitDone;
}

int Search(Context& context, const std::string& folderArg, const std::string& query) {
    // An empty query is refused before the archive is opened.
    if (query.empty())
        throw UsageError("search needs a text to find");
    // The query is converted to CP1252 and lowered once here; FindInFolder is given it in that
    // form. BuildTextMap runs after LoadFolder and before the search.
    const std::string wanted = LowerCase(Cp1252Argument(query, "QUERY"));
    Archive& archive = context.OpenArchive();
    archive.LoadFolder(FolderArgument(archive, folderArg));
    archive.BuildTextMap();
    const std::vector<std::int32_t> hits = FindInFolder(archive.loadedFolder(), wanted);
    PrintRecords(archive.loadedFolder(), hits);
    // No hits gives the failure exit status, even though the run itself succeeded.
    return hits.empty() ? kExitFailure : kExitDone;
}

// Keeps the values of a command's positional arguments alive until it runs.
struct ReadingArguments {
    // Only one subcommand runs per invocation, so list, show and search share these fields. second
    // is RECORD for show and QUERY for search.
    std::string folder, second;
};

}  // namespace

void AddReadingCommands(CLI::App& app, Context& context) {
    auto* folders = app.add_subcommand("folders",
                                       "one line per folder: element number, name, telexes and "
                                       "data-file bytes, separated by tabs");
    WhenChosen(folders, context, [&context] { return Folders(context); });

    // The options bind to fields of this object by reference. Each lambda holds the shared_ptr,
    // which keeps it alive after this function returns.
    auto arguments = std::make_shared<ReadingArguments>();
    auto* list = app.add_subcommand(
        "list", "one line per telex, newest first: record number, a tab and its caption");
    AddFolderOption(list, arguments->folder);
    WhenChosen(list, context, [&context, arguments] { return List(context, arguments->folder); });

    auto* show = app.add_subcommand("show", "the stored text of a telex, as bytes");
    AddFolderOption(show, arguments->folder);
    show->add_option("RECORD", arguments->second, "record number, as list prints it")
        ->required()
        ->check(NotEmpty());
    WhenChosen(show, context, [&context, arguments] {
        return Show(context, arguments->folder, arguments->second);
    });

    auto* search = app.add_subcommand(
        "search", "the telexes holding QUERY (any letter case), newest first, as list prints them");
    AddFolderOption(search, arguments->folder);
    search->add_option("QUERY", arguments->second, "the text to find")->required();
    WhenChosen(search, context, [&context, arguments] {
        return Search(context, arguments->folder, arguments->second);
    });
}

}  // namespace marevo::cli
