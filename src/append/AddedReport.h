// SPDX-License-Identifier: GPL-3.0-or-later
// What an import or a re-filter tells when it is done: how many telexes went
// to each folder.
#pragma once

#include <string>
#include <vector>

namespace marevo {

class Archive;

// The report of an import or re-filter: "Total n  message(s) added to :" and
// one line per folder.
std::string ReportText(const Archive& archive, const std::vector<int>& counts);

}  // namespace marevo
