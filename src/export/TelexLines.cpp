#include "export/TelexLines.h"

namespace marevo {
namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

std::string_view FirstLine(std::string_view text) {
    // Lines are taken one by one up to the first that counts: a telex's first
    // line is near its start, and the rest of it is never read.
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = Trimmed(text.substr(0, end));
        if (!line.empty())
            return line;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return {};
}

std::string_view CaptionOf(const ExportedTelex& telex) {
    return telex.caption.substr(0, telex.caption.find('\0'));
}

std::string HeadingOf(const ExportedTelex& telex) {
    std::string heading = "File: ";
    heading += telex.folder;
    heading += ",  Message: ";
    heading += std::to_string(telex.record);
    heading += ",  Created: ";
    heading += CaptionOf(telex);
    return heading;
}

}  // namespace marevo
