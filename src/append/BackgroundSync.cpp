// SPDX-License-Identifier: GPL-3.0-or-later
#include "append/BackgroundSync.h"

#include <chrono>
#include <vector>

namespace marevo {
namespace {

// A round of syncs starts this long after the last: a short run is over
// before the first, and costs no more than the thread.
constexpr std::chrono::milliseconds kPause{20};

}  // namespace

void BackgroundSync::Add(const std::filesystem::path& path) noexcept {
    try {
        File file(path, File::Mode::Update);
        std::lock_guard lock(mutex_);
        files_.push_back({path, std::move(file)});
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
    } catch (...) {
        // Not synced early: the run's own Sync does all of it.
    }
}

void BackgroundSync::Stop() noexcept {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();  // wakes the thread from its pause
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    files_.clear();  // no handle of its own is left open on the files
}

std::exception_ptr BackgroundSync::FailureOf(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(path);
    return found == failures_.end() ? nullptr : found->second;
}

bool BackgroundSync::Stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void BackgroundSync::Run() {
    std::vector<Synced*> files;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kPause, [this] { return stopping_; });
            if (stopping_)
                return;
            files.clear();
            for (Synced& synced : files_) files.push_back(&synced);
        }
        // Synced without the lock: Add doesn't wait for a sync.
        for (Synced* synced : files) {
            if (Stopping())
                return;
            try {
                synced->file.Sync();
            } catch (...) {
                std::lock_guard lock(mutex_);
                failures_.emplace(synced->path, std::current_exception());
            }
        }
    }
}

}  // namespace marevo
