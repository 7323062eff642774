#include "core/StoredValue.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QVarLengthArray>
#include <QtEndian>
#include <array>
#include <cstring>
#include <memory>
#include <new>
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

StoredValue StoredValue::Utf8Text(QByteArrayView bytes)
{
    return {Kind::Text, bytes.toByteArray()};
}

StoredValue StoredValue::FromColumn(const RowView& row, int column)
{
    // The class and the engine's copy first: reading the text form may convert the value.
    const int type = row.Type(column);
    if (type == SQLITE_NULL) return {};
    std::shared_ptr<const sqlite3_value> whole = row.Value(column);
    StoredValue value;
    switch (type) {
    case SQLITE_INTEGER:
        value = {Kind::Integer, QByteArray::number(row.Int64(column))};
        break;
    case SQLITE_FLOAT:
        value = {Kind::Real, row.Bytes(column).toByteArray()};
        break;
    case SQLITE_TEXT:
        value = {Kind::Text, row.Bytes(column).toByteArray()};
        break;
    default:
        value = {Kind::Blob, row.Raw(column).toByteArray()};
        break;
    }
    value.m_value = std::move(whole);
    return value;
}

QByteArray StoredValue::StoredBytes() const
{
    if (m_value == nullptr) return m_stored.isNull() ? m_bytes : m_stored;
    const auto* value = m_value.get();
    switch (sqlite3_value_type(const_cast<sqlite3_value*>(value))) {
    case SQLITE_INTEGER:
        return numberBytes(sqlite3_value_int64(const_cast<sqlite3_value*>(value)));
    case SQLITE_FLOAT:
        return numberBytes(sqlite3_value_double(const_cast<sqlite3_value*>(value)));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // Read from a copy of its own: asking a text for its bytes marks it as bytes, and the
        // value this holds stays as the engine made it. The copy is wiped as it goes.
        const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)> copy(
            sqlite3_value_dup(value), sqlite3_value_free);
        if (copy == nullptr) throw std::bad_alloc();
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(copy.get()));
        return QByteArray(bytes, bytes == nullptr ? 0 : sqlite3_value_bytes(copy.get()));
    }
    default:
        return {};
    }
}

bool operator==(const StoredValue& a, const StoredValue& b)
{
    using Kind = StoredValue::Kind;
    if (a.m_kind != b.m_kind) return false;
    if (a.m_kind == Kind::Null || a.m_kind == Kind::Listed || a.m_kind == Kind::Blob) {
        return a.m_bytes == b.m_bytes;
    }
    // The bytes as stored, which two texts that show alike (bytes that are not valid in the
    // store's encoding) need not share.
    QByteArray left = a.StoredBytes();
    QByteArray right = b.StoredBytes();
    const bool same = left == right;
    SecretText::Wipe(left);
    SecretText::Wipe(right);
    return same;
}

SqlParam StoredValue::Param() const
{
    if (m_value != nullptr) return SqlParam::Value(m_value);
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
        // Compared as bytes (Condition), so the stored bytes serve as a BLOB.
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
        // As bytes: the text in the store's encoding, whatever affinity the column has. A text
        // bound whole is in that encoding too.
        sql = QStringLiteral("(typeof(%1) = ?%2 AND CAST(%1 AS BLOB) = CAST(?%3 AS BLOB))");
        break;
    default:
        sql = QStringLiteral("(typeof(%1) = ?%2 AND %1 IS ?%3)");
        break;
    }
    return sql.arg(column).arg(first).arg(first + 1);
}

SqlParams StoredValue::Params() const
{
    if (m_kind == Kind::Listed) return {SqlParam::Text(m_bytes), SqlParam::Text(m_bytes)};
    return {SqlParam::Text(ClassNames[static_cast<size_t>(m_kind)]), Param()};
}

QByteArray StoredValue::Packed() const
{
    // The kind, the length of bytes(), bytes(), then the stored bytes where they differ.
    QByteArray stored =
        m_kind == Kind::Null || m_kind == Kind::Listed ? QByteArray() : StoredBytes();
    if (stored == m_bytes) SecretText::Wipe(stored);
    QByteArray packed;
    packed.reserve(5 + m_bytes.size() + stored.size());
    packed.append(static_cast<char>(m_kind));
    const quint32 size = qToLittleEndian(static_cast<quint32>(m_bytes.size()));
    packed.append(reinterpret_cast<const char*>(&size), sizeof size);
    packed.append(m_bytes);
    packed.append(stored);
    SecretText::Wipe(stored);
    return packed;
}

void StoredValue::WithPackedBeside(const RowView& row, int column,
                                   const std::function<void(QByteArrayView packed)>& use)
{
    // The kind, then the stored bytes where they differ from bytes() (as Packed has them, which
    // also holds bytes()). Most names fit the buffer on the stack; a longer one gets its room at
    // once, so no copy of it is left behind by growth.
    QVarLengthArray<char, 128> packed;
    Kind kind = Kind::Null;
    const auto keep = [&packed](QByteArrayView stored) {
        packed.reserve(1 + stored.size());
        packed.append(stored.data(), stored.size());
    };
    packed.append(char());
    switch (row.Type(column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER: {
        kind = Kind::Integer;
        const qint64 value = row.Int64(column);
        keep(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
        break;
    }
    case SQLITE_FLOAT: {
        kind = Kind::Real;
        const double value = row.Real(column);
        keep(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
        break;
    }
    case SQLITE_TEXT: {
        kind = Kind::Text;
        // The bytes as stored first: reading the text converts them to UTF-8 in place.
        keep(row.Raw(column));
        const QByteArrayView stored(packed.constData() + 1, packed.size() - 1);
        if (stored == row.Bytes(column)) {
            sodium_memzero(packed.data() + 1, static_cast<size_t>(stored.size()));
            packed.resize(1);
        }
        break;
    }
    default:
        kind = Kind::Blob;
        break;
    }
    packed[0] = static_cast<char>(kind);
    use(QByteArrayView(packed.constData(), packed.size()));
    sodium_memzero(packed.data(), static_cast<size_t>(packed.size()));
}

StoredValue StoredValue::UnpackedBeside(QByteArrayView shown, QByteArrayView packed)
{
    if (packed.isEmpty()) return {};
    const auto kind = static_cast<unsigned char>(packed[0]);
    if (kind > static_cast<unsigned char>(Kind::Listed)) return {};
    const QByteArrayView stored = packed.sliced(1);
    return {static_cast<Kind>(kind), shown.toByteArray(),
            stored.isEmpty() ? QByteArray() : stored.toByteArray()};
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
    m_value.reset();
    m_kind = Kind::Null;
}
