// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file writes replace the old file or leave it complete, also when two
// processes rewrite one file at once.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-files-" + std::to_string(CurrentProcessId()) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The names in the folder: what a write left behind.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(FilesTest, WriteReplacesAndReadsBack) {
    const fs::path file = dir_ / "a.bin";
    WriteFileAtomic(file, std::string("one\0two", 7));
    EXPECT_EQ(ReadWholeFile(file), std::string("one\0two", 7));
    WriteFileAtomic(file, "");
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.bin"});
    WriteFileAtomic(file, "0123456789");
    EXPECT_EQ(ReadFileHead(file, 4), "0123");
    EXPECT_EQ(ReadFileHead(file, 100), "0123456789");
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWhole) {
    const fs::path file = dir_ / "Default.Tx2";
    WriteFileAtomic(file, "old content");
    {
        FailingWritesForTests failing({"Default.Tx2"});
        try {
            WriteFileAtomic(file, "new content");
            FAIL() << "the write should have failed";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::no_space_on_device);
            EXPECT_NE(std::string(e.what()).find("Default.Tx2"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadWholeFile(file), "old content");

    // A folder standing at the name: the replacement itself fails.
    fs::create_directories(dir_ / "Crew.Tx2" / "held");
    EXPECT_THROW(WriteFileAtomic(dir_ / "Crew.Tx2", "new"), std::system_error);
    EXPECT_TRUE(fs::exists(dir_ / "Crew.Tx2" / "held"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Crew.Tx2", "Default.Tx2"}));
}

TEST_F(FilesTest, MissingFileNamesItInTheError) {
    try {
        ReadWholeFile(dir_ / "nothing.Tx1");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find("nothing.Tx1"), std::string::npos);
    }
}

// Writers that run at once: each a process of its own where fork exists,
// threads on Windows.
class Writers {
  public:
    void Start(const std::function<bool()>& writer) {
#ifdef _WIN32
        ++running_;
        threads_.emplace_back([this, writer] {
            if (!writer())
                failed_ = true;
            --running_;
        });
#else
        const pid_t pid = ::fork();
        if (pid == 0)
            std::_Exit(writer() ? 0 : 1);  // no test framework teardown in the child
        ASSERT_GT(pid, 0);
        pids_.push_back(pid);
#endif
    }
    bool Running() {
#ifdef _WIN32
        return running_ > 0;
#else
        for (auto it = pids_.begin(); it != pids_.end();) {
            int status = 0;
            if (::waitpid(*it, &status, WNOHANG) == 0) {
                ++it;
                continue;
            }
            failed_ = failed_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            it = pids_.erase(it);
        }
        return !pids_.empty();
#endif
    }
    // Waits for the writers; whether every one finished without an error.
    bool AllSucceeded() {
        while (Running()) std::this_thread::yield();
#ifdef _WIN32
        for (std::thread& thread : threads_) thread.join();
#endif
        return !failed_;
    }

  private:
#ifdef _WIN32
    std::vector<std::thread> threads_;
    std::atomic<int> running_{0};
#else
    std::vector<pid_t> pids_;
#endif
    std::atomic<bool> failed_{false};
};

// Two writers of one file each rename their own temporary file over it: a
// reader always finds one writer's whole content, and no temporary file is
// left. With one shared temporary name they renamed each other's half file.
TEST_F(FilesTest, WritersAtOnceLeaveOneWholeFile) {
    const fs::path file = dir_ / "Default.Tx2";
    // Of different lengths, so that one written over the other shows.
    const std::vector<std::string> contents = {std::string(150000, 'a'), std::string(90000, 'b')};
    WriteFileAtomic(file, contents[0]);
    Writers writers;
    for (const std::string& content : contents) {
        writers.Start([&file, content] {
            try {
                for (int i = 0; i < 100; ++i) WriteFileAtomic(file, content);
                return true;
            } catch (const std::exception& e) {
                fprintf(stderr, "DEBUG %s\n", e.what());
                return false;
            }
        });
    }
    int reads = 0, mixed = 0;
    while (writers.Running()) {
        const std::string now = ReadWholeFile(file);
        ++reads;
        if (now != contents[0] && now != contents[1])
            ++mixed;
    }
    EXPECT_TRUE(writers.AllSucceeded());
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    const std::string last = ReadWholeFile(file);
    EXPECT_TRUE(last == contents[0] || last == contents[1]);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Default.Tx2"});
}

}  // namespace
}  // namespace marevo
