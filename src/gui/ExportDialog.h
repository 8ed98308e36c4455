// SPDX-License-Identifier: GPL-3.0-or-later
// The export dialog of the window: which telexes (the shown telex, a month
// of the shown folder, the whole folder, or the search results; the last two
// narrowed to a range of days if wished) and in which format. The file name
// is asked next, by the save dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "export/Export.h"
#include "search/DateText.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace marevo {

enum class ExportWhat { Telex, Month, Folder, SearchResults };

// What the window can offer; a choice that would export nothing is greyed.
struct ExportOffer {
    QString telex;                 // the shown telex's caption; empty: none is shown
    QStringList months;            // the shown folder's months, as its month list shows them
    int month = -1;                // the month chosen first
    QString folder;                // the shown folder's name
    long long folderTelexes = 0;   // how many telexes it holds
    long long searchResults = -1;  // how many there are; -1: some, not counted
    ExportWhat what = ExportWhat::Folder;  // chosen first, when it is offered
};

class ExportDialog : public QDialog {
    Q_OBJECT
  public:
    ExportDialog(const ExportOffer& offer, QWidget* parent = nullptr);

    ExportWhat What() const;
    // The index in the offer's months of the month chosen.
    int Month() const;
    ExportFormat Format() const;
    // The first and the last day of the folder or the search results to
    // export (day numbers, both included); none: no limit at that end.
    std::optional<std::int32_t> FromDay() const { return days_[0]; }
    std::optional<std::int32_t> ToDay() const { return days_[1]; }

    // "Export…": the days typed are checked first, as the extended search
    // checks its own; a wrong one is said and the dialog stays.
    void accept() override;

  private:
    QRadioButton* AddChoice(QButtonGroup* group, int id, const QString& text, const char* name);
    void Choose(ExportWhat what);
    // The days apply to the folder and the search results only.
    void WhatChanged();
    // Checks the date in box; false when it was wrong (and said so).
    bool CheckBox(int box);

    QButtonGroup* what_ = nullptr;
    QButtonGroup* format_ = nullptr;
    QComboBox* months_ = nullptr;
    QCheckBox* range_ = nullptr;
    std::array<QLineEdit*, 2> dates_{};
    std::array<std::optional<std::int32_t>, 2> days_{};
    DateFormat dateFormat_;
    QPushButton* export_ = nullptr;
};

// The name proposed for the file, in folder: what it holds, and the format's
// extension; characters a file name can't hold become '-', and the
// apostrophe in front of a folder's name (" 'Default") goes.
QString ProposedExportName(const QString& folder, const QString& what, ExportFormat format);
// The format's extension without the dot, and its filter for the save dialog.
QString ExportSuffix(ExportFormat format);
QString ExportFilter(ExportFormat format);

}  // namespace marevo
