// SPDX-License-Identifier: GPL-3.0-or-later
// New telexes as they arrive on the update path. The terminal writes a file
// in several steps; a file is taken only once it has settled, that is when
// two looks some time apart find it the same size and time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace marevo {

class Arrivals {
  public:
    explicit Arrivals(std::filesystem::path updatePath) : folder_(std::move(updatePath)) {}

    const std::filesystem::path& Folder() const { return folder_; }

    // Takes what is on the update path now as known: none of it is new. Said
    // at start (the start offers those files itself) and after each import.
    void MarkAllKnown();

    struct Look {
        std::vector<std::string> settled;  // new, settled, and taken by the import lists
        bool unsettled = false;            // a new file changed since the last look
    };
    // Looks at the update path. A new file counts once it is as it was at the
    // previous look; look again after a settle delay while unsettled is set.
    // A path that can't be listed (no medium) has nothing new.
    Look Observe(const ImportLists& lists);

  private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t time = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> List() const;

    std::filesystem::path folder_;
    std::map<std::string, Stamp> known_;
    std::map<std::string, Stamp> previous_;
};

}  // namespace marevo
