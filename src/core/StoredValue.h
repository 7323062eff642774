#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/Database.h"

// A cell as the store holds it, so that a command finds its row again by the very value it
// read. A store written by another tool may hold NULL, a number, a BLOB or TEXT that is not
// valid UTF-8 where this program writes text, and its text encoding may be UTF-16; none of
// these survives a trip through QString, so a value that identifies a row travels as this
// type from the read to the write.
//
// A value read with FromColumn knows its storage class and matches exactly that class and the
// bytes the store holds, in the store's own encoding. A value taken from a list (Listed) has
// only the bytes the list keeps, NULL read as empty: it matches any value with those bytes.
class StoredValue {
public:
    enum class Kind { Null, Integer, Real, Text, Blob, Listed };

    StoredValue() = default;  // NULL
    static StoredValue Listed(QByteArrayView bytes);

    // The value of one result column that selects the stored column itself: its class and
    // bytes come straight from the engine, with no text form in between.
    static StoredValue FromColumn(const RowView& row, int column);

    Kind kind() const { return m_kind; }
    // The bytes as the program shows them: a text as UTF-8 (whatever the store's encoding), a
    // number as its text, a BLOB as it is (for Listed: as the list holds them).
    const QByteArray& bytes() const { return m_bytes; }
    // The value as the program shows it: UTF-8 decoded, NULL as empty.
    QString Text() const { return QString::fromUtf8(m_bytes); }

    // The SQL condition "`column` holds this value", with its two parameters numbered ?first
    // and ?first+1; bind Params() there.
    QString Condition(const QString& column, int first) const;
    SqlParams Params() const;
    // The value as it was read, for a new row that takes it as stored: an SQL expression with one
    // parameter, numbered ?n, to bind Param() to. A text is bound as its bytes in the store's own
    // encoding and taken back as text there, so it comes out byte for byte.
    QString Expression(int n) const;
    // The value of its own class as it was read (a text as the bytes the store holds): what
    // Condition compares with and Expression takes.
    SqlParam Param() const;

    // The value in one piece of bytes, for a list row that carries it (Unpacked gives it back).
    QByteArray Packed() const;
    static StoredValue Unpacked(QByteArrayView packed);

    // Overwrites the bytes where this is their only copy, and becomes NULL.
    void Wipe();

    friend bool operator==(const StoredValue& a, const StoredValue& b)
    {
        return a.m_kind == b.m_kind && a.m_bytes == b.m_bytes && a.m_stored == b.m_stored;
    }

private:
    StoredValue(Kind kind, QByteArray bytes, QByteArray stored = {})
        : m_kind(kind), m_bytes(std::move(bytes)), m_stored(std::move(stored))
    {
    }
    Kind m_kind = Kind::Null;
    QByteArray m_bytes;
    // Where the store holds other bytes than bytes(): a text in a UTF-16 store (its bytes in
    // that encoding), a number (its value's bytes). Null otherwise.
    QByteArray m_stored;
};
