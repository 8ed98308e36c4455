// SPDX-License-Identifier: GPL-3.0-or-later
// One run's hold on an archive: the work folder's lock, the archive read from
// that folder, and why it is read-only when it is. The window and marevo-cli
// open, take over and close an archive through this alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/Archive.h"
#include "store/WorkFolderLock.h"

namespace marevo {

class ArchiveSession {
  public:
    enum class Access {
        // No lock: nothing is created, rewritten or deleted (a reading command).
        Read,
        // The lock, or ArchiveInUse (another writer holds it) or
        // std::system_error (the lock file can't be made) thrown, with
        // nothing read (a writing command).
        Write,
        // The lock when it can be had, else read-only, saying why and who
        // holds it (the window, which may look where it may not write).
        WriteWhenFree,
    };

    ArchiveSession() = default;
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    // Opens the archive of workFolder, a full path, and reads its folder
    // table (Archive::ReadFolderTable; the damage found is in Problems()).
    // who names this writer to others ("the Marevo window"); readReason says
    // why a Read archive is read-only. keepSearchResults: see Archive. The
    // archive object stays the same one: what was loaded of another work
    // folder is forgotten, so that nothing of it is written here.
    void Open(const std::filesystem::path& workFolder, Access access, const std::string& who,
              const std::string& readReason = {}, bool keepSearchResults = false);
    // Tries again for the lock that another writer held (Holder()), as
    // WriteWhenFree does. True when this session may write now; the caller
    // then reads the table again, since the other writer changed the files.
    bool TakeOverWhenFree();
    // After a take-over whose reading failed: writes nothing again, because
    // what it holds may not be what is on disk. The lock is released and
    // holder is kept as the one to wait for.
    void StayReadOnly(const std::string& why, const std::string& holder);
    // Lets go of the archive for a work folder that holds none: the lock is
    // released, the table emptied to the search results and the totals made
    // 0. Nothing is read or written.
    void CloseFor(const std::filesystem::path& workFolder);

    Archive& archive() { return archive_; }
    const Archive& archive() const { return archive_; }
    bool ReadOnly() const { return archive_.readOnly(); }
    const std::string& ReadOnlyReason() const { return archive_.readOnlyReason(); }
    const std::vector<Damage>& Problems() const { return archive_.problems(); }
    // Who held the lock when this session could not take it; "" when it
    // could, or never asked.
    const std::string& Holder() const { return holder_; }
    // Whether this session holds the work folder's lock.
    bool HoldsLock() const { return lock_.has_value(); }

  private:
    // Takes the lock for who when access asks for it, setting read-only and
    // its reason as access says.
    void TakeLock(Access access, const std::string& readReason);

    Archive archive_;
    std::optional<WorkFolderLock> lock_;
    std::string who_;
    std::string holder_;
};

}  // namespace marevo
