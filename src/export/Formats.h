// SPDX-License-Identifier: GPL-3.0-or-later
// The four export formats, each a writer that turns the telexes one after
// another into the bytes of the file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/Export.h"

namespace marevo {

class FormatWriter {
  public:
    virtual ~FormatWriter() = default;
    // Each appends its part of the file to out: what comes before the first
    // telex, one telex, what comes after the last.
    virtual void Begin(std::string& out) { (void)out; }
    virtual void Add(const ExportedTelex& telex, std::string& out) = 0;
    virtual void End(std::string& out) { (void)out; }
};

// The writer of format for these telexes (the PDF lays out all of them
// first, for its page of contents).
std::unique_ptr<FormatWriter> MakeFormatWriter(ExportFormat format,
                                               const std::vector<ExportedTelex>& telexes);

// The bytes every file of format begins with.
std::string_view FileStart(ExportFormat format);
// Whether head, the first bytes of a file, is how a file of some format
// begins (or all of a file cut short within those bytes).
bool BeginsAsExport(std::string_view head);

std::unique_ptr<FormatWriter> MakeTextWriter();
std::unique_ptr<FormatWriter> MakeMboxWriter();
std::unique_ptr<FormatWriter> MakeCsvWriter();
std::unique_ptr<FormatWriter> MakePdfWriter(const std::vector<ExportedTelex>& telexes);

}  // namespace marevo
