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
// the master password, and the pwWin record follows it. A change therefore never leaves a
// record that only a lost password satisfies: a crash between its two writes leaves a store
// that opens with the password it holds, and the next login brings the record in line.
namespace EntriesLock {

// The check that brings the pwWin record in line with the password that opened the sealed
// store. It runs after the login has shown the entries: checking a hash record is a key
// derivation of its own, and the opened store has proved the password already.
class RecordCheck {
public:
    RecordCheck(std::unique_ptr<SecretBytes> password, QString record);
    ~RecordCheck();
    RecordCheck(const RecordCheck&) = delete;
    RecordCheck& operator=(const RecordCheck&) = delete;

    // The slow part (the hash check, a fresh hash), on any thread. The password is wiped after
    // it.
    void Run();
    bool HoldsPassword() const { return m_password != nullptr; }
    // On the settings' thread, after Run: writes the fresh hash when the record needs one,
    // unless the record has changed since the login (a change of the password stands). False
    // when the write failed: the settings hold its error and the failed write for the report.
    bool Apply(Database& settings);

private:
    std::unique_ptr<SecretBytes> m_password;
    QString m_record;
    std::optional<QString> m_newRecord;
};

// One login attempt. Run() does the slow work (key derivation, the record's hash check when
// the store is plain) and may run on any thread; Finish() opens the store on the thread that
// owns the two databases. A sealed store that opens proves the password on its own: the
// record is then checked by a RecordCheck afterwards.
class UnlockAttempt {
public:
    enum class Outcome {
        Unlocked,
        WrongPassword,
        RecordDamaged,   // the pwWin record cannot check any password and the store is plain
        StoreDamaged,    // the sealed file cannot be opened with any password
        StoreInUse,      // a plain store to seal is held open by another program: not opened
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
    // After a sealed store was unlocked: the check of the record, which holds the password until
    // it has run (nullptr otherwise, and once taken).
    std::shared_ptr<RecordCheck> TakeRecordCheck();

private:
    enum class Kind { Missing, Sealed, Plain };
    Outcome fail(Outcome outcome, const QString& message);
    // Seals the plain store just opened under the key; false when it had to be closed or is
    // held by another program.
    bool seal(Database& data);
    // The outcome of a seal that answered false.
    Outcome sealFailed(Database& data);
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
    std::shared_ptr<RecordCheck> m_recordCheck;
};

// The message for a pwWin record that can check no password.
QString DamagedRecordMessage(const QString& dataFolder);

// The message for a plain store that cannot be sealed while another program has it open.
QString StoreInUseMessage(const QString& storeFile);

// What a start says about log files of the engine (a write-ahead log, its index, a rollback
// journal) beside a sealed store: they belong to no store of the program's and may hold entries
// in clear. Empty when there is nothing to say (no such file, or a plain store, whose logs the
// engine reads and the sealing takes in).
QString StrayLogsMessage(const QString& storeFile);

// Commits what is pending, closes the store and wipes its key. False when the commit failed
// (the store is closed all the same; its error is kept for the report).
bool Lock(Database& data);

enum class ChangeResult {
    Changed,  // the store and the record hold the new password (or none)
    Locked,
    NoMemory,
    StoreFailed,   // nothing changed: the store could not be rewritten
    StoreInUse,    // nothing changed: another program has the plain store open
    RecordFailed,  // nothing changed: the record could not be written
    // Set or change: the record could not follow the store, nor the store go back. The store is
    // sealed under the new password, which alone opens the entries now; the record keeps the
    // old value until a login with the new password brings it in line.
    NewPasswordInStoreOnly,
    // Remove: the store could not be written plain, nor the record go back. The store stays
    // sealed under the old password, which still opens the entries (a sealed file always asks
    // for a login); the record says there is none until that login brings it in line.
    PasswordKeptInStore,
    // The store file and the record hold the new password (or none), but the store could not be
    // opened again after its file was replaced: it is closed until the program starts again.
    ChangedButClosed,
};

// Sets, changes (newPassword) or removes (nullopt) the master password, so that the file is
// never plain while the record holds a password and a crash between the two steps never locks
// anyone out (a password that opens the store is accepted at login):
// - set and change seal the store under the new key first, then commit the record. When the
//   record cannot be written the store goes back to its previous key; when that fails too, the
//   record is tried once more, now to match the store.
// - remove commits the record first, then writes the store plain. When the store cannot be
//   written the record goes back to its previous value.
// What the store file holds decides the answer. Refused while the store is locked (closed): a
// record changed without its store would let no password open the store at the next login. The
// settings may be left with a failed write pending (its error kept): the caller reports it and
// rolls back.
ChangeResult Change(const std::optional<QString>& newPassword, Database& data, Database& settings);

}  // namespace EntriesLock
