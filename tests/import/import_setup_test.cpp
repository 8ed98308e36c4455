// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings as the set-up dialog keeps them: typed entries, the
// three sections and the update path written back into Telex.Ini, and the
// lists in force afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Routines.h"
#include "import/Import.h"
#include "import/ImportSetup.h"
#include "store_support.h"

namespace marevo {
namespace {

using store_test::ScratchFolder;

// Each case is one typed text, what ExtensionEntry keeps of it and what ListEntry keeps of it.
// Both trim surrounding spaces. ExtensionEntry also keeps only what follows the last dot:
// "a.b.EXE" gives "EXE", "tlx. " gives "", and "*exe" has no dot, so it is kept whole.
TEST(ImportSetupTest, TypedEntriesAsTheyAreKept) {
    struct Case {
        const char* typed;
        const char* extension;  // as an extension
        const char* entry;      // as a name or content text
    };
    const Case cases[] = {
        {".exe", "exe", ".exe"},
        {"*.exe", "exe", "*.exe"},
        {"a.b.EXE", "EXE", "a.b.EXE"},
        {".", "", "."},
        {"", "", ""},
        {"*exe", "*exe", "*exe"},
        {"  egc ", "egc", "egc"},
        {"   ", "", ""},
        {"tlx. ", "", "tlx."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ExtensionEntry(c.typed), c.extension);
        EXPECT_EQ(ListEntry(c.typed), c.entry);
    }
}

// Telex.Ini with CRLF line endings and three list sections, each numbered File0 onward. There is
// no blank line before [SetUp], and every expected result must keep that layout byte for byte.
const std::string kIni =
    "'Marevo configuration file\r\n"
    "\r\n"
    "[ExemptExtension]\r\n"
    "File0=exe\r\n"
    "File1=com\r\n"
    "File2=bat\r\n"
    "\r\n"
    "[ExemptNames]\r\n"
    "File0=egc\r\n"
    "\r\n"
    "[InclFiles]\r\n"
    "File0=imbpci\r\n"
    "[SetUp]\r\n"
    "Installed=Fri, 07 Jun 2002\r\n"
    "Update_Path=/media/floppy/\r\n";

TEST(ImportSetupTest, OkWritesTheSectionsNumberedFromZeroWhereTheyStood) {
    const ImportSetup unchanged{"/media/floppy/", {"exe", "com", "bat"}, {"egc"}, {"imbpci"}};
    struct Case {
        const char* what;
        ImportSetup setup;
        std::string ini;
    };
    // Fields follow ImportSetup's order: path, extensions, names, include strings, then flags. As
    // the case texts read, the first flag says the path was chosen in the window, and the other
    // two give the tick's new and old state.
    const Case cases[] = {
        {"no changes", unchanged, kIni},
        {"first of three removed, a name added, another path",
         {"/mnt/drop", {"com", "bat"}, {"egc", "nav"}, {"imbpci"}, true},
         "'Marevo configuration file\r\n\r\n"
         "[ExemptExtension]\r\nFile0=com\r\nFile1=bat\r\n\r\n"
         "[ExemptNames]\r\nFile0=egc\r\nFile1=nav\r\n\r\n"
         "[InclFiles]\r\nFile0=imbpci\r\n"
         "[SetUp]\r\nInstalled=Fri, 07 Jun 2002\r\nUpdate_Path=/mnt/drop\r\n"},
        {"a path not chosen in the window (one /F: gave) stays out",
         {"/mnt/once", {"exe", "com", "bat"}, {"egc"}, {"imbpci"}},
         kIni},
        {"the tick for new telexes turned on",
         {"/media/floppy/", {"exe", "com", "bat"}, {"egc"}, {"imbpci"}, false, true, false},
         kIni + "Auto_Import=1\r\n"},
        {"a tick left as it was stays out",
         {"/media/floppy/", {"exe", "com", "bat"}, {"egc"}, {"imbpci"}, false, true, true},
         kIni},
        {"every list emptied",
         {"/media/floppy/", {}, {}, {}},
         "'Marevo configuration file\r\n\r\n\r\n\r\n"
         "[SetUp]\r\nInstalled=Fri, 07 Jun 2002\r\nUpdate_Path=/media/floppy/\r\n"},
    };
    // Every case starts from a fresh copy of kIni, so no case sees another's edits; nothing
    // reaches disk until Commit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir("setup");
        store_test::WriteBytes(dir / "Telex.Ini", kIni);
        IniFile ini(dir / "Telex.Ini");
        IniEdit edit(ini);
        WriteImportSetup(edit, c.setup);
        edit.Commit();
        EXPECT_EQ(ReadWholeFile(dir / "Telex.Ini"), c.ini);
    }
}

TEST(ImportSetupTest, EmptiedListMatchesNothingNowAndAfterTheNextStart) {
    ScratchFolder dir("setup");
    store_test::WriteBytes(dir / "Telex.Ini", kIni);
    store_test::WriteBytes(dir / "setup.exe", "program");
    Settings settings;
    settings.SetIniFile(IniFile(dir / "Telex.Ini"));
    ImportLists lists;
    // Only the extension list is read from the file here; the other lists keep their defaults.
    ReadIniList(settings.ini(), lists.exemptExtensions, "File", "ExemptExtension");
    settings.SetLists(lists);
    // Before the edit, "exe" in the list exempts setup.exe.
    ASSERT_FALSE(AcceptFile(dir.path(), "setup.exe", settings.lists()));

    ImportSetup setup = CurrentImportSetup(settings);
    EXPECT_EQ(setup.exemptExtensions, (std::vector<std::string>{"exe", "com", "bat"}));
    setup.exemptExtensions.clear();
    // ApplyImportSetup changes the lists in force at once, while the file changes only at Commit;
    // both are checked below.
    ApplyImportSetup(settings, setup);
    IniEdit edit(settings.ini());
    WriteImportSetup(edit, setup);
    edit.Commit();

    // An emptied list in force holds one empty entry rather than none, and it matches no file, so
    // setup.exe is now accepted.
    EXPECT_EQ(settings.lists().exemptExtensions, std::vector<std::string>{""});
    EXPECT_TRUE(AcceptFile(dir.path(), "setup.exe", settings.lists()));
    std::vector<std::string> reread{""};
    // After the commit the section is gone, so ReadIniList returns -1 and leaves the vector it was
    // given as it was: {""}, the same list as now.
    EXPECT_EQ(ReadIniList(settings.ini(), reread, "File", "ExemptExtension"), -1);
    EXPECT_EQ(reread, std::vector<std::string>{""});
}

}  // namespace
}  // namespace marevo
