// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing the extended search's query text.
#include "search/Query.h"

#include <vector>

#include "core/Text.h"

namespace marevo {
namespace {

// Always gives at least one word, since the part after the last blank is pushed before returning:
// "a  b" gives "a", "", "b", and "a " gives "a", "".
std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', from);
        // With no blank left, npos as the length takes the rest of the text.
        words.push_back(text.substr(from, blank == std::string_view::npos ? blank : blank - from));
        if (blank == std::string_view::npos)
            return words;
        from = blank + 1;
    }
}

}  // namespace

std::string QueryText(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    // Line breaks at either end are dropped, but blanks at the ends stay.
    typed = typed.substr(first, typed.find_last_not_of("\r\n") - first + 1);
    std::string text;
    text.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // Skipping the CR makes "a\r\nb" give "a b" rather than "a  b", whose empty middle word
        // would fail as an operator.
        if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n')
            continue;  // CR LF is one line break
        text += typed[i] == '\r' || typed[i] == '\n' ? ' ' : typed[i];
    }
    return text;
}

QuerySyntaxError::QuerySyntaxError()
    : std::runtime_error("Search box syntax error!\r\nCorrect and try again.") {}

Query ParseQuery(std::string_view typedText) {
    Query query;
    const std::string text = QueryText(typedText);
    const std::string_view typed = text;
    if (typed.empty())
        return query;
    // A trailing blank turns "x " into two words whose operator is "", which throws
    // QuerySyntaxError.
    const std::vector<std::string_view> words = SplitAtBlanks(typed);
    if (words.size() == 1) {
        // A single word is never an operator: AND alone is looked for.
        query.mode = SearchMode::Single;
        query.first = LowerCase(typed);
        return query;
    }
    // The operator word is matched in any case, but it is kept as typed below so that
    // MissingTermError quotes it as the user wrote it.
    const std::string op = LowerCase(words[1]);
    if (op == "and")
        query.mode = SearchMode::And;
    else if (op == "or")
        query.mode = SearchMode::Or;
    else if (op == "not")
        query.mode = SearchMode::Not;
    else
        throw QuerySyntaxError();
    query.operatorWord = std::string(words[1]);
    query.first = LowerCase(words[0]);
    // "x and" sets secondMissing instead of failing here; SearchFolder throws it on the first
    // folder, after that folder's index has been read.
    if (words.size() > 2)
        query.second = LowerCase(words[2]);
    else
        query.secondMissing = true;
    return query;
}

std::runtime_error MissingTermError(const Query& query) {
    return std::runtime_error("Nothing follows \"" + query.operatorWord +
                              "\" in the query: the second word to look for is missing.");
}

}  // namespace marevo
