/*
 * Keeps the list's cells as a vector of fixed-width rows, one string array of kResultColumnCount
 * per row, and serves them as a flat table in which a valid parent has no rows or columns. Reads
 * and writes go through HasCell, so an out-of-range read gives an empty value and an out-of-range
 * write is ignored. Insertions, cell writes and clearing each emit the model signals that
 * ResultList's pending-layout bookkeeping listens to.
 */
#include "app/widgets/result_list_model.h"

namespace miyoutong {

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !HasCell(index.row(), index.column())) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            // Only the display role carries text, and no other role gives a per-cell value besides
            // the fixed left alignment.
            return rows_[index.row()][index.column()];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumnCount) {
        // Vertical headers and out-of-range sections fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(kResultColumns[section].title.data(),
                                     static_cast<qsizetype>(kResultColumns[section].title.size()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // ItemIsEditable is absent, so no cell is ever editable through the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int ResultListModel::InsertRow(int index, const QString& firstColumn) {
    const int count = static_cast<int>(rows_.size());
    // With 3 rows, an index of -1 or 7 both give 3 (an append), and an index of 1 inserts before
    // the old row 1.
    const int at = index < 0 || index > count ? count : index;
    // The begin call comes before the vector changes and the end call after, so views see the
    // rowsInserted signal with the new row in place.
    beginInsertRows(QModelIndex(), at, at);
    Row row;
    row[0] = firstColumn;
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

QString ResultListModel::Text(int row, int column) const {
    return HasCell(row, column) ? rows_[row][column] : QString();
}

void ResultListModel::SetText(int row, int column, const QString& text) {
    // Writing the same text emits nothing, so a repeated write does not turn an out-of-sight
    // pending layout in the view into a full one.
    if (!HasCell(row, column) || rows_[row][column] == text) {
        return;
    }
    rows_[row][column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void ResultListModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool ResultListModel::HasCell(int row, int column) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) && column >= 0 &&
           column < kResultColumnCount;
}

}  // namespace miyoutong
