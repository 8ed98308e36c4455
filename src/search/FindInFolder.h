// SPDX-License-Identifier: GPL-3.0-or-later
// The text scan behind the searches: which telexes of a loaded folder hold a
// piece of text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/Archive.h"

namespace marevo {

// Every record of folder in whose stored telex (text and marker) an
// occurrence of query begins, compared byte for byte: callers pass query in
// lower case, as the text is stored. Each record comes once, newest first;
// empty when there is none or the folder is empty. folder.textMap must
// describe folder's index and text: a map of another size, or one naming a
// record outside the index, throws std::logic_error.
std::vector<std::int32_t> FindInFolder(const LoadedFolder& folder, std::string_view query);

}  // namespace marevo
