// SPDX-License-Identifier: GPL-3.0-or-later
// The query of the extended search: one word, two words joined by AND, OR or
// NOT, or nothing (a search by dates alone), and the terms it looks for.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace marevo {

enum class SearchMode {
    And = 1,       // telexes holding both terms
    Or = 2,        // telexes holding either term
    Not = 3,       // telexes holding the first term but not the second
    Single = 4,    // telexes holding the one term
    DateOnly = 5,  // every telex (of the date range)
};

struct Query {
    SearchMode mode = SearchMode::DateOnly;
    // The terms, lower-cased as the telexes are stored; second is used by
    // modes 1 to 3 only.
    std::string first;
    std::string second;
    // Two words, the second an operator: there is no second term, and the
    // search fails once it gets to the first folder.
    bool secondMissing = false;
    std::string operatorWord;  // as typed
};

// The second of several words is no operator. Told apart from every other
// failure of a search by its code.
class QuerySyntaxError : public std::runtime_error {
  public:
    static constexpr int kCode = 9999;
    QuerySyntaxError();
    int code() const { return kCode; }
};

// The query as the search reads it: a line break inside it (pasted into
// the window's box, or given on the command line) separates words as one
// blank does, and line breaks at either end are no part of it. A stored
// telex's line breaks are CR LF, which no typed term would match anyway.
std::string QueryText(std::string_view typed);

// Splits QueryText(typed) at every single blank (two blanks in a row give an
// empty word). A text without a blank is one term; with blanks the second
// word, in any letter case, is the operator and the third the second term;
// words after the third are ignored. "" gives DateOnly. Throws
// QuerySyntaxError when the second word is no operator.
Query ParseQuery(std::string_view typed);

// The failure of a query of two words whose second is an operator.
std::runtime_error MissingTermError(const Query& query);

}  // namespace marevo
