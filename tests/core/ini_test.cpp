// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file reader and writer: values cut to the buffer, names in any
// letter case, writes that touch one line only, and failed writes that leave
// the old file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/Files.h"
#include "core/IniFile.h"

namespace marevo {
namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("marevo-ini-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        path_ = dir_ / "Telex.Ini";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Bytes() const { return ReadWholeFile(path_); }

    fs::path dir_;
    fs::path path_;
};

// A file a user has edited by hand: a comment before any section, blank lines,
// a semicolon comment, blanks around names and values, one LF-only line.
const std::string kEdited =
    "'Marevo configuration file\r\n"
    "\r\n"
    "[SetUp]\r\n"
    "Installed=Fri, 07 Jun 2002\r\n"
    "  Work_Folder =  /archive  \r\n"
    "; set by the import dialog\r\n"
    "Update_Path=/media/floppy/\n"
    "\r\n"
    "[ExemptNames]\r\n"
    "File0=egc\r\n";

TEST_F(IniTest, ValueIsCutToSizeMinusOne) {
    const std::string forty(40, 'x');
    Put("[SetUp]\r\nInstalled=" + forty + "\r\n");
    const IniFile ini(path_);
    struct Case {
        std::string key, fallback;
        int size;
        std::size_t length;
    };
    const Case cases[] = {
        {"Installed", "", 30, 29},         {"Installed", "", 41, 40},
        {"Installed", "", 255, 40},        {"Installed", "", 1, 0},
        {"Installed", "", 0, 0},           {"Missing", "0123456789", 5, 4},
        {"Missing", "0123456789", 20, 10},
    };
    for (const Case& c : cases) {
        const std::string value = ini.Read("SetUp", c.key, c.fallback, c.size);
        EXPECT_EQ(value.size(), c.length) << c.key << " size " << c.size;
        const std::string& source = c.key == "Installed" ? forty : c.fallback;
        EXPECT_EQ(value, source.substr(0, c.length));
    }
}

TEST_F(IniTest, MissingFileSectionOrKeyGivesFallback) {
    const IniFile missing(dir_ / "none.ini");
    EXPECT_EQ(missing.Read("SetUp", "Installed", "dflt", 30), "dflt");
    // A file that is there but can't be read is no missing file: its
    // settings are unknown, and the failure names it.
    try {
        IniFile(dir_).Read("SetUp", "Installed", "dir", 30);  // a directory
        ADD_FAILURE() << "a directory read as settings";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(dir_.filename().string()), std::string::npos)
            << error.what();
    }

    Put(kEdited);
    const IniFile ini(path_);
    EXPECT_EQ(ini.Read("Counts", "Run", "0", 20), "0");
    EXPECT_EQ(ini.Read("SetUp", "Run", "0", 20), "0");
    // Keys of one section are not seen from another.
    EXPECT_EQ(ini.Read("ExemptNames", "Installed", "-", 20), "-");
    EXPECT_EQ(ini.Read("SetUp", "File0", "-", 20), "-");
    // A comment is never a key, not even when it holds an equals sign.
    Put("'File0=exe\r\n[A]\r\n;File0=com\r\n'File1=x\r\n");
    EXPECT_EQ(ini.Read("A", "File0", "-", 20), "-");
    EXPECT_EQ(ini.Read("A", "'File1", "-", 20), "-");
}

TEST_F(IniTest, NamesMatchInAnyCaseAndValuesLoseSurroundingBlanks) {
    Put(kEdited);
    const IniFile ini(path_);
    const std::pair<std::string, std::string> spellings[] = {{"SetUp", "Installed"},
                                                             {"SETUP", "INSTALLED"},
                                                             {"setup", "installed"},
                                                             {"sEtUp", "iNsTaLlEd"}};
    for (const auto& [section, key] : spellings) {
        EXPECT_EQ(ini.Read(section, key, "", 30), "Fri, 07 Jun 2002") << section << "/" << key;
    }
    EXPECT_EQ(ini.Read("setup", "work_folder", "", 250), "/archive");
    EXPECT_EQ(ini.Read("SetUp", "Update_Path", "", 250), "/media/floppy/");  // LF-only line
    EXPECT_EQ(ini.Read("exemptnames", "FILE0", "", 250), "egc");             // no final CR LF
}

// One snapshot answers as reads of the file do, without reading it again:
// changes made after it was taken are not in it.
TEST_F(IniTest, SnapshotAnswersAsTheFileDidWhenTaken) {
    Put(kEdited + "[setup]\r\nInstalled=later\r\nSearchFrom=37414\r\n");
    const IniFile ini(path_);
    const IniSnapshot snapshot = ini.Load();
    Put("");
    EXPECT_EQ(snapshot.Read("SETUP", "installed", "", 30), "Fri, 07 Jun 2002");  // the first
    EXPECT_EQ(snapshot.Read("SetUp", "searchfrom", "", 30), "37414");  // a repeated header's
    EXPECT_EQ(snapshot.Read("SetUp", "Update_Path", "", 5), "/med");
    EXPECT_EQ(snapshot.Read("ExemptNames", "File1", "-", 5), "-");
    EXPECT_EQ(IniSnapshot().Read("SetUp", "Installed", "none", 30), "none");
    EXPECT_EQ(ini.Read("SetUp", "Installed", "none", 30), "none");
}

TEST_F(IniTest, ToleratesLfOnlyFilesAndMissingFinalNewline) {
    Put("[A]\nk=1\n[B]\nk=2");
    const IniFile ini(path_);
    EXPECT_EQ(ini.Read("A", "k", "", 10), "1");
    EXPECT_EQ(ini.Read("B", "k", "", 10), "2");
}

TEST_F(IniTest, WriteReplacesValueAndKeepsEveryOtherLine) {
    Put(kEdited);
    IniFile ini(path_);
    ini.Write("setup", "INSTALLED", "Sat, 08 Jun 2002");
    ini.Write("SetUp", "work_folder", "/new");
    ini.Write("SetUp", "Update_Path", "/mnt/x");
    EXPECT_EQ(Bytes(),
              "'Marevo configuration file\r\n"
              "\r\n"
              "[SetUp]\r\n"
              "Installed=Sat, 08 Jun 2002\r\n"
              "  Work_Folder=/new\r\n"
              "; set by the import dialog\r\n"
              "Update_Path=/mnt/x\n"
              "\r\n"
              "[ExemptNames]\r\n"
              "File0=egc\r\n");
}

TEST_F(IniTest, WriteAddsKeyBehindItsSectionAndSectionAtTheEnd) {
    Put(kEdited);
    IniFile ini(path_);
    ini.Write("SETUP", "SearchFrom", "37414");
    ini.Write("ExemptNames", "File1", "tmp");  // the file has no final line end
    ini.Write("Counts", "Copy", "1");
    EXPECT_EQ(Bytes(),
              "'Marevo configuration file\r\n"
              "\r\n"
              "[SetUp]\r\n"
              "Installed=Fri, 07 Jun 2002\r\n"
              "  Work_Folder =  /archive  \r\n"
              "; set by the import dialog\r\n"
              "Update_Path=/media/floppy/\n"
              "SearchFrom=37414\r\n"
              "\r\n"
              "[ExemptNames]\r\n"
              "File0=egc\r\n"
              "File1=tmp\r\n"
              "[Counts]\r\n"
              "Copy=1\r\n");
    EXPECT_EQ(ini.Read("setup", "searchfrom", "", 30), "37414");
}

TEST_F(IniTest, WriteIntoEmptySectionAndIntoMissingFile) {
    Put("[InclFiles]\r\n\r\n[Other]\r\nx=1");
    IniFile ini(path_);
    ini.Write("InclFiles", "File0", "urgent");
    ini.Write("Other", "y", "2");
    EXPECT_EQ(Bytes(), "[InclFiles]\r\nFile0=urgent\r\n\r\n[Other]\r\nx=1\r\ny=2\r\n");

    IniFile fresh(dir_ / "new.ini");
    fresh.Write("Counts", "Run", "1");
    EXPECT_EQ(ReadWholeFile(dir_ / "new.ini"), "[Counts]\r\nRun=1\r\n");
}

TEST_F(IniTest, DeleteSectionRemovesHeaderAndKeysOnly) {
    Put("'comment\r\n"
        "[Search]\r\n"
        "S0=pump\r\n"
        "'kept note\r\n"
        "S1=engine\r\n"
        "\r\n"
        "[Counts]\r\n"
        "Run=3\r\n"
        "[SEARCH]\r\n"
        "S2=dup\r\n");
    IniFile ini(path_);
    ini.DeleteSection("search");
    EXPECT_EQ(Bytes(), "'comment\r\n'kept note\r\n\r\n[Counts]\r\nRun=3\r\n");
    EXPECT_EQ(ini.Read("Search", "S2", "-", 10), "-");

    const std::string before = Bytes();
    ini.DeleteSection("Missing");
    EXPECT_EQ(Bytes(), before);
    IniFile(dir_ / "none.ini").DeleteSection("Search");  // no file: nothing happens
    EXPECT_FALSE(fs::exists(dir_ / "none.ini"));
}

TEST_F(IniTest, WriteRefusesLineBreaksAndBadNames) {
    Put(kEdited);
    IniFile ini(path_);
    EXPECT_THROW(ini.Write("Search", "S0", "a\r\n[Counts]"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Se]arch", "S0", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("Search", "S=0", "x"), std::invalid_argument);
    EXPECT_THROW(ini.Write("", "S0", "x"), std::invalid_argument);
    EXPECT_EQ(Bytes(), kEdited);
}

TEST_F(IniTest, FailedWriteLeavesOldFileComplete) {
    Put(kEdited);
    IniFile ini(path_);
    {
        FailingWritesForTests failing({"Telex.Ini"});
        EXPECT_THROW(ini.Write("Counts", "Run", "1"), std::system_error);
        EXPECT_THROW(ini.DeleteSection("SetUp"), std::system_error);
    }
    EXPECT_EQ(Bytes(), kEdited);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A settings file whose folder has gone: nothing is created anywhere.
    IniFile lost(dir_ / "gone" / "Telex.Ini");
    EXPECT_THROW(lost.Write("Counts", "Run", "1"), std::system_error);
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

// A section put back in one edit: where its first header stood, a repeat of
// it dropped, comments and blank lines kept; emptied it is gone, missing it
// is added at the end; and nothing reaches the file before the commit, which
// writes all of it or, failing, none.
TEST_F(IniTest, EditReplacesSectionsInPlaceAndCommitsOnce) {
    Put("'comment\r\n"
        "[Lists]\r\n"
        "File0=a\r\n"
        "; kept\r\n"
        "File1=b\r\n"
        "\r\n"
        "[SetUp]\r\n"
        "Installed=x\r\n"
        "[lists]\r\n"
        "File2=c");
    const std::string before = Bytes();
    IniFile ini(path_);
    IniEdit edit(ini);
    edit.ReplaceSection("Lists", {{"File0", "b"}, {"File1", "c"}});
    edit.ReplaceSection("Empty", {});
    edit.ReplaceSection("SetUp", {});
    edit.ReplaceSection("New", {{"File0", "n"}});
    edit.Write("Counts", "Run", "1");
    EXPECT_EQ(Bytes(), before);
    {
        FailingWritesForTests failing({"Telex.Ini"});
        EXPECT_THROW(edit.Commit(), std::system_error);
    }
    EXPECT_EQ(Bytes(), before);
    edit.Commit();
    EXPECT_EQ(Bytes(),
              "'comment\r\n"
              "[Lists]\r\n"
              "File0=b\r\n"
              "File1=c\r\n"
              "; kept\r\n"
              "\r\n"
              "[New]\r\n"
              "File0=n\r\n"
              "[Counts]\r\n"
              "Run=1\r\n");
    EXPECT_THROW(edit.ReplaceSection("Lists", {{"File0", "a\nb"}}), std::invalid_argument);
}

}  // namespace
}  // namespace marevo
