#include "core/PackedCells.h"

#include <cstring>

PackedCells::PackedCells(std::initializer_list<QString> cells)
{
    for (const QString& cell : cells) Append(cell);
}

PackedCells::PackedCells(const QStringList& cells)
{
    for (const QString& cell : cells) Append(cell);
}

void PackedCells::Reserve(qsizetype bytes, int cells)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(cells);
}

void PackedCells::Append(QByteArrayView utf8)
{
    // Not QByteArray::append(view): in this Qt it goes through the slower general insert.
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + utf8.size());
    if (!utf8.isEmpty())
        std::memcpy(m_bytes.data() + at, utf8.data(), static_cast<size_t>(utf8.size()));
    m_ends.append(static_cast<quint32>(m_bytes.size()));
}

QByteArrayView PackedCells::Bytes(int index) const
{
    if (index < 0 || index >= Count()) return {};
    const quint32 start = index == 0 ? 0 : m_ends[index - 1];
    return QByteArrayView(m_bytes.constData() + start, m_ends[index] - start);
}

QString PackedCells::At(int index) const { return QString::fromUtf8(Bytes(index)); }

void PackedCells::Set(int index, const QString& text)
{
    if (index < 0) return;
    QStringList cells = ToList();
    while (cells.size() <= index) cells << QString();
    cells[index] = text;
    *this = PackedCells(cells);
}

QStringList PackedCells::ToList() const
{
    QStringList cells;
    cells.reserve(Count());
    for (int i = 0; i < Count(); ++i) cells << At(i);
    return cells;
}
