#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SecretBytes.h"
#include "core/StoreCipher.h"

// Helpers for stores sealed under a password (with the tests' small key limits).
namespace SealedStores {

inline std::unique_ptr<StoreCipher::StoreKey> newKey(const QString& password)
{
    return StoreCipher::NewKey(SecretBytes(password));
}

// The key of the password when it opens the file at path, or nullptr.
inline std::unique_ptr<StoreCipher::StoreKey> keyFor(const QString& path, const QString& password)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray file = in.readAll();
    StoreCipher::Status status = StoreCipher::Status::Ok;
    auto key = StoreCipher::KeyForFile(SecretBytes(password), file, status);
    if (!key || StoreCipher::CheckKey(file, *key) != StoreCipher::Status::Ok) return nullptr;
    return key;
}

// Adds one entry per name (its other fields made from the name); pending until committed.
inline bool addEntries(Database& db, const QStringList& names)
{
    for (const QString& name : names) {
        if (!db.SQLExecute(
                QStringLiteral("insert into ListTable values('2',?,?,?,?,?,?,?,?)"),
                {name, QStringLiteral("Group of ") + name, QStringLiteral("user-") + name,
                 QStringLiteral("acc-") + name, QStringLiteral("pw-") + name,
                 QStringLiteral("https://") + name + QStringLiteral(".example"),
                 QStringLiteral("comment ") + name, QStringLiteral("note ") + name})) {
            return false;
        }
    }
    return true;
}

inline QStringList entryNames(Database& db)
{
    QStringList names;
    auto rs = db.SQLSelect(QStringLiteral("select Name from ListTable order by rowid"));
    for (; rs && !rs->Eof(); rs->MoveNext()) names << rs->Field(QStringLiteral("Name"));
    return names;
}

// A plain entries store at path with the entries, then sealed under password.
inline bool makeSealed(const QString& path, const QString& password, const QStringList& names)
{
    Database db(path);
    if (!db.CreateDatabaseFile() || !EntriesStore::EnsureTables(db) || !addEntries(db, names) ||
        !db.Commit()) {
        return false;
    }
    auto key = newKey(password);
    return key && db.Rekey(key) && db.IsSealed();
}

// Sealed bytes look random: a text of n bytes turns up in m of them by chance about m / 2^(8n)
// times (a three-byte name did in one run in three hundred). Probes are at least this long.
inline constexpr qsizetype ProbeBytes = 6;

// The names of the files in folder whose bytes hold the text (as UTF-8 or UTF-16). A text shorter
// than ProbeBytes is refused: it comes back as found, so the probe's own fault shows every time.
inline QStringList filesHolding(const QString& folder, const QString& text)
{
    QStringList found;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() < ProbeBytes) return {QStringLiteral("(a probe too short to tell from chance)")};
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = in.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16)) found << name;
    }
    return found;
}

}  // namespace SealedStores
