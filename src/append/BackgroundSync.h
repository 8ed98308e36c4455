// SPDX-License-Identifier: GPL-3.0-or-later
// Data files put on the disk while a run goes on. A re-filter writes a few
// hundred megabytes; synced only at its end, the run would then wait for all
// of it at once. A thread syncs each file handed to it again and again, through
// its own handle, while the run writes on, so that the run's own Sync at the
// end finds little left to do. A sync that fails is kept: the system may tell
// of a lost write only once, and only to this thread, so the run asks for it
// (FailureOf) before it trusts its own Sync.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "core/Platform.h"

namespace marevo {

class BackgroundSync {
  public:
    BackgroundSync() = default;
    ~BackgroundSync() { Stop(); }
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // Adds an existing file to those synced; the thread starts with the first.
    // A file that can't be opened is left out.
    void Add(const std::filesystem::path& path) noexcept;
    // Stops the syncing and returns once no sync is under way and the files
    // are closed again.
    void Stop() noexcept;
    // The first failed sync of the file at path, or null. After Stop.
    std::exception_ptr FailureOf(const std::filesystem::path& path) const;

  private:
    struct Synced {
        std::filesystem::path path;
        File file;
    };

    void Run();
    bool Stopping() const;

    mutable std::mutex mutex_;
    // A plain condition variable and flag: the stop-token wait of
    // condition_variable_any hung now and then under MinGW's threads.
    std::condition_variable wake_;
    bool stopping_ = false;     // under mutex_
    std::deque<Synced> files_;  // added to under mutex_, emptied only by Stop
    std::map<std::filesystem::path, std::exception_ptr> failures_;  // under mutex_
    std::thread thread_;
};

}  // namespace marevo
