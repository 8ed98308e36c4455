// SPDX-License-Identifier: GPL-3.0-or-later
// The tests of the import: a drop folder and a work folder of their own, an
// import run as the window runs it, and the telexes a folder lists on disk.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "append/AddedReport.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/View.h"
#include "import/Import.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace marevo::import_test {

namespace fs = std::filesystem;

inline const std::time_t kFirstTime = 1023456000;  // June 2002

// An import as the window runs it: what stopped it in a message, the shown
// folder shown again, the report of a whole run. False after a failure.
inline bool ImportAndShow(Archive& archive, Settings& settings, View& view) {
    const ImportReport report = ReadFloppy(archive, settings, view);
    if (report.failure)
        view.ShowMessage(ImportFailureText(archive, report), MessageIcon::Critical);
    view.ShowFolder(archive.shownFolder());
    if (!report.failure)
        view.ShowTelexText(ReportText(archive, report.counts));
    if (!report.skipped.empty())
        view.ShowMessage(SkippedFilesText(report), MessageIcon::Warning);
    return !report.failure;
}
inline const double kShift = 1e-5;

// Keeps every text the telex display was given, and lets a test act on the
// progress of an import (a file removed while the import runs).
class RecordingView : public QuietView {
  public:
    std::vector<std::string> shown;
    std::function<void(const std::string&)> onShow;

    void ShowTelexText(const std::string& text) override {
        QuietView::ShowTelexText(text);
        shown.push_back(text);
        if (onShow)
            onShow(text);
    }
    bool ShowedReport() const {
        for (const std::string& text : shown) {
            if (text.rfind("Total ", 0) == 0)
                return true;
        }
        return false;
    }
};

class ImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a slash; the folder stays one level.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() /
               ("marevo-import-" + std::to_string(CurrentProcessId()) + "-" + name);
        fs::remove_all(dir_);
        drop_ = dir_ / "drop";
        fs::create_directories(drop_);
        settings_ = Settings{};
        view_ = RecordingView{};
        settings_.SetUpdatePath(drop_.string());
        ImportLists lists;
        lists.exemptExtensions = {"exe", "com"};
        lists.exemptNames = {"egc"};
        lists.includeStrings = {""};
        settings_.SetLists(lists);
        UseWorkFolder(dir_ / "work");
    }
    void TearDown() override {
#ifndef _WIN32
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
#endif
        mounted_.clear();
        fs::remove_all(dir_);
    }

    // A work folder with the two built-in folders, the default one empty.
    void UseWorkFolder(const fs::path& folder) {
        work_ = folder;
        fs::create_directories(work_);
        archive_ = Archive(work_);
        FolderRecord search;
        search.indexFile = kSearchIndexFile;
        search.dataFile = kSearchDataFile;
        search.name = kSearchName;
        search.rules[0] = kSearchRule;
        AddFolder("Default", "");
        archive_.SetFolder(0, search);
        FolderRecord defaultFolder = archive_.folder(1);
        defaultFolder.name = kDefaultName;
        archive_.SetFolder(1, defaultFolder);
    }

    // A folder with an empty index and data file, at the end of the table.
    int AddFolder(const std::string& name, const std::string& contain) {
        FolderRecord folder;
        folder.name = name;
        folder.indexFile = name + ".Tx2";
        folder.dataFile = name + ".Tx1";
        folder.rules[0] = contain;
        WriteFileAtomic(work_ / folder.indexFile, SerializeIndex(folder, 0, {IndexRecord{}}));
        WriteFileAtomic(work_ / folder.dataFile, "");
        return archive_.AddFolder(folder);
    }

    // A rule changed in the table only, as between two runs of the window.
    void SetRule(int folder, const std::string& contain) {
        FolderRecord record = archive_.folder(folder);
        record.rules[0] = contain;
        archive_.SetFolder(folder, record);
    }

    static void SetTime(const fs::path& path, std::time_t t) {
        fs::last_write_time(
            path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
    }
    void Drop(const std::string& name, const std::string& content, std::time_t t) {
        WriteFileAtomic(drop_ / name, content);
        SetTime(drop_ / name, t);
    }

    bool Import() {
        return ImportAndShow(archive_, settings_, view_);
    }

    FolderIndex OnDisk(int folder) const {
        const fs::path path = work_ / archive_.folder(folder).indexFile;
        return ParseIndexRecords(ReadWholeFile(path), path);
    }
    // Every telex the folder's index lists, with its time, read from disk.
    std::multiset<std::pair<std::string, double>> Listed(int folder) const {
        const FolderIndex index = OnDisk(folder);
        const std::string data = ReadWholeFile(work_ / archive_.folder(folder).dataFile);
        std::multiset<std::pair<std::string, double>> telexes;
        for (std::int32_t r = 0; r < index.recordCount; ++r) {
            const IndexRecord& record = index.records[r];
            EXPECT_LE(static_cast<std::size_t>(record.position - 1 + record.length), data.size());
            EXPECT_EQ(data.substr(record.position + record.length - 4, 3), "@@@");
            telexes.emplace(data.substr(record.position - 1, record.length - 3), record.time);
        }
        return telexes;
    }
    std::size_t ListedCount(int folder) const {
        return Listed(folder).size();
    }
    int FolderNumberOf(const std::string& dataFile) const {
        for (int i = 0; i < archive_.folderCount(); ++i) {
            if (archive_.folder(i).dataFile == dataFile)
                return i;
        }
        return -1;
    }

    fs::path dir_, work_, drop_, mounted_;
    Archive archive_;
    Settings settings_;
    RecordingView view_;
};

}  // namespace marevo::import_test
