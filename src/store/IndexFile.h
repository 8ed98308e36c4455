// SPDX-License-Identifier: GPL-3.0-or-later
// The index file (.Tx2) byte for byte: magic "TlxIx0", the highest record
// number at 10 (-1 for an empty folder), the folder record's position at 18,
// the first record's position at 26 (all 1-based), the folder record from 128
// on, then 41-byte index records. In memory a folder's size is a count of
// records: only the code that reads and writes the file translates it to the
// file's numbering (here, and where the search results' count is updated in
// place).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Failure.h"
#include "store/Records.h"

namespace marevo {

// Header and folder record of an index file.
struct IndexHeader {
    std::int32_t recordCount = 0;  // how many telexes the folder holds
    FolderRecord folder;
};

// Reads the header and folder record from the bytes of an index file. Throws
// DamagedFile for a wrong magic, a short file or positions outside it.
IndexHeader ParseIndexHeader(std::string_view bytes, const std::filesystem::path& file);

// Reads the records of an index file (as many as its header says, or the one
// empty record for an empty folder). Throws DamagedFile when they don't fit
// in the file; never allocates more than the file could hold.
FolderIndex ParseIndexRecords(std::string_view bytes, const std::filesystem::path& file);

// The bytes of an index file for this folder record and these records, of
// which the first recordCount are the folder's: every element of records is
// written, whatever recordCount says.
std::string SerializeIndex(const FolderRecord& folder, std::int32_t recordCount,
                           const std::vector<IndexRecord>& records);

// The 41 stored bytes of one record, and back.
void AppendRecordBytes(std::string& out, const IndexRecord& record);
IndexRecord ReadRecordBytes(const char* bytes);

}  // namespace marevo
