// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, taking over and closing the archive of a work folder.
#include "session/ArchiveSession.h"

#include <system_error>

namespace marevo {

void ArchiveSession::TakeLock(Access access, const std::string& readReason) {
    lock_.reset();
    holder_.clear();
    archive_.MakeWritable();
    switch (access) {
        case Access::Read:
            archive_.MakeReadOnly(readReason);
            return;
        case Access::Write:
            lock_ = WorkFolderLock::Take(archive_.workFolder(), who_);
            return;
        case Access::WriteWhenFree:
            try {
                lock_ = WorkFolderLock::Take(archive_.workFolder(), who_);
            } catch (const ArchiveInUse& error) {
                // A second window on an archive, or a script writing it:
                // this one may look, not write.
                holder_ = error.Holder().empty() ? std::string("another Marevo") : error.Holder();
                archive_.MakeReadOnly("it is in use by " + holder_);
            } catch (const std::system_error& error) {
                archive_.MakeReadOnly("its folder can't be written (" + error.code().message() +
                                      ")");
            }
            return;
    }
}

void ArchiveSession::Open(const std::filesystem::path& workFolder, Access access,
                          const std::string& who, const std::string& readReason,
                          bool keepSearchResults) {
    // Reading the table forgets the loaded folder, which belongs to the work
    // folder left.
    archive_.SetWorkFolder(workFolder);
    archive_.KeepSearchResults(keepSearchResults);
    who_ = who;
    TakeLock(access, readReason);
    archive_.ReadFolderTable();
}

bool ArchiveSession::TakeOverWhenFree() {
    TakeLock(Access::WriteWhenFree, {});
    return !archive_.readOnly();
}

void ArchiveSession::StayReadOnly(const std::string& why, const std::string& holder) {
    lock_.reset();
    archive_.MakeReadOnly(why);
    holder_ = holder;
}

void ArchiveSession::CloseFor(const std::filesystem::path& workFolder) {
    lock_.reset();
    // No archive here, so none that another program holds.
    holder_.clear();
    archive_.CloseFor(workFolder);
}

}  // namespace marevo
