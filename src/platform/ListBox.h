#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/PackedCells.h"
#include "core/SecretText.h"

// One row of a list box: its cells (cell 0 is the one shown), a key that identifies what the
// row stands for (a store rowid, or -1), and bold and underline as one bit per cell.
struct ListBoxRow {
    PackedCells cells;
    qint64 key = -1;
    quint32 bold = 0;
    quint32 underline = 0;
};

// Rows of a list box: one visible cell (cell 0) and any number of hidden cells that stay with
// the row, with bold and underline per cell. Only cell 0 is ever handed to the view.
class ListBoxModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    ~ListBoxModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Clear();
    void Append(ListBoxRow row);
    // Replaces every row in one step (one model reset, however many rows).
    void Reset(std::vector<ListBoxRow> rows);
    qint64 Key(int row) const;

    QString Cell(int row, int column) const;
    // The cell as the row holds it: UTF-8, or whatever bytes the store held.
    QByteArrayView CellBytes(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // Replaces a row's cells whole, its shown cell included.
    void SetCells(int row, PackedCells cells);
    bool CellBold(int row, int column) const;
    void SetCellBold(int row, int column, bool bold);
    bool CellUnderline(int row, int column) const;
    void SetCellUnderline(int row, int column, bool underline);

    // Overwrites the shown texts of rows that changed or went, once no view holds them.
    void WipeLetGo() { m_letGo.WipeLast(); }
    // How many of those texts a view still holds.
    size_t LetGoHeld() const { return m_letGo.Held(); }

private:
    using Row = ListBoxRow;
    bool valid(int row, int column) const;
    bool flag(int row, int column, quint32 ListBoxRow::*mask) const;
    void setFlag(int row, int column, quint32 ListBoxRow::*mask, bool on);
    static quint32 bit(int column) { return column < 32 ? (1u << column) : 0u; }

    // Retires the shown texts of every row (nullopt) or of one.
    void letGo(std::optional<int> row);

    std::vector<Row> m_rows;
    // The text each row shows, made once and shared with the views, so that they make no
    // copies of their own to free; overwritten when the row changes or goes.
    mutable QHash<int, QString> m_shown;
    SecretText::LetGo m_letGo;
};

// A single-selection list with the list-box operations the windows use.
class ListBox : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // The DragRow event: fills the drag item of a row; false stops the drag. Setting one lets
    // rows be dragged out of the list, as a copy: the list itself never changes by a drag.
    using DragRowHandler = std::function<bool(QMimeData& item, int row)>;
    void SetDragRow(DragRowHandler handler);
    // What a drag of the row carries; nullptr when it does not go ahead.
    std::unique_ptr<QMimeData> DragItem(int row) const;

    ListBoxModel& Model() { return m_model; }
    // Every row is this many pixels high.
    void SetRowHeight(int pixels);

    // Leaves no row and no selection; the texts the rows showed are overwritten.
    void DeleteAllRows();
    // A view's item delegate keeps the data of the last item it drew or measured (its text
    // among them) until it draws another, and the style a copy of the last item it laid out
    // for drawing: both take an empty item's instead.
    static void ForgetItemDelegate(QAbstractItemView& view);
    void AddRow(const QString& cell0);
    void AddRow(ListBoxRow row);
    void SetRows(std::vector<ListBoxRow> rows);
    qint64 Key(int row) const { return m_model.Key(row); }
    // The first row whose cell 0 is that text, or whose key is that key; -1 when none is.
    int RowOf(const QString& cell0) const;
    int RowOfKey(qint64 key) const;
    int ListCount() const { return m_model.rowCount(); }

    // The selected row, or -1.
    int ListIndex() const;
    void SetListIndex(int row);

    QString Cell(int row, int column) const { return m_model.Cell(row, column); }
    QByteArrayView CellBytes(int row, int column) const { return m_model.CellBytes(row, column); }
    void SetCell(int row, int column, const QString& text) { m_model.SetCell(row, column, text); }
    bool CellBold(int row, int column) const { return m_model.CellBold(row, column); }
    void SetCellBold(int row, int column, bool bold) { m_model.SetCellBold(row, column, bold); }
    bool CellUnderline(int row, int column) const { return m_model.CellUnderline(row, column); }
    void SetCellUnderline(int row, int column, bool on)
    {
        m_model.SetCellUnderline(row, column, on);
    }

Q_SIGNALS:
    // The selection changed, by the user or by code.
    void Change();
    void DoubleClick();

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    ListBoxModel m_model;
    DragRowHandler m_dragRow;
};
