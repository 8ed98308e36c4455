// marevo-cli xsearch as a script uses it: its lines, its exit status, and the
// result files it leaves for the next reader.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <string>

#include "core/Dates.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// status stays -1 when the process did not exit normally, and it is never set on Windows.
struct Result {
    int status = -1;
    std::string out, err;
};

class XsearchCliTest : public ::testing::Test {
  protected:
    // Writes three folders into the work folder. Default has one record, Owners has three, and
    // agents has two; each record gets a text and a time.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs marevo-cli through a POSIX shell; on Windows "
                        "scripts/windows-check.sh runs it under wine instead";
#endif
        fs::create_directories(home_);
        fs::create_directories(work_);
        // Two folders and the default one; "agents" sorts before "Owners".
        WriteFolder(work_, DefaultFolder(), {"abc in default"}, {Day(2), 0.5});
        WriteFolder(work_, Folder("Owners"), {"abc def", "def", "abc"},
                    {Day(1) + 0.25, Day(3) + 0.99, Day(4)});
        WriteFolder(work_, Folder("agents"), {"abc twice: abc", "nothing"}, {Day(5), Day(1)});
    }

    // Midnight of the nth of March 2024 as a day number. An added fraction is a time of day, so
    // Day(3) + 0.99 is 23:45 on the 3rd.
    static double Day(int n) {
        return MakeDate(2024, 3, n);
    }

    Result Run(const std::string& arguments) const {
        const fs::path out = dir_ / "stdout";
        const fs::path err = dir_ / "stderr";
        // Paths are single-quoted, and MAREVO_HOME is set for this command alone. Arguments go in
        // unquoted so each test quotes its own words. Standard input comes from /dev/null so the
        // program cannot wait for input.
        const std::string command =
            "MAREVO_HOME='" + home_.string() + "' '" MAREVO_CLI "' --work '" + work_.string() +
            "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        Result result;
        const int raw = std::system(command.c_str());
#ifndef _WIN32
        // std::system returns a wait status on POSIX, which these macros unpack into an exit code.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
        result.out = Bytes(out);
        result.err = Bytes(err);
        return result;
    }

    const std::string L = std::string(17, 'l');
    ScratchFolder dir_{"xsearch-cli"};
    // Members initialise in declaration order, so dir_ exists before home_ and work_ are built
    // from it.
    fs::path home_ = dir_ / "home";
    fs::path work_ = dir_ / "work";
};

TEST_F(XsearchCliTest, ResultsInListOrderAreLinesAndStayForTheReader) {
    // Each line is folder, record number and caption, tab-separated. Within a folder, records come
    // newest first: Owners 2 (4 March), 1 (3 March, 23:45), 0 (1 March). agents record 1,
    // "nothing", matches neither word.
    Result result = Run("xsearch 'abc OR def' Owners agents");
    EXPECT_EQ(result.status, 0) << result.err;
    // Folder, record and caption (the fixture's captions are all l).
    EXPECT_EQ(result.out, "agents\t0\t" + L + "\nOwners\t2\t" + L + "\nOwners\t1\t" + L +
                              "\nOwners\t0\t" + L + "\n");
    // The results stay for a reader, newest first as any folder.
    EXPECT_EQ(Bytes(work_ / kSearchDataFile).substr(0, 24), "*** agents ***\r\n\r\nabc tw");
    Result list = Run("list 0");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "0\t" + L + "\n1\t" + L + "\n2\t" + L + "\n3\t" + L + "\n");
    // The same folders by number, and all of them (the default first).
    EXPECT_EQ(Run("xsearch 'abc OR def' 3 2").out, result.out);
    EXPECT_EQ(Run("xsearch 'abc OR def' --all").out, " 'Default\t0\t" + L + "\n" + result.out);
}

TEST_F(XsearchCliTest, DatesLimitTheSearchAndAnEmptyQuerySearchesByThemAlone) {
    struct Case {
        std::string arguments, out;
    };
    // Dates cover whole days. Owners record 1, at 23:45 on the 3rd, is in with --to 2024-03-03 but
    // out with --to 2024-03-02. An empty query with a date lists the matching records oldest
    // first.
    const Case cases[] = {
        {"--from 2024-03-03 --to 2024-03-04 abc Owners", "Owners\t2\t" + L + "\n"},
        // 23:45 on the last day is in; a missing --from leaves that side open.
        {"--to 2024-03-03 def Owners", "Owners\t1\t" + L + "\nOwners\t0\t" + L + "\n"},
        {"--to 2024-03-02 def Owners", "Owners\t0\t" + L + "\n"},
        {"--from 2024-03-02 '' Owners",  // in file order
         "Owners\t1\t" + L + "\nOwners\t2\t" + L + "\n"},
    };
    for (const Case& c : cases) {
        Result result = Run("xsearch " + c.arguments);
        EXPECT_EQ(result.status, 0) << c.arguments << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.arguments;
    }
}

TEST_F(XsearchCliTest, ExitStatusForNothingFoundFailuresAndWrongArguments) {
    struct Case {
        std::string arguments;
        int status;
        std::string err;  // the start of standard error
    };
    // Status 1 means the search ran but found nothing, or its query failed. Status 2 means the
    // arguments were refused before any search: a wrong second word, a doubled space, an empty
    // query without dates, an impossible date, no folders or folders with --all, folder 0, or an
    // unknown name.
    const Case cases[] = {
        {"whale --all", 1, "Requested search action did not give any result!\n"},
        {"'abc AND' Owners", 1, "marevo-cli: xsearch failed: Nothing follows \"AND\""},
        {"'abc XOR def' Owners", 2, "marevo-cli: QUERY: the second word must be AND, OR or NOT"},
        {"'abc  AND def' Owners", 2, "marevo-cli: QUERY: the second word"},
        {"'' Owners", 2, "marevo-cli: xsearch needs a QUERY"},
        {"--from 2024-02-30 abc Owners", 2, "marevo-cli: --from: 2024-02-30 is no date"},
        {"--to 03/04/2024 abc Owners", 2, "marevo-cli: --to: "},
        {"abc", 2, "marevo-cli: xsearch needs FOLDER... or --all"},
        {"abc --all Owners", 2, "marevo-cli: xsearch needs FOLDER... or --all"},
        {"abc 0", 2, "marevo-cli: the search results are no folder to search"},
        {"abc Nobody", 2, "marevo-cli: no folder named Nobody"},
    };
    for (const Case& c : cases) {
        Result result = Run("xsearch " + c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.out, "") << c.arguments;
        // rfind with position 0 finds the text only at the start, so this checks that standard
        // error begins with it.
        EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.arguments << ": " << result.err;
    }
}

}  // namespace
}  // namespace marevo
