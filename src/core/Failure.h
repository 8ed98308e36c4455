// SPDX-License-Identifier: GPL-3.0-or-later
// The failures of the archive library and how they are told to the user, in
// the window and in marevo-cli alike: what was being done, the file it
// concerned, and the system's own description of what went wrong.
#pragma once

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace marevo {

// A file-system call that failed on a file: what was tried ("Can't create"),
// the file, and the system's error code. what() reads "Can't create FILE:
// description", as std::system_error words it.
class FileFailure : public std::system_error {
public:
    FileFailure(std::error_code code, std::filesystem::path file, std::string attempt);
    FileFailure(int errorNumber, std::filesystem::path file, std::string attempt)
        : FileFailure(std::error_code(errorNumber, std::generic_category()), std::move(file),
                      std::move(attempt)) {}
    const std::filesystem::path& File() const { return file_; }
    const std::string& Attempt() const { return attempt_; }

private:
    std::filesystem::path file_;
    std::string attempt_;
};

// A rename that was made, but whose folder the system could not put on the
// disk: the new name stands for now, and a crash may still undo it. Whoever
// undoes a failed step must not take the old name for the one in place.
class FolderNotSynced : public FileFailure {
public:
    using FileFailure::FileFailure;
};

// A stored file that can't be what it claims to be: wrong magic, too short,
// a count or position outside the file.
class DamagedFile : public std::runtime_error {
public:
    DamagedFile(const std::filesystem::path& file, const std::string& reason);
    const std::filesystem::path& File() const { return file_; }
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path file_;
    std::string reason_;
};

// The failure as the user reads it. The lines are: doing, followed by
// "failed" (left out when doing is empty); what was tried on which file; the
// system's description. They are joined by separator: a line break in a
// message box, ": " on one line of a terminal.
std::string FailureText(std::string_view doing, const std::exception& error,
                        std::string_view separator = "\n");

}  // namespace marevo
