#include "core/StoredValue.h"

#include <sqlite3.h>

#include <QtEndian>
#include <array>
#include <cstring>
#include <utility>

#include "core/SecretText.h"

namespace {

// The storage classes as typeof() names them, in the order of StoredValue::Kind.
constexpr std::array<const char*, 5> ClassNames{"null", "integer", "real", "text", "blob"};

template <typename Number>
QByteArray numberBytes(Number value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

}  // namespace

StoredValue StoredValue::Listed(QByteArrayView bytes)
{
    return {Kind::Listed, bytes.toByteArray()};
}

StoredValue StoredValue::FromColumn(const RowView& row, int column)
{
    // The class first, then the bytes as stored: reading the text form may convert the value.
    switch (row.Type(column)) {
    case SQLITE_INTEGER: {
        const qint64 value = row.Int64(column);
        return {Kind::Integer, QByteArray::number(value), numberBytes(value)};
    }
    case SQLITE_FLOAT: {
        const double value = row.Real(column);
        return {Kind::Real, row.Bytes(column).toByteArray(), numberBytes(value)};
    }
    case SQLITE_TEXT: {
        QByteArray stored = row.Raw(column).toByteArray();
        QByteArray utf8 = row.Bytes(column).toByteArray();
        // In a UTF-8 store both are the same bytes, kept once; the spare copy is overwritten.
        if (stored == utf8) SecretText::Wipe(stored);
        return {Kind::Text, std::move(utf8), std::move(stored)};
    }
    case SQLITE_BLOB:
        return {Kind::Blob, row.Raw(column).toByteArray()};
    default:
        return {};
    }
}

SqlParam StoredValue::Param() const
{
    switch (m_kind) {
    case Kind::Null:
        return SqlParam::Null();
    case Kind::Integer: {
        qint64 value = 0;
        std::memcpy(&value, m_stored.constData(), sizeof value);
        return SqlParam::Integer(value);
    }
    case Kind::Real: {
        double value = 0;
        std::memcpy(&value, m_stored.constData(), sizeof value);
        return SqlParam::Real(value);
    }
    case Kind::Text:
    case Kind::Blob:
        return SqlParam::Blob(m_stored.isNull() ? m_bytes : m_stored);
    case Kind::Listed:
        break;
    }
    return SqlParam::Text(m_bytes);
}

QString StoredValue::Condition(const QString& column, int first) const
{
    QString sql;
    switch (m_kind) {
    case Kind::Listed:
        // The class is not known: NULL was listed as empty, and a text compares in the store's
        // encoding, to which the engine converts the bound text.
        sql = QStringLiteral("(%1 IS ?%2 OR CAST(coalesce(%1, '') AS BLOB) = CAST(?%3 AS BLOB))");
        break;
    case Kind::Text:
    case Kind::Blob:
        // As bytes: the text in the store's encoding, whatever affinity the column has.
        sql = QStringLiteral("(typeof(%1) = ?%2 AND CAST(%1 AS BLOB) = ?%3)");
        break;
    default:
        sql = QStringLiteral("(typeof(%1) = ?%2 AND %1 IS ?%3)");
        break;
    }
    return sql.arg(column).arg(first).arg(first + 1);
}

QString StoredValue::Expression(int n) const
{
    return (m_kind == Kind::Text ? QStringLiteral("CAST(?%1 AS TEXT)") : QStringLiteral("?%1"))
        .arg(n);
}

SqlParams StoredValue::Params() const
{
    if (m_kind == Kind::Listed) return {SqlParam::Text(m_bytes), SqlParam::Text(m_bytes)};
    return {SqlParam::Text(ClassNames[static_cast<size_t>(m_kind)]), Param()};
}

QByteArray StoredValue::Packed() const
{
    // The kind, the length of bytes(), bytes(), then the stored bytes.
    QByteArray packed;
    packed.reserve(5 + m_bytes.size() + m_stored.size());
    packed.append(static_cast<char>(m_kind));
    const quint32 size = qToLittleEndian(static_cast<quint32>(m_bytes.size()));
    packed.append(reinterpret_cast<const char*>(&size), sizeof size);
    packed.append(m_bytes);
    packed.append(m_stored);
    return packed;
}

StoredValue StoredValue::Unpacked(QByteArrayView packed)
{
    quint32 size = 0;
    if (packed.size() < 1 + static_cast<qsizetype>(sizeof size)) return {};
    const auto kind = static_cast<unsigned char>(packed[0]);
    if (kind > static_cast<unsigned char>(Kind::Listed)) return {};
    std::memcpy(&size, packed.data() + 1, sizeof size);
    const QByteArrayView rest = packed.sliced(1 + sizeof size);
    const qsizetype shown = qFromLittleEndian(size);
    if (shown > rest.size()) return {};
    QByteArray stored = rest.sliced(shown).toByteArray();
    return {static_cast<Kind>(kind), rest.first(shown).toByteArray(),
            stored.isEmpty() ? QByteArray() : std::move(stored)};
}

void StoredValue::Wipe()
{
    SecretText::Wipe(m_bytes);
    SecretText::Wipe(m_stored);
    m_kind = Kind::Null;
}
