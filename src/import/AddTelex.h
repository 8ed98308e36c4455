// Storing one telex in one folder.
#pragma once

#include <string_view>

#include "core/Dates.h"
#include "import/DataFile.h"
#include "store/Records.h"

namespace marevo {

// Stores a telex in the folder whose index is given and whose data file is
// open: lower-cases the text, refuses it (false) when a stored telex of the
// same time, or of a time up to a hundred shifts later, has the same text,
// shifts its time by 1e-5 day when the stored telex of exactly its time has
// another text, appends text and "@@@" to the data file and enters the
// record in date order. The index file is the caller's to write.
bool AddTelex(FolderIndex& index, DataFile& data, std::string_view text, double time,
              const LocaleNames& names);
// AddTelex of a text that is lower case already (LowerCase would not change
// it): a telex classified or read back from a data file.
bool AddLowerTelex(FolderIndex& index, DataFile& data, std::string_view lower, double time,
                   const LocaleNames& names);

// The record's month key and caption for a time: "yyyy mmm" in 8 characters
// and "dd mmm yyyy hh:mm" in 17, padded with blanks or cut.
void SetRecordTexts(IndexRecord& record, const LocaleNames& names);

}  // namespace marevo
