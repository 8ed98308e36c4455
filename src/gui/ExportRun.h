// SPDX-License-Identifier: GPL-3.0-or-later
// An export from the window: the telexes gathered and written on a worker
// thread by the same ExportTelexes as marevo-cli's, so that the window keeps
// painting; an export that takes longer than a moment shows a progress bar
// with Cancel over the window.
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "export/Export.h"
#include "export/ExportSource.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace marevo {

struct ExportRunResult {
    ExportOutcome outcome = ExportOutcome::Written;
    std::size_t telexes = 0;            // gathered; none: no file was written
    std::vector<std::int32_t> outside;  // records left out: their text lies outside the data file
};

// Runs gather and writes what it gives as format in file, replacing a file
// there (the save dialog asked the user), both on a worker thread. The
// window takes no input meanwhile: for a moment none at all, then the
// progress dialog holds it, and its Cancel (or Escape, or its close box)
// cancels the export, which leaves no file and an old one as it was. A
// failure of gather or of the export is thrown again here, on the caller's
// thread. gather must only read what the window leaves alone while a modal
// dialog is open.
ExportRunResult RunExport(QWidget* parent, const std::function<TelexesToExport()>& gather,
                          ExportFormat format, const QString& file);

// The path of a file name the user chose.
std::filesystem::path PathOfChosenFile(const QString& file);

// How long an export runs before its progress dialog shows, in milliseconds.
int ExportProgressDelay();
// Tests show it at once, to press its Cancel.
void SetExportProgressDelay(int milliseconds);

// The progress dialog: what is written where, a progress bar and Cancel.
// Cancel asks the export to stop and says so; the dialog stays until the
// export has ended, so the window takes no command while it winds down.
class ExportProgressDialog : public QDialog {
    Q_OBJECT
  public:
    ExportProgressDialog(const QString& file, QWidget* parent);
    // done of total telexes written; total 0: not started yet.
    void ShowProgress(std::size_t done, std::size_t total);
    void reject() override;

  signals:
    void cancelRequested();

  private:
    QLabel* what_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString file_;
};

}  // namespace marevo
