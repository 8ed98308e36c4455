// SPDX-License-Identifier: GPL-3.0-or-later
// Which telexes of a folder hold a piece of text, found by reading the
// folder's data file in chunks instead of holding the whole of it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "store/Records.h"

namespace marevo {

class DataFileScanner {
  public:
    // chunkBytes: the size of the one buffer every scan reuses (grown when a
    // term needs more room).
    explicit DataFileScanner(std::size_t chunkBytes = std::size_t{4} << 20);

    // For each term, the records of map in whose stored telex an occurrence
    // of the term begins, compared byte for byte, each record once, in the
    // order of map: what FindInFolder finds in the folder's text, before its
    // sort by date. The data file is read from its start to the size it has
    // now, every term in the same pass; the buffer overlaps the chunk before
    // by a term's length, so an occurrence across a chunk's end is found.
    std::vector<std::vector<std::int32_t>> Scan(File& data, const std::vector<TextMapEntry>& map,
                                                const std::vector<std::string>& terms);

  private:
    std::size_t chunkBytes_;
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
};

}  // namespace marevo
