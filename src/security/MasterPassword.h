#pragma once

#include <QString>
#include <optional>

class Database;
class SecretBytes;

// The master password record: the value of settings row pwWin.
//
// The value is one of: the no-password sentinel "pwWin"; an Argon2id string made by
// libsodium ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"); or any other text, a password
// stored as typed by an older store. A value that opens like an Argon2id string but does not
// decode, or asks for more than four times the work that Hash writes, is damaged and matches
// nothing.
namespace MasterPassword {

inline const QString Sentinel = QStringLiteral("pwWin");

enum class Form { NoPassword, Hash, Damaged, Legacy, Empty };

Form Classify(const QString& stored);

bool IsMasterPasswordSet(const QString& stored);

// Whether the typed text is the master password. Typed text is taken whole (no trimming).
// The sentinel, an empty, a damaged value and an empty typed text never match.
bool CheckMasterPassword(const QString& stored, const QString& typed);
bool CheckSecret(const QString& stored, const SecretBytes& typed);

// A new hash-form value with a fresh random salt; nullopt when hashing failed (out of memory).
std::optional<QString> Hash(const QString& password);
std::optional<QString> HashSecret(const SecretBytes& password);

// Replaces the value of every pwWin row by newValue, one row for each, inserting one when the
// store has none. Nothing is committed; false on the first failed step (the caller rolls back).
bool RewriteRows(Database& storages, const QString& newValue);

}  // namespace MasterPassword
