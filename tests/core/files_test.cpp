// Whole-file writes replace the old file or leave it complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "core/Files.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FilesTest, WriteReplacesAndReadsBack) {
    const fs::path file = dir_ / "a.bin";
    WriteFileAtomic(file, std::string("one\0two", 7));
    EXPECT_EQ(ReadWholeFile(file), std::string("one\0two", 7));
    WriteFileAtomic(file, "");
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "a.bin.tmp"));
    WriteFileAtomic(file, "0123456789");
    EXPECT_EQ(ReadFileHead(file, 4), "0123");
    EXPECT_EQ(ReadFileHead(file, 100), "0123456789");
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWhole) {
    const fs::path file = dir_ / "Default.Tx2";
    WriteFileAtomic(file, "old content");
    // A directory standing where the temporary file goes makes the write fail
    // before anything reaches the old file.
    fs::create_directory(dir_ / "Default.Tx2.tmp");
    try {
        WriteFileAtomic(file, "new content");
        FAIL() << "the write should have failed";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("Default.Tx2.tmp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWholeFile(file), "old content");
}

TEST_F(FilesTest, MissingFileNamesItInTheError) {
    try {
        ReadWholeFile(dir_ / "nothing.Tx1");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("nothing.Tx1"), std::string::npos);
    }
}

}  // namespace
}  // namespace marevo
