#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/SecretBytes.h"
#include "core/StoreCipher.h"

class Database;

// Unlocking, locking and rekeying the entries store while a master password is set.
//
// The sealed store is the authority on the master password: a password that opens it is
// the master password, and the pwWin record follows it. Every change therefore writes the
// store first and the record second; a crash between the two leaves a store that opens with
// the new password, and the next login brings the record in line.
namespace EntriesLock {

// One login attempt. Run() does the slow work (key derivation, hash checks) and may run on
// any thread; Finish() opens the store on the thread that owns the two databases.
class UnlockAttempt {
public:
    enum class Outcome {
        Unlocked,
        WrongPassword,
        RecordDamaged,   // the pwWin record cannot check any password and the store is plain
        StoreDamaged,    // the sealed file cannot be opened with any password
        DatabaseFailed,  // an engine error: both databases hold their error
    };

    UnlockAttempt(const QString& password, QString storeFile, QString pwWin);
    ~UnlockAttempt();
    UnlockAttempt(const UnlockAttempt&) = delete;
    UnlockAttempt& operator=(const UnlockAttempt&) = delete;

    void Run();
    Outcome Finish(Database& data, Database& settings);
    // The text for the user after an outcome other than Unlocked and DatabaseFailed.
    const QString& Message() const { return m_message; }
    // Unlocked, but a repair (missing tables, sealing a plain store, the pwWin record) could
    // not be written: both databases hold their error and the pending steps for the report.
    bool WriteFailed() const { return m_writeFailed; }

private:
    enum class Kind { Missing, Sealed, Plain };
    Outcome fail(Outcome outcome, const QString& message);
    void bringRecordInLine(Database& settings);

    std::unique_ptr<SecretBytes> m_password;
    QString m_storeFile;
    QString m_pwWin;
    bool m_ran = false;
    Kind m_kind = Kind::Missing;
    StoreCipher::Status m_status = StoreCipher::Status::Ok;
    bool m_passwordRight = false;
    std::unique_ptr<StoreCipher::StoreKey> m_key;
    std::optional<QString> m_newRecord;
    QString m_message;
    bool m_writeFailed = false;
};

// The message for a pwWin record that can check no password.
QString DamagedRecordMessage(const QString& dataFolder);

// Commits what is pending, closes the store and wipes its key. False when the commit failed
// (the store is closed all the same; its error is kept for the report).
bool Lock(Database& data);

enum class ChangeResult { Changed, Locked, NoMemory, StoreFailed, RecordFailed };

// Sets, changes (newPassword) or removes (nullopt) the master password: the store is rewritten
// sealed under the new key (or plain) first, then the pwWin record is committed. When the
// record cannot be written, the store goes back to its previous key, so the pair agrees again.
// Refused while the store is locked (closed): a record changed without its store would let no
// password open the store at the next login.
ChangeResult Change(const std::optional<QString>& newPassword, Database& data, Database& settings);

}  // namespace EntriesLock
