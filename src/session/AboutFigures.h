// SPDX-License-Identifier: GPL-3.0-or-later
// What the About dialog shows besides its pictures and notices: the version
// line of a build and the usage statistics kept in Telex.Ini.
#pragma once

#include <string>
#include <string_view>

#include "core/IniFile.h"

namespace marevo {

// "Version major.revision" of a version such as "2.4.0.7" (the first and the
// last of its numbers: "Version 2.7"); "0.1" gives "Version 0.1", "3"
// "Version 3.3".
std::string VersionLabel(std::string_view version);

// The four statistics as shown; the figures are whole numbers in decimal.
struct UsageStatistics {
    std::string installed;  // SetUp/Installed as stored, "" when missing
    std::string runs;       // Counts/Run + 1: the runs before and this one
    std::string minutes;    // Counts/Time + this run's whole minutes, then " minutes"
    std::string decoded;    // Counts/Decoded as the last run left it
};

// Reads the statistics; startSeconds and nowSeconds are times of day (the
// run's start and this moment). Missing keys count as 0. Throws
// std::system_error when Telex.Ini is there but can't be read.
UsageStatistics ReadUsageStatistics(const IniFile& ini, double startSeconds, double nowSeconds);

}  // namespace marevo
