// SPDX-License-Identifier: GPL-3.0-or-later
// The search-result folder's two files (element 0: ExSearch.Tx1 and
// ExSearch.Tx2), written as a search finds its results.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Platform.h"
#include "store/Archive.h"

namespace marevo {

class ResultFiles {
  public:
    // Told of each result once its text and its record are both listed.
    using Written = std::function<void(int folder, std::int32_t record, const IndexRecord& stored)>;

    // Empties the search-result folder of archive: its index is replaced by
    // one that lists nothing, then its data file is cut to nothing, so a
    // failure leaves the old results or none, listed as they are. No other
    // file is written and the loaded folder is left as it is. Throws
    // ReadOnlyArchive or std::system_error.
    explicit ResultFiles(const Archive& archive, Written written = {});

    // Adds the result for record of folder: the heading "*** name ***", a
    // blank line and stored (the telex with its marker) in the data file, and
    // a copy of source with its new place in the index. Results are written
    // in batches; throws std::system_error when a batch can't be written or
    // the data file would pass what an index record can address (2 GB).
    void Add(int folder, const std::string& name, std::int32_t record, const IndexRecord& source,
             std::string_view stored);

    // Writes the results not written yet: their text first, then their
    // records, then the count, so that the index lists only results whose
    // text is whole in the data file, whatever fails. Throws
    // std::system_error; what was listed before stays listed.
    void Flush();

    // How many results the index lists.
    std::int32_t Listed() const { return listed_; }

    // Text held back before a batch is written: one system call per result
    // would cost more than the search when most telexes are found.
    std::size_t batchBytes = std::size_t{1} << 20;

  private:
    struct Pending {
        int folder;
        std::int32_t record;
        IndexRecord stored;
    };

    std::filesystem::path dataPath_;
    File index_;
    File data_;
    Written written_;
    std::uint64_t firstRecordAt_ = 0;  // 0-based offset of record 0 in the index
    std::uint64_t dataSize_ = 0;       // the data file's size once pending text is written
    std::int32_t listed_ = 0;
    bool failed_ = false;  // a write failed: nothing more is written
    std::string pendingText_;
    std::string pendingRecords_;
    std::vector<Pending> pending_;
};

}  // namespace marevo
