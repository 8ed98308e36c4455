// SPDX-License-Identifier: GPL-3.0-or-later
// The export run: the format's bytes gathered in a buffer and written in
// large pieces to the temporary file, progress told and cancel asked after
// every telex.
#include "export/Export.h"

#include <algorithm>

#include "export/ExportFile.h"
#include "export/Formats.h"

namespace marevo {
namespace {

// Large enough that the system calls cost nothing beside the copying.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

}  // namespace

// Each format's first bytes. Csv and any other value fall past the switch to the CSV header.
std::string_view FileStart(ExportFormat format) {
    switch (format) {
        case ExportFormat::Pdf:
            return "%PDF-1.4\n";
        case ExportFormat::Text:
            return "File: ";
        case ExportFormat::Mbox:
            return "From marevo@localhost ";
        case ExportFormat::Csv:
            break;
    }
    return "Folder,Record,Time,Size,First line\r\n";
}

bool BeginsAsExport(std::string_view head) {
    for (const ExportFormat format :
         {ExportFormat::Pdf, ExportFormat::Text, ExportFormat::Mbox, ExportFormat::Csv}) {
        const std::string_view start = FileStart(format);
        // Only as many bytes as both strings hold are compared. A short head such as "%PD" matches
        // the PDF start, as a file cut short would. A longer head matches only when it begins with
        // the whole start. An empty head never matches.
        const std::size_t n = std::min(start.size(), head.size());
        if (!head.empty() && head.substr(0, n) == start.substr(0, n))
            return true;
    }
    return false;
}

// Only the PDF writer is given the telexes, because it lays all of them out before Begin.
std::unique_ptr<FormatWriter> MakeFormatWriter(ExportFormat format,
                                               const std::vector<ExportedTelex>& telexes) {
    switch (format) {
        case ExportFormat::Text:
            return MakeTextWriter();
        case ExportFormat::Mbox:
            return MakeMboxWriter();
        case ExportFormat::Csv:
            return MakeCsvWriter();
        case ExportFormat::Pdf:
            break;
    }
    return MakePdfWriter(telexes);
}

ExportOutcome WriteTelexes(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                           const std::function<void(std::string_view)>& write,
                           ExportProgress& progress) {
    const std::unique_ptr<FormatWriter> writer = MakeFormatWriter(format, telexes);
    std::string out;
    // Twice the piece size is reserved, so that one telex carrying the buffer past kWriteBytes
    // seldom makes it grow.
    out.reserve(2 * kWriteBytes);
    writer->Begin(out);
    for (std::size_t done = 0; done < telexes.size(); ++done) {
        writer->Add(telexes[done], out);
        // Every piece except the last holds at least kWriteBytes. A telex larger than that goes
        // out whole in one piece.
        if (out.size() >= kWriteBytes) {
            write(out);
            out.clear();
        }
        // Progress counts from 1: three telexes report (1,3), (2,3), (3,3).
        progress.Progress(done + 1, telexes.size());
        // A cancel skips End and the final write, so bytes still in the buffer never reach write.
        if (progress.Cancelled())
            return ExportOutcome::Cancelled;
    }
    // End and the final write run even with no telexes, so an empty list still gets the format's
    // opening and closing bytes.
    writer->End(out);
    write(out);
    return ExportOutcome::Written;
}

ExportOutcome ExportTelexes(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                            const std::filesystem::path& target, bool replace,
                            ExportProgress& progress) {
    // The target is checked, and leftovers removed, before any byte is formatted.
    ExportFile file(target, replace);
    if (WriteTelexes(
            telexes, format, [&file](std::string_view bytes) { file.Write(bytes); }, progress) ==
        ExportOutcome::Cancelled)
        return ExportOutcome::Cancelled;
    file.Commit();
    return ExportOutcome::Written;
}

}  // namespace marevo
