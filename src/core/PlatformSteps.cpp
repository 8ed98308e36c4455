// SPDX-License-Identifier: GPL-3.0-or-later
// What the platform layer does the same on every system: the watch a fault
// test may set over every step, and the steps' forms that only wrap the
// system's own (PlatformPosix.cpp, PlatformWindows.cpp).
#include "core/PlatformSteps.h"

#include <atomic>
#include <random>

#include "core/Files.h"

namespace marevo {
namespace {

// The fault hook that tests install; null means every step goes ahead, and it is atomic so a test
// can swap it while steps run on other threads.
std::atomic<FileStepHook> stepHook{nullptr};

// How many random names CreateTempBeside tries; on the last one CreateNewFile throws instead of
// returning none, so the loop always ends.
constexpr int kTempAttempts = 100;

// Calls what, which throws std::system_error, keeping its failure in ec.
template <typename What>
void Keeping(std::error_code& ec, What what) noexcept {
    // Cleared first, so ec holds a failure only when what threw.
    ec.clear();
    try {
        what();
    } catch (const std::system_error& error) {
        ec = error.code();
    } catch (...) {
        // Any other exception has no error code of its own, so it is reported as
        // not_enough_memory.
        ec = std::make_error_code(std::errc::not_enough_memory);
    }
}

}  // namespace

const char* StepName(FileStep step) {
    switch (step) {
        case FileStep::Open:
            return "open";
        case FileStep::Write:
            return "write";
        case FileStep::Sync:
            return "fsync";
        case FileStep::Resize:
            return "resize";
        case FileStep::Rename:
            return "rename";
        case FileStep::Link:
            return "link";
        case FileStep::Copy:
            return "copy";
        case FileStep::Remove:
            return "remove";
        case FileStep::MakeFolder:
            return "mkdir";
        case FileStep::SyncFolder:
            return "fsync folder";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "step";
}

void SetFileStepHookForTests(FileStepHook hook) {
    stepHook.store(hook);
}

int AskBeforeStep(FileStep step, const std::filesystem::path& path) {
    // Relaxed is enough: only the pointer itself is read, and no other data travels with it.
    const FileStepHook hook = stepHook.load(std::memory_order_relaxed);
    // The hook answers with an errno-style value, read in the generic category; 0 lets the step go
    // on.
    return hook == nullptr ? 0 : hook(step, path);
}

void BeforeStep(FileStep step, const std::filesystem::path& path, std::string_view attempt) {
    if (const int error = AskBeforeStep(step, path))
        throw FileError(error, path, attempt);
}

bool BeforeStep(FileStep step, const std::filesystem::path& path, std::error_code& ec) noexcept {
    ec.clear();
    if (const int error = AskBeforeStep(step, path)) {
        ec = std::error_code(error, std::generic_category());
        return false;
    }
    return true;
}

std::string RenameAttempt(const std::filesystem::path& from) {
    return "Can't rename " + NameOfPath(from.filename()) + " to";
}

File CreateTempBeside(const std::filesystem::path& target) {
    return CreateTempBeside(target, target);
}

File CreateTempBeside(const std::filesystem::path& target, const std::filesystem::path& placeOf) {
    std::random_device random;
    // Each attempt draws a fresh random number, so target "a.dat" may become "a.dat.3141.tmp" and
    // then another name if that one exists.
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path temp = target;
        temp += "." + std::to_string(random()) + ".tmp";
        // The hook is asked once per temp file, with the first name, so a test's fault stops the
        // whole creation and not just one try.
        if (attempt == 1)
            BeforeStep(FileStep::Open, temp, "Can't create");
        if (const std::optional<std::intptr_t> handle =
                CreateNewFile(temp, attempt == kTempAttempts)) {
            File file(temp, *handle);
            // Permissions come from placeOf, which can be a file other than the one the temp sits
            // beside.
            TakePermissionsOf(*handle, placeOf);
            return file;
        }
    }
}

namespace {

class NotPlainFileCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "marevo.file"; }
    std::string message(int kind) const override {
        // A kind outside the enum reaches no case and gets the general text below, as Other does.
        switch (static_cast<NotPlainFile>(kind)) {
            case NotPlainFile::Link:
                return "a symbolic link, not a plain file";
            case NotPlainFile::Pipe:
                return "a pipe, not a plain file";
            case NotPlainFile::Socket:
                return "a socket, not a plain file";
            case NotPlainFile::Device:
                return "a device, not a plain file";
            case NotPlainFile::Other:
                break;
        }
        return "not a plain file";
    }
};

}  // namespace

std::error_code NotPlainFileError(NotPlainFile kind) {
    // One static category object, because error codes compare their categories by identity.
    static const NotPlainFileCategory category;
    return {static_cast<int>(kind), category};
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec) noexcept {
    Keeping(ec, [&] { RenameFile(from, to); });
}

bool RemoveFile(const std::filesystem::path& path) {
    std::error_code ec;
    const bool removed = RemoveFile(path, ec);
    // Only a failure kept in ec throws; a false result with ec clear is returned as it is.
    if (ec)
        throw FileError(ec, path, "Can't remove");
    return removed;
}

void ResizeFile(const std::filesystem::path& path, std::uint64_t size,
                std::error_code& ec) noexcept {
    Keeping(ec, [&] { ResizeFile(path, size); });
}

// The standard library makes folders alike everywhere; only the hook is ours.
void CreateFolders(const std::filesystem::path& folder, std::error_code& ec) noexcept {
    // When the hook refuses, ec already holds its error and no folder is made.
    if (BeforeStep(FileStep::MakeFolder, folder, ec))
        std::filesystem::create_directories(folder, ec);
}

}  // namespace marevo
