#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class RowView;

// A cell as the store holds it, so that a command finds its row again by the very value it
// read. A store written by another tool may hold NULL, a BLOB or TEXT that is not valid UTF-8
// where this program writes text; none of these survives a trip through QString, so a value
// that identifies a row travels as this type from the read to the write.
//
// A value read with Select/FromRow knows its storage class and matches exactly that class and
// those bytes. A value taken from a list (Listed) has only the bytes the list keeps, NULL read
// as empty: it matches its text, or any value with those bytes.
class StoredValue {
public:
    enum class Kind { Null, Integer, Real, Text, Blob, Listed };

    StoredValue() = default;  // NULL
    static StoredValue FromText(const QString& text);
    static StoredValue Listed(QByteArrayView bytes);

    // The select list that reads `column` for FromRow (two result columns).
    static QString Select(const QString& column);
    // The value read by Select, whose two result columns begin at `first`.
    static StoredValue FromRow(const RowView& row, int first);
    // The value of one result column that selects the stored column itself: its class and
    // bytes come straight from the engine, with no text form in between.
    static StoredValue FromColumn(const RowView& row, int column);

    Kind kind() const { return m_kind; }
    // The bytes as the store holds them (for Listed: as the list holds them).
    const QByteArray& bytes() const { return m_bytes; }
    // The value as the program shows it: UTF-8 decoded, NULL as empty.
    QString Text() const { return QString::fromUtf8(m_bytes); }

    // The SQL condition "`column` holds this value", with its two parameters numbered ?first
    // and ?first+1; bind Params() there.
    QString Condition(const QString& column, int first) const;
    QStringList Params() const;

    // Overwrites the bytes where this is their only copy, and becomes NULL.
    void Wipe();

    friend bool operator==(const StoredValue& a, const StoredValue& b)
    {
        return a.m_kind == b.m_kind && a.m_bytes == b.m_bytes;
    }

private:
    StoredValue(Kind kind, QByteArray bytes) : m_kind(kind), m_bytes(std::move(bytes)) {}

    Kind m_kind = Kind::Null;
    QByteArray m_bytes;
};
