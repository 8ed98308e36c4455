// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of the telex list: record numbers of the loaded folder, shown
// by their labels. A model instead of one widget item per entry keeps filling
// the list of a folder of 100,000 telexes to one pass over a vector.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <vector>

#include "store/Archive.h"

namespace marevo {

class TelexListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TelexListModel(QObject* parent = nullptr);

    // The loaded folder whose labels the entries show; may be null (the
    // entries then have no caption).
    void SetSource(const LoadedFolder* folder) { folder_ = folder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the record's label; Qt::UserRole: the record number.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces all entries in one reset.
    void Set(std::vector<std::int32_t> records);
    void Clear();
    // Removes the entry at row (nothing when there is none).
    void Remove(int row);
    // Lowers by one every record number that is rec or more, as the folder's
    // records are renumbered after record rec has been deleted.
    void LowerFrom(std::int32_t rec);

    // The record number at row, -1 outside the list.
    std::int32_t RecordAt(int row) const;
    const std::vector<std::int32_t>& Records() const { return records_; }

  private:
    const LoadedFolder* folder_ = nullptr;
    std::vector<std::int32_t> records_;
};

}  // namespace marevo
