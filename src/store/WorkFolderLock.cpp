// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WorkFolderLock.h"

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "core/Platform.h"

namespace marevo {

ArchiveInUse::ArchiveInUse(const std::filesystem::path& workFolder, const std::string& holder)
    : std::runtime_error("The archive in " + NameOfPath(workFolder) + " is in use by " +
                         (holder.empty() ? std::string("another Marevo") : holder) +
                         "; nothing was changed."),
      holder_(holder) {}

WorkFolderLock WorkFolderLock::Take(const std::filesystem::path& workFolder,
                                    const std::string& who) {
    const std::filesystem::path path = workFolder / kLockFileName;
    std::optional<FileLock> lock = FileLock::TryLock(path);
    if (!lock) {
        // The holder writes its name just after it took the lock; a moment
        // is given for that. Who holds it is a courtesy, that it is held is
        // what counts.
        std::string holder;
        // The name is read up to 20 times, 10 ms apart after the first read, which is about 190 ms
        // at most. A failed read counts as no name yet, and the refusal is thrown either way.
        for (int attempt = 0; attempt < 20 && holder.empty(); ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            try {
                holder = ReadLockOwner(path);
            } catch (const std::exception&) {
            }
        }
        throw ArchiveInUse(workFolder, holder);
    }
    // The owner is written only once the lock is held, which is why a refused process may briefly
    // read no name.
    lock->WriteOwner(who + " (process " + std::to_string(CurrentProcessId()) + ")");
    return WorkFolderLock(workFolder, std::make_unique<FileLock>(std::move(*lock)));
}

WorkFolderLock::WorkFolderLock(std::filesystem::path folder, std::unique_ptr<FileLock> lock)
    : folder_(std::move(folder)), lock_(std::move(lock)) {}

// These are defaulted here, where FileLock is a complete type, because unique_ptr's deleter needs
// the full type.
WorkFolderLock::WorkFolderLock(WorkFolderLock&&) noexcept = default;
WorkFolderLock& WorkFolderLock::operator=(WorkFolderLock&&) noexcept = default;
WorkFolderLock::~WorkFolderLock() = default;

}  // namespace marevo
