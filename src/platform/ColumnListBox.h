#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

// Rows of plain-text cells under fixed headings; nothing is editable.
class ColumnListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ColumnListModel(QStringList headings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetRows(std::vector<QStringList> rows);
    QString Cell(int row, int column) const;

private:
    QStringList m_headings;
    std::vector<QStringList> m_rows;
};

// A list with several visible columns and headings: the first column has a fixed width and
// the others share the rest equally; single selection, no grid, no horizontal scroll bar.
class ColumnListBox : public QTreeView {
    Q_OBJECT

public:
    ColumnListBox(QStringList headings, int firstColumnWidth, QWidget* parent = nullptr);

    // Replaces every row (all of them gone for an empty list); the headings stay.
    void SetRows(std::vector<QStringList> rows);
    void DeleteAllRows() { SetRows({}); }
    int ListCount() const { return m_model.rowCount(); }
    QString Cell(int row, int column) const { return m_model.Cell(row, column); }

private:
    ColumnListModel m_model;
};
