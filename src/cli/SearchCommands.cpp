// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli xsearch: the extended search of the window's dialog, with the
// folders and the date range given as arguments.
#include <iostream>
#include <limits>
#include <set>

#include "cli/Cli.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "search/ExtendedSearch.h"

namespace marevo::cli {
namespace {

// The values CLI11 fills in for xsearch are kept until Xsearch runs. days holds both the raw
// --from and --to texts and their parsed days.
struct XsearchArguments {
    std::string query;
    std::vector<std::string> folders;
    bool all = false;
    DateRange days;
};

// The folders to search, in the order of the dialog's list.
std::vector<int> ChosenFolders(const Archive& archive, const XsearchArguments& args) {
    // Exactly one of FOLDER... or --all must be given. Both, or neither, is a usage error.
    if (args.all && !args.folders.empty())
        throw UsageError("xsearch takes FOLDER... or --all, not both");
    if (!args.all && args.folders.empty())
        throw UsageError("xsearch needs FOLDER... or --all");
    const std::vector<int> listed = FoldersInListOrder(archive);
    if (args.all)
        return listed;
    // The set drops repeated folders. The result follows the dialog's list order, not the argument
    // order. For example, "5 2 5", with 2 listed before 5, searches [2, 5].
    std::set<int> chosen;
    for (const std::string& arg : args.folders) {
        const int folder = FolderArgument(archive, arg);
        if (folder == 0)
            throw UsageError("the search results are no folder to search");
        chosen.insert(folder);
    }
    std::vector<int> folders;
    for (const int folder : listed) {
        if (chosen.count(folder) > 0)
            folders.push_back(folder);
    }
    return folders;
}

// The second word of a query as it is split, for the message that it is no
// operator.
std::string SecondWord(const std::string& query) {
    // With two blanks in a row, as in "a  b", blank is 1 and next is 2, giving substr(2, 0), which
    // is "". With "cat XOR dog", blank is 3 and next is 7, giving "XOR".
    const std::size_t blank = query.find(' ');
    const std::size_t next = query.find(' ', blank + 1);
    return query.substr(blank + 1, next == std::string::npos ? next : next - blank - 1);
}

// Every query the search would refuse is a wrong argument, refused before
// the archive is opened.
void CheckQuery(const std::string& query) {
    // An empty query passes, for a date-only search. A non-empty query made only of blanks is
    // refused.
    if (!query.empty() && query.find_first_not_of(' ') == std::string::npos)
        throw UsageError(
            "QUERY holds nothing but blanks: give a word to find, or \"\" with a date range");
    Query parsed;
    try {
        // The query is parsed only to validate it. Apart from secondMissing and operatorWord, the
        // parsed result is discarded.
        parsed = ParseQuery(query);
    } catch (const QuerySyntaxError&) {
        const std::string second = SecondWord(query);
        throw UsageError(
            "QUERY: the second word must be AND, OR or NOT" +
            (second.empty()
                 ? std::string(" (a blank at either end, or two blanks in a row, leave an "
                               "empty word)")
                 : ", not " + ForTerminal(second)));
    }
    if (parsed.secondMissing) {
        throw UsageError("QUERY: nothing follows " + ForTerminal(parsed.operatorWord) +
                         "; give the second word to look for");
    }
}

int Xsearch(Context& context, const XsearchArguments& args) {
    SearchRequest request;
    request.typed = QueryText(Cp1252Argument(args.query, "QUERY"));
    args.days.CheckOrder();
    request.dateRange = args.days.Given();
    // A missing end of the range becomes the int32 limit, so a one-sided range is open on the
    // other side.
    request.fromDay = args.days.FromDay().value_or(std::numeric_limits<std::int32_t>::min());
    request.toDay = args.days.ToDay().value_or(std::numeric_limits<std::int32_t>::max());
    request.fromText = args.days.from;
    request.toText = args.days.to;
    // Every check on the arguments runs before the archive is opened, so a wrong argument leaves
    // the search results untouched.
    if (request.typed.empty() && !request.dateRange)
        throw UsageError("xsearch needs a QUERY, or a date range with an empty QUERY");
    CheckQuery(request.typed);

    Archive& archive = context.OpenArchiveForWriting(
        "marevo-cli xsearch", [&args](Archive& table) { ChosenFolders(table, args); });
    request.folders = ChosenFolders(archive, args);
    // The results are what the command leaves for whoever reads them next
    // (a wrong folder, above, leaves none it made).
    context.keepSearchResults = true;
    const std::int32_t listed =
        RunSearch(archive, context.settings, context.view, request,
                  [&archive](int folder, std::int32_t record, const IndexRecord& stored) {
                      // Null bytes are stripped from the caption, and then its trailing blanks are
                      // trimmed.
                      std::string caption = StripNull(stored.Label());
                      while (!caption.empty() && caption.back() == ' ') caption.pop_back();
                      std::cout << ForTerminal(archive.folder(folder).name) << '\t' << record
                                << '\t' << ForTerminal(caption) << '\n';
                  });
    // The failure status means no result was listed. The search itself did not fail.
    return listed > 0 ? kExitDone : kExitFailure;
}

}  // namespace

void AddSearchCommands(CLI::App& app, Context& context) {
    auto args = std::make_shared<XsearchArguments>();
    auto* xsearch = app.add_subcommand(
        "xsearch",
        "the extended search: telexes of the folders holding QUERY (a word, or two joined by "
        "AND, OR or NOT; \"\" with a date range for dates alone), within the dates given, "
        "written as the search results (folder 0); one line per result: folder name, record "
        "number and caption, separated by tabs");
    AddDateRangeOptions(xsearch, args->days);
    xsearch->add_flag("--all", args->all, "search every folder");
    xsearch->add_option("QUERY", args->query, "what to find")->required();
    // FOLDER takes any number of values, and each must be non-empty. The check that FOLDER and
    // --all are not both given happens in ChosenFolders.
    xsearch->add_option("FOLDER", args->folders, "element numbers or exact names")
        ->check(NotEmpty());
    WhenChosen(xsearch, context, [&context, args] { return Xsearch(context, *args); });
}

}  // namespace marevo::cli
