#include "core/PackedCells.h"

#include <algorithm>
#include <cstring>

#include "core/SecretText.h"

PackedCells::PackedCells(std::initializer_list<QString> cells)
{
    for (const QString& cell : cells) Append(cell);
}

PackedCells::PackedCells(const QStringList& cells)
{
    for (const QString& cell : cells) Append(cell);
}

PackedCells::~PackedCells() { SecretText::Wipe(m_bytes); }

PackedCells& PackedCells::operator=(const PackedCells& other)
{
    if (this != &other) {
        SecretText::Wipe(m_bytes);
        m_bytes = other.m_bytes;
        m_ends = other.m_ends;
    }
    return *this;
}

PackedCells& PackedCells::operator=(PackedCells&& other) noexcept
{
    m_bytes.swap(other.m_bytes);
    // Back to its own inline buffer first: this Qt's move assignment drops, without freeing, a
    // buffer the target had taken on the heap (a row of more cells than it holds inline).
    m_ends.clear();
    m_ends.squeeze();
    m_ends = std::move(other.m_ends);
    return *this;
}

void PackedCells::Reserve(qsizetype bytes, int cells)
{
    if (bytes > m_bytes.capacity()) SecretText::Reserve(m_bytes, bytes);
    m_ends.reserve(cells);
}

void PackedCells::Append(QByteArrayView utf8)
{
    // Not QByteArray::append(view): in this Qt it goes through the slower general insert.
    const qsizetype at = m_bytes.size();
    const qsizetype size = at + utf8.size();
    if (size > m_bytes.capacity())
        SecretText::Reserve(m_bytes, std::max(size, 2 * m_bytes.capacity()));
    m_bytes.resize(size);
    if (!utf8.isEmpty())
        std::memcpy(m_bytes.data() + at, utf8.data(), static_cast<size_t>(utf8.size()));
    m_ends.append(static_cast<quint32>(m_bytes.size()));
}

void PackedCells::Append(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    Append(QByteArrayView(utf8));
    SecretText::Wipe(utf8);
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
    // Built from the bytes as they are: no UTF-16 copy of the other cells is left behind.
    QByteArray utf8 = text.toUtf8();
    const int count = std::max(Count(), index + 1);
    PackedCells updated;
    updated.Reserve(m_bytes.size() - Bytes(index).size() + utf8.size(), count);
    for (int cell = 0; cell < count; ++cell) {
        updated.Append(cell == index ? QByteArrayView(utf8) : Bytes(cell));
    }
    SecretText::Wipe(utf8);
    *this = std::move(updated);
}

QStringList PackedCells::ToList() const
{
    QStringList cells;
    cells.reserve(Count());
    for (int i = 0; i < Count(); ++i) cells << At(i);
    return cells;
}
