#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

// A row's texts packed as UTF-8 into one buffer with the end offset of each cell: one
// allocation per row instead of one per cell, and no UTF-16 conversion until a cell is read.
// Large lists (100,000 entries of eight cells, and a ninth where the name needs its stored form)
// stay small and fill fast.
//
// The cells hold entry values, so the buffer is overwritten before it is released: when the
// row goes, when it is replaced, and when it grows into a larger one. A buffer shared with a
// copy of the row is left to the copy that lets go of it last.
class PackedCells {
public:
    PackedCells() = default;
    PackedCells(std::initializer_list<QString> cells);
    explicit PackedCells(const QStringList& cells);
    ~PackedCells();
    PackedCells(const PackedCells& other) = default;
    PackedCells(PackedCells&& other) noexcept = default;
    PackedCells& operator=(const PackedCells& other);
    // The buffers are swapped: the old one goes with the source, which overwrites it.
    PackedCells& operator=(PackedCells&& other) noexcept;

    void Reserve(qsizetype bytes, int cells);
    void Append(QByteArrayView utf8);
    void Append(const QString& text);

    int Count() const { return static_cast<int>(m_ends.size()); }
    // The cell's text; the empty text for a cell the row does not have.
    QString At(int index) const;
    QByteArrayView Bytes(int index) const;
    // Sets a cell, adding empty cells up to it where the row is shorter.
    void Set(int index, const QString& text);
    QStringList ToList() const;

private:
    QByteArray m_bytes;
    // An entry row's nine cells (EntryQueries::StoredNameCell) without a heap block of their own.
    QVarLengthArray<quint32, 9> m_ends;
};
