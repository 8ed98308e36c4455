// SPDX-License-Identifier: GPL-3.0-or-later
// The archive check. It reads the files itself rather than through the
// folder table, so that a folder the table leaves out is checked too.
#include "store/ArchiveCheck.h"

#include <algorithm>
#include <system_error>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/StagedFiles.h"

namespace marevo {
namespace {

constexpr std::string_view kTelexEnd = "@@@";

// A file of the archive that is no plain file (a link, a pipe, a device) is
// read no more than the folder table reads it: it is named as it is.
void RefuseNoPlainFile(const std::filesystem::path& path) {
    if (const std::error_code kind = NotPlainFileAt(path))
        throw FileError(kind, path, "Can't read");
}

struct Span {
    std::int64_t start, end;  // 0-based, end exclusive
    std::int32_t record;
};

std::string Range(const Span& span) {
    return "bytes " + std::to_string(span.start + 1) + " to " + std::to_string(span.end);
}

// The records against the data file: outside it, without their marker,
// overlapping each other, and the text between and after them that no record
// lists.
void CheckRecords(const FolderIndex& index, const std::string& data, FolderCheck& check) {
    const auto size = static_cast<std::int64_t>(data.size());
    std::vector<Span> spans;
    for (std::int32_t r = 0; r < index.recordCount; ++r) {
        const IndexRecord& record = index.records[static_cast<std::size_t>(r)];
        const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
        const std::int64_t end = start + record.length;
        const std::string which = "record " + std::to_string(r);
        if (std::string why = TimeNotDate(record, r); !why.empty())
            check.findings.push_back(std::move(why));
        if (record.length < static_cast<std::int32_t>(kTelexEnd.size()) || start < 0 ||
            end > size) {
            check.findings.push_back(which + " lies outside the data file (starts at " +
                                     std::to_string(record.position) + ", " +
                                     std::to_string(record.length) + " bytes; the file has " +
                                     std::to_string(size) + ")");
            continue;
        }
        if (std::string_view(data).substr(static_cast<std::size_t>(end) - kTelexEnd.size(),
                                          kTelexEnd.size()) != kTelexEnd) {
            check.findings.push_back(which + " doesn't end in \"@@@\"");
        }
        spans.push_back({start, end, r});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    std::int64_t covered = 0;  // end of the text listed so far
    const Span* last = nullptr;
    for (const Span& span : spans) {
        if (span.start < covered && last != nullptr) {
            check.findings.push_back("records " + std::to_string(last->record) + " and " +
                                     std::to_string(span.record) + " overlap");
        } else if (span.start > covered) {
            check.findings.push_back(Range({covered, span.start, -1}) + " belong to no telex");
        }
        if (span.end > covered) {
            covered = span.end;
            last = &span;
        }
    }
    if (covered < size) {
        // An append cut off before the index listed it leaves this; behind
        // sound records it harms nothing. Behind damaged ones it may be what
        // they lost.
        std::vector<std::string>& told = check.findings.empty() ? check.notes : check.findings;
        told.push_back(Range({covered, size, -1}) +
                       " at the end belong to no telex (left by an interrupted run; the next "
                       "telex stored in the folder takes their place)");
    }
}

FolderCheck CheckFolder(const std::filesystem::path& workFolder,
                        const std::filesystem::path& indexPath) {
    FolderCheck check;
    check.indexFile = NameOfPath(indexPath.filename());
    std::string bytes;
    IndexHeader header;
    try {
        RefuseNoPlainFile(indexPath);
        bytes = ReadWholeFile(indexPath);
        header = ParseIndexHeader(bytes, indexPath);
    } catch (const DamagedFile& error) {
        check.findings.push_back("the index is damaged: " + error.Reason());
        return check;
    } catch (const std::system_error& error) {
        check.findings.push_back("the index can't be read: " + error.code().message());
        return check;
    }
    check.name = header.folder.name;
    check.telexes = static_cast<long long>(header.recordCount);
    FolderIndex index;
    try {
        index = ParseIndexRecords(bytes, indexPath);
    } catch (const DamagedFile& error) {
        check.findings.push_back("the index is damaged: " + error.Reason());
        return check;
    }
    const Archive names(workFolder);
    std::filesystem::path dataPath;
    try {
        names.PathOf(header.folder.indexFile);
        dataPath = names.PathOf(header.folder.dataFile);
    } catch (const DamagedFile& error) {
        check.findings.push_back("the index names an unsafe file: " + error.Reason());
        return check;
    }
    std::string data;
    try {
        RefuseNoPlainFile(dataPath);
        data = ReadWholeFile(dataPath);
    } catch (const std::system_error& error) {
        check.findings.push_back("its data file " + header.folder.dataFile +
                                 " can't be read: " + error.code().message());
        return check;
    }
    check.dataBytes = static_cast<long long>(data.size());
    CheckRecords(index, data, check);
    return check;
}

// The pair a restore of a folder would put back (its data backup with the
// index backup, or with the index a cut-off restore had put back), when it
// is not whole: the restore refuses it, and the user is told before.
void CheckBackupPair(const FoundIndexFiles& files, FolderCheck& backups) {
    std::filesystem::path data = files.data, index = files.index;
    data += ".Bak";
    index += ".Bak";
    std::error_code ec;
    if (!std::filesystem::exists(data, ec))
        return;
    if (!std::filesystem::exists(index, ec))
        index = files.found;
    const std::string pair =
        NameOfPath(data.filename()) + " with " + NameOfPath(index.filename()) + ": ";
    try {
        RefuseNoPlainFile(index);
        RefuseNoPlainFile(data);
        const std::string why =
            RecordsNotWhole(ParseIndexRecords(ReadWholeFile(index), index), ReadWholeFile(data));
        if (!why.empty())
            backups.findings.push_back(pair + why + "; restore won't put them back");
    } catch (const DamagedFile& error) {
        backups.findings.push_back(pair + NameOfPath(error.File().filename()) + " is damaged (" +
                                   error.Reason() + "); restore won't put them back");
    } catch (const std::system_error& error) {
        backups.findings.push_back(pair + "can't be read: " + error.code().message());
    }
}

// A name the opening gives a file it sets aside: ".damaged", or ".damaged"
// and a number.
bool SetAsideName(const std::string& name) {
    const std::size_t at = name.rfind(".damaged");
    return at != std::string::npos && at > 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at) + 8, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Files set aside as damaged hold telexes no folder shows; staged files are
// what a change cut off by a crash left, until a writer opens the archive.
void NameLeftovers(const std::filesystem::path& workFolder, FolderCheck& check) {
    std::vector<std::string> aside, staged, foreign;
    for (const auto& entry : std::filesystem::directory_iterator(workFolder)) {
        const std::string name = NameOfPath(entry.path().filename());
        if (!SetAsideName(name) && !IsStagedName(name))
            continue;
        // Marevo sets aside and stages plain files only; anything else of
        // such a name is none of its own, and no opening finishes it.
        if (const std::error_code kind = NotPlainFileAt(entry.path());
            kind && kind != std::errc::is_a_directory)
            foreign.push_back(name + " is " + kind.message() +
                              ", which no change of Marevo leaves (move it out of the work "
                              "folder)");
        else if (SetAsideName(name))
            aside.push_back(name);
        else
            staged.push_back(name);
    }
    std::sort(aside.begin(), aside.end());
    std::sort(staged.begin(), staged.end());
    std::sort(foreign.begin(), foreign.end());
    for (const std::string& name : aside) {
        check.findings.push_back(name +
                                 " was set aside as damaged: the telexes it holds are in no "
                                 "folder (look into it, then move it out of the work folder)");
    }
    for (const std::string& name : staged) {
        check.findings.push_back(name +
                                 " is left by a change cut off by a crash; the next time the "
                                 "archive is opened for writing finishes or undoes it");
    }
    for (std::string& finding : foreign) check.findings.push_back(std::move(finding));
}

}  // namespace

std::vector<FolderCheck> CheckArchive(const std::filesystem::path& workFolder) {
    std::vector<FolderCheck> checks;
    std::vector<FoundIndexFiles> files;
    std::vector<std::size_t> checkOf;  // the check of each of files
    const Archive names(workFolder);
    for (const std::filesystem::path& index : IndexFilesInOrder(workFolder)) {
        checks.push_back(CheckFolder(workFolder, index));
        try {
            RefuseNoPlainFile(index);
            const FolderRecord record = ParseIndexHeader(ReadWholeFile(index), index).folder;
            files.push_back({index, names.PathOf(record.indexFile), names.PathOf(record.dataFile)});
            checkOf.push_back(checks.size() - 1);
        } catch (const std::exception&) {
            // Told by its own check.
        }
    }
    // An index naming another folder's files is left out of the table.
    const std::vector<std::size_t> chosen = FoldersOfSameFiles(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (chosen[i] == i)
            continue;
        checks[checkOf[i]].findings.push_back(
            "names the files of " + NameOfPath(files[chosen[i]].found.filename()) +
            ": it is left out of the folder table, so that no telex of that folder is lost");
    }

    FolderCheck backups;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(workFolder)) {
        const std::string name = NameOfPath(entry.path().filename());
        if (MatchesPattern(name, "*.Tx1.Bak") || MatchesPattern(name, "*.Tx2.Bak"))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) {
        backups.findings.push_back(name +
                                   " is a backup left by an interrupted re-filter "
                                   "(marevo-cli restore puts its folder back)");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (chosen[i] == i)
            CheckBackupPair(files[i], backups);
    }
    NameLeftovers(workFolder, backups);
    if (!backups.findings.empty())
        checks.push_back(std::move(backups));
    return checks;
}

}  // namespace marevo
