#include "core/StoredValue.h"

#include <sqlite3.h>

#include <array>
#include <utility>

#include "core/Database.h"
#include "core/SecretText.h"

namespace {

// The storage classes as typeof() names them, in the order of StoredValue::Kind.
constexpr std::array<QByteArrayView, 5> ClassNames{"null", "integer", "real", "text", "blob"};

}  // namespace

StoredValue StoredValue::FromText(const QString& text) { return {Kind::Text, text.toUtf8()}; }

StoredValue StoredValue::Listed(QByteArrayView bytes)
{
    return {Kind::Listed, bytes.toByteArray()};
}

QString StoredValue::Select(const QString& column)
{
    return QStringLiteral("typeof(%1), hex(%1)").arg(column);
}

StoredValue StoredValue::FromRow(const RowView& row, int first)
{
    const QByteArrayView name = row.Bytes(first);
    for (size_t k = 0; k < ClassNames.size(); ++k) {
        if (name == ClassNames[k]) {
            return {static_cast<Kind>(k), QByteArray::fromHex(row.Bytes(first + 1).toByteArray())};
        }
    }
    return {};
}

StoredValue StoredValue::FromColumn(const RowView& row, int column)
{
    // The class first: reading the bytes may convert the value.
    Kind kind = Kind::Null;
    switch (row.Type(column)) {
    case SQLITE_INTEGER:
        kind = Kind::Integer;
        break;
    case SQLITE_FLOAT:
        kind = Kind::Real;
        break;
    case SQLITE_TEXT:
        kind = Kind::Text;
        break;
    case SQLITE_BLOB:
        kind = Kind::Blob;
        break;
    default:
        return {};
    }
    return {kind, row.Bytes(column).toByteArray()};
}

QString StoredValue::Condition(const QString& column, int first) const
{
    // hex() reads the bytes as the store holds them, whatever their class and encoding. A
    // listed value lacks its class: NULL was listed as empty, and a name in a store of another
    // text encoding is met as text.
    const QString sql = m_kind == Kind::Listed
                            ? QStringLiteral("(%1 IS ?%2 OR hex(coalesce(%1, '')) = ?%3)")
                            : QStringLiteral("(typeof(%1) = ?%2 AND hex(%1) = ?%3)");
    return sql.arg(column).arg(first).arg(first + 1);
}

QStringList StoredValue::Params() const
{
    const QString hex = QString::fromLatin1(m_bytes.toHex().toUpper());
    if (m_kind == Kind::Listed) return {Text(), hex};
    return {QString::fromLatin1(ClassNames[static_cast<size_t>(m_kind)]), hex};
}

void StoredValue::Wipe()
{
    SecretText::Wipe(m_bytes);
    m_kind = Kind::Null;
}
