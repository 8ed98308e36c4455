// SPDX-License-Identifier: GPL-3.0-or-later
// The export run: the format's bytes gathered in a buffer and written in
// large pieces to the temporary file, progress told and cancel asked after
// every telex.
#include "export/Export.h"

#include "export/ExportFile.h"
#include "export/Formats.h"

namespace marevo {
namespace {

// Large enough that the system calls cost nothing beside the copying.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

}  // namespace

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

ExportOutcome ExportTelexes(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                            const std::filesystem::path& target, bool replace,
                            ExportProgress& progress) {
    ExportFile file(target, replace);
    const std::unique_ptr<FormatWriter> writer = MakeFormatWriter(format, telexes);
    std::string out;
    out.reserve(2 * kWriteBytes);
    writer->Begin(out);
    for (std::size_t done = 0; done < telexes.size(); ++done) {
        writer->Add(telexes[done], out);
        if (out.size() >= kWriteBytes) {
            file.Write(out);
            out.clear();
        }
        progress.Progress(done + 1, telexes.size());
        if (progress.Cancelled())
            return ExportOutcome::Cancelled;
    }
    writer->End(out);
    file.Write(out);
    file.Commit();
    return ExportOutcome::Written;
}

}  // namespace marevo
