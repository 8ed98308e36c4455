// SPDX-License-Identifier: GPL-3.0-or-later
// What the system files of the platform layer (PlatformPosix.cpp,
// PlatformWindows.cpp) share, in PlatformSteps.cpp: the fault hook asked
// before a step, and the failure texts that read the same on every system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/Platform.h"

namespace marevo {

// Asks the hook before step on path; when it says the step fails, throws the
// failure the step itself would (FileError naming path, after attempt).
void BeforeStep(FileStep step, const std::filesystem::path& path, std::string_view attempt);
// The same for a step that keeps its failure in ec: false, with ec set, when
// the hook says it fails; ec is cleared otherwise.
bool BeforeStep(FileStep step, const std::filesystem::path& path, std::error_code& ec) noexcept;

// What a failed rename of from says before the target's name.
std::string RenameAttempt(const std::filesystem::path& from);

// Creates temp, which must be a new file, open for writing: its handle, or
// none when a file of that name is there already, unless lastTry (a failure
// then too). Throws std::system_error naming temp.
std::optional<std::intptr_t> CreateNewFile(const std::filesystem::path& temp, bool lastTry);

// Gives the new file open as handle the permissions of the plain file model,
// when there is one; does nothing where the system or the file system keeps
// none.
void TakePermissionsOf(std::intptr_t handle, const std::filesystem::path& model) noexcept;

}  // namespace marevo
