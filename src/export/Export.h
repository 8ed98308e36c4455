// SPDX-License-Identifier: GPL-3.0-or-later
// Telexes out of the archive as one file for others to read: a PDF laid out
// as "Print telex" lays out a telex, plain text, an mbox mailbox or a CSV
// list. The window and marevo-cli share this code: both hand it the telexes
// in the order their list shows them and a narrow interface for progress and
// cancelling; the window runs it on a worker thread, the shell plainly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace marevo {

enum class ExportFormat { Pdf, Text, Mbox, Csv };

// One telex as an export writes it. The views point into the loaded folder's
// text and the folder table, and stay valid while those do.
struct ExportedTelex {
    std::string_view folder;   // its folder's name, Windows-1252
    std::int32_t record = 0;   // its number in the folder the list shows
    double time = 0;           // day number, local time
    std::string_view caption;  // "dd mmm yyyy hh:mm", as stored
    std::string_view text;     // as stored, without the marker
};

// How an export tells its progress and learns that the user cancelled it.
// Both are called after every telex, on the thread that runs the export.
class ExportProgress {
  public:
    virtual ~ExportProgress() = default;
    virtual void Progress(std::size_t done, std::size_t total) = 0;
    virtual bool Cancelled() = 0;
};

// Progress that nobody watches and that is never cancelled.
class NoExportProgress : public ExportProgress {
  public:
    void Progress(std::size_t, std::size_t) override {}
    bool Cancelled() override { return false; }
};

enum class ExportOutcome { Written, Cancelled };

// Writes telexes, in their order, as one file of format at target. The file
// is written under a temporary name beside target and renamed over it only
// when whole: a cancel, a failure or a kill leaves no half file, and an old
// file at target as it was (ExportFile.h: what a kill leaves is removed by
// the next export to target). It is not synced: an export can always be made
// again. Only a plain file is ever replaced, and without replace none:
// another target is refused before anything is written. Throws FileFailure
// (std::system_error) naming target and the system's description; the
// temporary file is gone by then.
ExportOutcome ExportTelexes(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                            const std::filesystem::path& target, bool replace,
                            ExportProgress& progress);

// The same bytes handed to write, in pieces of about a megabyte, for a file
// the caller has open (standard output). A cancel leaves what was written.
// Throws what write throws.
ExportOutcome WriteTelexes(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                           const std::function<void(std::string_view)>& write,
                           ExportProgress& progress);

}  // namespace marevo
