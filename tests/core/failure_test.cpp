// SPDX-License-Identifier: GPL-3.0-or-later
// How a failure is worded for the user: what was being done, the file, the
// system's description, the same in the window (lines) and the terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/Failure.h"

namespace marevo {
namespace {

TEST(FailureTextTest, EachKindOfFailureNamesItsFileAndDescription) {
    const FileFailure file(ENOSPC, "/w/Default.Tx2", "Can't replace");
    const DamagedFile damaged("/w/Crew.Tx2", "not an index file");
    const std::filesystem::filesystem_error listing(
        "directory_iterator::directory_iterator", "/media/floppy",
        std::make_error_code(std::errc::permission_denied));
    const std::system_error bare(std::make_error_code(std::errc::io_error), "Can't sync");
    const std::logic_error other("no folder 7");

    const std::pair<const std::exception*, const char*> cases[] = {
        {&file, "Delete telex failed\nCan't replace /w/Default.Tx2\nNo space left on device"},
        {&damaged, "Delete telex failed\nDamaged file /w/Crew.Tx2\nnot an index file"},
        {&listing, "Delete telex failed\n/media/floppy\nPermission denied"},
        {&bare, "Delete telex failed\nCan't sync\nInput/output error"},
        {&other, "Delete telex failed\nno folder 7"},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(FailureText("Delete telex", *error), expected);

    // One line for the terminal; no "failed" line when nothing is named.
    EXPECT_EQ(FailureText("import", file, ": "),
              "import failed: Can't replace /w/Default.Tx2: No space left on device");
    EXPECT_EQ(FailureText("", file), "Can't replace /w/Default.Tx2\nNo space left on device");
    // The exception's own text keeps its usual wording.
    EXPECT_STREQ(file.what(), "Can't replace /w/Default.Tx2: No space left on device");
}

}  // namespace
}  // namespace marevo
