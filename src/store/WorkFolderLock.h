// SPDX-License-Identifier: GPL-3.0-or-later
// One writer per work folder. Every command that writes the archive holds
// the lock of its work folder, the window for as long as it shows the
// archive; a second writer is refused at once and told who holds it. The
// lock lives in the file Marevo.lock of the work folder and is released by
// the system when its process ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace marevo {

class FileLock;

inline constexpr const char* kLockFileName = "Marevo.lock";

// Another process holds the lock. what() says who, as its holder wrote it.
class ArchiveInUse : public std::runtime_error {
  public:
    ArchiveInUse(const std::filesystem::path& workFolder, const std::string& holder);
    const std::string& Holder() const { return holder_; }

  private:
    std::string holder_;
};

class WorkFolderLock {
  public:
    // Takes the lock of workFolder without waiting, for who ("the Marevo
    // window", "marevo-cli import"); the process id is added. Throws
    // ArchiveInUse when another process holds it, std::system_error when the
    // lock file can't be made (a read-only folder, say).
    static WorkFolderLock Take(const std::filesystem::path& workFolder, const std::string& who);

    WorkFolderLock(WorkFolderLock&&) noexcept;
    WorkFolderLock& operator=(WorkFolderLock&&) noexcept;
    ~WorkFolderLock();

    const std::filesystem::path& WorkFolder() const { return folder_; }

  private:
    WorkFolderLock(std::filesystem::path folder, std::unique_ptr<FileLock> lock);
    std::filesystem::path folder_;
    std::unique_ptr<FileLock> lock_;
};

}  // namespace marevo
