// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/Arrivals.h"

#include <limits>
#include <system_error>

#include "core/Platform.h"
#include "import/Import.h"

namespace marevo {

std::map<std::string, Arrivals::Stamp> Arrivals::List() const {
    std::map<std::string, Stamp> files;
    std::vector<std::string> names;
    try {
        names = ListReceivedFiles(folder_);
    } catch (const std::system_error&) {
        return files;
    }
    for (const std::string& name : names) {
        std::error_code ec;
        const std::filesystem::path path = folder_ / PathOfName(name);
        Stamp stamp;
        stamp.size = std::filesystem::file_size(path, ec);
        if (ec)
            continue;
        stamp.time = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
        // A time the system can't tell (one after 2262) still lets the file
        // settle by its size: the import then names it as a file it can't read.
        if (ec)
            stamp.time = std::numeric_limits<std::int64_t>::min();
        files.emplace(name, stamp);
    }
    return files;
}

void Arrivals::MarkAllKnown() {
    known_ = List();
    previous_ = known_;
}

Arrivals::Look Arrivals::Observe(const ImportLists& lists) {
    const std::map<std::string, Stamp> now = List();
    Look look;
    for (const auto& [name, stamp] : now) {
        const auto known = known_.find(name);
        if (known != known_.end() && known->second == stamp)
            continue;
        const auto before = previous_.find(name);
        if (before == previous_.end() || !(before->second == stamp)) {
            look.unsettled = true;
            continue;
        }
        try {
            if (AcceptFile(folder_, name, lists))
                look.settled.push_back(name);
        } catch (const std::system_error&) {
            look.unsettled = true;  // gone or unreadable this moment: look again
        }
    }
    previous_ = now;
    return look;
}

}  // namespace marevo
