// SPDX-License-Identifier: GPL-3.0-or-later
// The telex list's model: captions are cut from the loaded index only for the
// rows the view paints, so a long list costs a vector and nothing per entry.
#include "gui/TelexListModel.h"

#include <algorithm>
#include <utility>

#include "core/Text.h"

namespace marevo {

TelexListModel::TelexListModel(QObject* parent) : QAbstractListModel(parent) {}

int TelexListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant TelexListModel::data(const QModelIndex& index, int role) const {
    const std::int32_t record = RecordAt(index.isValid() ? index.row() : -1);
    if (record < 0)
        return {};
    if (role == Qt::UserRole)
        return record;
    if (role != Qt::DisplayRole)
        return {};
    // The loaded index can change under the list (a delete renumbers it
    // before the list is updated); a number past its end shows no caption.
    if (folder_ == nullptr || record >= folder_->recordCount() ||
        static_cast<std::size_t>(record) >= folder_->index.records.size()) {
        return QString();
    }
    const IndexRecord& entry = folder_->index.records[static_cast<std::size_t>(record)];
    return QString::fromStdString(Cp1252ToUtf8(entry.Label()));
}

void TelexListModel::Set(std::vector<std::int32_t> records) {
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

void TelexListModel::Clear() {
    Set({});
}

void TelexListModel::Remove(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    records_.erase(records_.begin() + row);
    endRemoveRows();
}

void TelexListModel::LowerFrom(std::int32_t rec) {
    bool changed = false;
    for (std::int32_t& record : records_) {
        if (record >= rec) {
            --record;
            changed = true;
        }
    }
    if (changed)
        emit dataChanged(index(0), index(rowCount() - 1));
}

std::int32_t TelexListModel::RecordAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= records_.size())
        return -1;
    return records_[static_cast<std::size_t>(row)];
}

}  // namespace marevo
