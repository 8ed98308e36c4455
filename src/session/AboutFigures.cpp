// SPDX-License-Identifier: GPL-3.0-or-later
// The version line and the usage statistics of the About dialog.
#include "session/AboutFigures.h"

#include <cmath>
#include <cstdint>

#include "core/Routines.h"
#include "core/Text.h"
#include "session/Startup.h"

namespace marevo {
namespace {

// A whole number in decimal; what lies outside 64 bits (a stored value in
// exponent form, say) shows as 0, as the shutdown writes such a total back.
std::string Whole(double value) {
    value = std::floor(value);
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return "0";
    return std::to_string(static_cast<std::int64_t>(value));
}

double Counter(const IniSnapshot& ini, std::string_view key, int size) {
    return LeadingNumber(ReadIni(ini, "Counts", key, "0", size));
}

}  // namespace

std::string VersionLabel(std::string_view version) {
    const std::string_view major = version.substr(0, version.find('.'));
    const std::size_t lastDot = version.rfind('.');
    const std::string_view revision =
        lastDot == std::string_view::npos ? version : version.substr(lastDot + 1);
    return "Version " + std::string(major) + "." + std::string(revision);
}

UsageStatistics ReadUsageStatistics(const IniFile& file, double startSeconds, double nowSeconds) {
    const IniSnapshot ini = file.Load();
    UsageStatistics statistics;
    statistics.installed = ReadIni(ini, "SetUp", "Installed", "", 30);
    statistics.runs = Whole(Counter(ini, "Run", 20) + 1);
    statistics.minutes =
        Whole(Counter(ini, "Time", 10) + RunMinutes(startSeconds, nowSeconds)) + " minutes";
    statistics.decoded = Whole(Counter(ini, "Decoded", 20));
    return statistics;
}

}  // namespace marevo
