// SPDX-License-Identifier: GPL-3.0-or-later
// Storing one telex in one folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "append/DataFile.h"
#include "core/Dates.h"
#include "store/Records.h"

namespace marevo {

// Stores a telex in the folder whose index is given and whose data file is
// open: lower-cases the text, refuses it (false) when it is stored already,
// shifts its time by 1e-5 day when the stored telex of exactly its time has
// another text, appends text and "@@@" to the data file and enters the
// record in date order. The index file is the caller's to write.
//
// A telex is stored already when a stored telex of the same text has its
// time or a time in the unbroken run of times one shift (1e-5 day) apart,
// up and down, that holds its time: where the shifts of telexes of one time,
// stored and re-filtered in any order, put the same telex. The same text
// beyond a gap in that run is another telex.
bool AddTelex(FolderIndex& index, DataFile& data, std::string_view text, double time,
              const LocaleNames& names);
// AddTelex of a text that is lower case already (LowerCase would not change
// it): a telex classified or read back from a data file.
bool AddLowerTelex(FolderIndex& index, DataFile& data, std::string_view lower, double time,
                   const LocaleNames& names);
// The same for a folder whose whole data file is text in memory; it grows by
// the telex and its marker. dataFile names it in a failure.
bool AddLowerTelex(FolderIndex& index, std::string& text, const std::filesystem::path& dataFile,
                   std::string_view lower, double time, const LocaleNames& names);

// Whether the folder whose whole data file is text holds a telex of this
// lower-case text and time already, by AddTelex's rule. The index's date
// order must be built.
bool HoldsLowerTelex(const FolderIndex& index, const std::string& text, std::string_view lower,
                     double time);

// The record's month key and caption for a time: "yyyy mmm" in 8 characters
// and "dd mmm yyyy hh:mm" in 17, padded with blanks or cut.
void SetRecordTexts(IndexRecord& record, const LocaleNames& names);

}  // namespace marevo
