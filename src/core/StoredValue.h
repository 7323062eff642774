#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

#include "core/Database.h"

// A cell as the store holds it, so that a command finds its row again by the very value it
// read. A store written by another tool may hold NULL, a number, a BLOB or TEXT that is not
// valid UTF-8 where this program writes text, and its text encoding may be UTF-16; none of
// these survives a trip through QString, so a value that identifies a row travels as this
// type from the read to the write.
//
// A value read with FromColumn is the engine's own copy of it, whole: it matches exactly that
// class and the bytes the store holds, and a write binds it as it is, so it is stored again
// byte for byte whatever the store's text encoding. A value a list row carries (Packed,
// Unpacked) keeps the class and the stored bytes, enough to find its row again. A value taken
// from a list's shown bytes (Listed) has only those, NULL read as empty: it matches any value
// with those bytes.
class StoredValue {
public:
    enum class Kind { Null, Integer, Real, Text, Blob, Listed };

    StoredValue() = default;  // NULL
    StoredValue(const StoredValue&) = default;
    StoredValue& operator=(const StoredValue&) = default;
    StoredValue(StoredValue&&) noexcept = default;
    StoredValue& operator=(StoredValue&&) noexcept = default;
    // A value names entries and groups: the last copy to go overwrites it.
    ~StoredValue() { Wipe(); }
    static StoredValue Listed(QByteArrayView bytes);
    // A text as a UTF-8 store holds it: its bytes.
    static StoredValue Utf8Text(QByteArrayView bytes);

    // The value of one result column that selects the stored column itself: its class and
    // bytes come straight from the engine, with no text form in between.
    static StoredValue FromColumn(const RowView& row, int column);
    // Whether this is the engine's copy of a value read from the store (FromColumn), which a
    // write can store again as it was.
    bool Whole() const { return m_value != nullptr; }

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
    // The value of its own class as it was read: what Condition compares with, and for a Whole()
    // value what a write binds to store it again as it was.
    SqlParam Param() const;
    // The bytes the store holds: a text in the store's own encoding, a number as its value's
    // bytes, NULL as none.
    QByteArray StoredBytes() const;

    // The value in one piece of bytes, for a list row that carries it (Unpacked gives it back).
    QByteArray Packed() const;
    static StoredValue Unpacked(QByteArrayView packed);
    // The value of a result column packed for a list row whose cell holds bytes() already (a
    // fill packs one a row): its class and the stored bytes where they differ, made straight
    // from the row without the engine's copy. Handed to `use`, and overwritten afterwards. The
    // row's other reads of that column come after, as for FromColumn. UnpackedBeside gives the
    // value back, with the bytes the cell holds.
    static void WithPackedBeside(const RowView& row, int column,
                                 const std::function<void(QByteArrayView packed)>& use);
    static StoredValue UnpackedBeside(QByteArrayView shown, QByteArrayView packed);

    // Overwrites the bytes where this is their only copy, and becomes NULL.
    void Wipe();

    // The same value as stored: class and stored bytes, however each was read or carried.
    friend bool operator==(const StoredValue& a, const StoredValue& b);

private:
    StoredValue(Kind kind, QByteArray bytes, QByteArray stored = {})
        : m_kind(kind), m_bytes(std::move(bytes)), m_stored(std::move(stored))
    {
    }
    Kind m_kind = Kind::Null;
    QByteArray m_bytes;
    // A value carried by a list row, where the store holds other bytes than bytes(): a text in
    // a UTF-16 store (its bytes in that encoding), a number (its value's bytes). Null otherwise.
    QByteArray m_stored;
    // FromColumn: the engine's copy, shared by this value's copies and overwritten when the last
    // goes (the engine's allocator wipes every block it frees).
    std::shared_ptr<const sqlite3_value> m_value;
};
