#include "security/EntriesLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"
#include "security/MasterPassword.h"

namespace EntriesLock {
namespace {

const QString WrongPassword = QStringLiteral("Wrong Password!");

// The head of the store file: enough for the header and the shortest body.
QByteArray readHead(const QString& file)
{
    QFile in(file);
    // Unbuffered: a buffered read would take in the first pages of a plain store, entries and
    // all, and free them unwiped.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    return in.read(qint64(StoreCipher::HeaderBytes + 16));
}

// Which form of the store file a change aims at: sealed under one key (told by its salt, which
// is fresh for every new key), or plain.
class StoreForm {
public:
    explicit StoreForm(const StoreCipher::StoreKey* key) : m_sealed(key != nullptr)
    {
        if (key != nullptr) std::memcpy(m_salt, key->salt(), sizeof m_salt);
    }
    bool HeldBy(const QByteArray& head) const
    {
        if (!m_sealed) return !head.isEmpty() && !StoreCipher::LooksSealed(head);
        StoreCipher::Header header;
        return StoreCipher::ParseHeader(head, header) == StoreCipher::Status::Ok &&
               std::memcmp(header.salt, m_salt, sizeof m_salt) == 0;
    }

private:
    bool m_sealed;
    unsigned char m_salt[sizeof StoreCipher::Header::salt] = {};
};

bool writeRecord(Database& settings, const QString& record)
{
    return MasterPassword::RewriteRows(settings, record) && settings.Commit();
}

bool recordDamaged(const QString& pwWin)
{
    const auto form = MasterPassword::Classify(pwWin);
    return form == MasterPassword::Form::Damaged || form == MasterPassword::Form::Empty;
}

}  // namespace

QString DamagedRecordMessage(const QString& dataFolder)
{
    return QStringLiteral(
               "The master password record in \"%1\" is damaged, so no password can be checked. "
               "Your entries in \"%2\" are untouched.\n\nTo start again without a master "
               "password, quit the program and remove \"%1\" from the folder %3. The program "
               "then makes it anew with its initial settings, and you can set a master password "
               "again.")
        .arg(SettingsStore::FileName, EntriesStore::FileName, QDir::toNativeSeparators(dataFolder));
}

QString StoreInUseMessage(const QString& storeFile)
{
    return QStringLiteral(
               "Another program has the entries store \"%1\" open, so it cannot be encrypted "
               "now. Nothing was changed. Close that program, then try again.")
        .arg(QDir::toNativeSeparators(storeFile));
}

QString StrayLogsMessage(const QString& storeFile)
{
    if (!StoreCipher::LooksSealed(readHead(storeFile))) return {};
    QStringList logs = Database::LogFilesBeside(storeFile);
    if (logs.isEmpty()) return {};
    for (QString& log : logs) log = QDir::toNativeSeparators(log);
    return QStringLiteral(
               "Beside the encrypted entries store \"%1\" lie files that another SQLite program "
               "left: %2. They are not part of the encrypted store and may hold entries in clear "
               "text. The program leaves them as they are: once no other program has the store "
               "open, delete them.")
        .arg(QDir::toNativeSeparators(storeFile), logs.join(QStringLiteral(", ")));
}

UnlockAttempt::UnlockAttempt(const QString& password, QString storeFile, QString pwWin)
    : m_password(std::make_unique<SecretBytes>(password)),
      m_storeFile(std::move(storeFile)),
      m_pwWin(std::move(pwWin))
{
}

UnlockAttempt::~UnlockAttempt() = default;

void UnlockAttempt::Run()
{
    if (m_ran) return;
    m_ran = true;
    const SecretBytes& password = *m_password;
    if (!QFileInfo::exists(m_storeFile)) {
        m_kind = Kind::Missing;
    } else {
        // A store cut short within its magic (even to nothing) is a damaged sealed store, not
        // an empty database to fill.
        const QByteArray head = readHead(m_storeFile);
        const bool sealed = StoreCipher::LooksSealed(head) || StoreCipher::CutWithinMagic(head);
        m_kind = sealed ? Kind::Sealed : Kind::Plain;
        if (m_kind == Kind::Sealed) {
            // An empty password never sealed a store: no key work for it.
            m_status = StoreCipher::Status::WrongKey;
            std::unique_ptr<StoreCipher::StoreKey> key;
            if (password.size() > 0) key = StoreCipher::KeyForFile(password, head, m_status);
            if (key) m_status = StoreCipher::CheckKey(head, *key);
            m_passwordRight = m_status == StoreCipher::Status::Ok;
            if (m_passwordRight) m_key = std::move(key);
        }
    }
    if (m_kind != Kind::Sealed) {
        m_passwordRight = MasterPassword::CheckSecret(m_pwWin, password);
        if (m_passwordRight) m_key = StoreCipher::NewKey(password);
        if (m_passwordRight && !m_key) m_status = StoreCipher::Status::NoMemory;
    }
    if (m_kind == Kind::Sealed) {
        // The opened store has proved the password: the record is checked after the entries
        // are shown (RecordCheck), and keeps the password until then.
        if (!m_passwordRight) m_password.reset();
        return;
    }
    // Checked against the record just now: a legacy plain value is replaced by a fresh hash.
    if (m_passwordRight && MasterPassword::Classify(m_pwWin) != MasterPassword::Form::Hash) {
        m_newRecord = MasterPassword::HashSecret(password);
    }
    m_password.reset();
}

std::shared_ptr<RecordCheck> UnlockAttempt::TakeRecordCheck() { return std::move(m_recordCheck); }

UnlockAttempt::Outcome UnlockAttempt::fail(Outcome outcome, const QString& message)
{
    m_key.reset();
    m_password.reset();
    m_message = message;
    return outcome;
}

bool UnlockAttempt::seal(Database& data)
{
    if (data.Rekey(m_key)) return true;
    // Another program holds the plain file: it is left as it is, and so is the record.
    if (data.InUse()) return false;
    // Should the sealed write fail, the store is kept sealed in memory all the same: nothing
    // more reaches the disk in clear while a master password is set, and the next save writes
    // it sealed. The failed write is reported.
    m_writeFailed = true;
    return data.IsConnected() && data.SealInMemory(std::move(m_key));
}

UnlockAttempt::Outcome UnlockAttempt::sealFailed(Database& data)
{
    if (!data.InUse()) return fail(Outcome::DatabaseFailed, QString());
    m_writeFailed = false;
    data.Close();
    return fail(Outcome::StoreInUse, StoreInUseMessage(m_storeFile));
}

void UnlockAttempt::bringRecordInLine(Database& settings)
{
    if (m_newRecord && !writeRecord(settings, *m_newRecord)) m_writeFailed = true;
}

UnlockAttempt::Outcome UnlockAttempt::Finish(Database& data, Database& settings)
{
    Run();
    // Opened only in the folder held, never in another copy's made meanwhile at its name.
    if (!data.FolderHeld()) return fail(Outcome::DatabaseFailed, QString());
    const QString fileName = QFileInfo(m_storeFile).fileName();
    if (!m_passwordRight) {
        if (m_kind == Kind::Sealed && m_status != StoreCipher::Status::WrongKey) {
            return fail(Outcome::StoreDamaged, StoreCipher::Describe(m_status, fileName));
        }
        if (m_kind != Kind::Sealed && recordDamaged(m_pwWin)) {
            return fail(Outcome::RecordDamaged,
                        DamagedRecordMessage(QFileInfo(m_storeFile).absolutePath()));
        }
        return fail(Outcome::WrongPassword, WrongPassword);
    }
    if (!m_key) return fail(Outcome::StoreDamaged, StoreCipher::Describe(m_status, fileName));
    data.SetDatabaseFile(m_storeFile);
    AtomicFile::RemoveLeftovers(m_storeFile);
    if (m_kind == Kind::Sealed) {
        StoreCipher::Status opened = StoreCipher::Status::Ok;
        if (!data.ConnectSealed(std::move(m_key), &opened)) {
            if (opened == StoreCipher::Status::Ok || opened == StoreCipher::Status::NotSealed) {
                return Outcome::DatabaseFailed;
            }
            return fail(Outcome::StoreDamaged, StoreCipher::Describe(opened, fileName));
        }
    } else if (m_kind == Kind::Missing) {
        // Sealed from its first write: nothing of it ever reaches the disk in clear. When that
        // write fails there is no store to work on; the report says why.
        if (!data.CreateSealed(std::move(m_key))) return fail(Outcome::DatabaseFailed, QString());
        if (!EntriesStore::EnsureTables(data) || !data.Commit()) {
            data.Close();
            return fail(Outcome::DatabaseFailed, QString());
        }
    } else {
        if (!data.Connect()) return fail(Outcome::DatabaseFailed, QString());
        // A plain store found while a master password is set is sealed before anything is
        // written to it.
        if (!seal(data)) return sealFailed(data);
        // Held in memory after a failed sealed write: that failure is what the report shows, and
        // the next login tries the rest again.
        if (m_writeFailed) return Outcome::Unlocked;
    }
    // A store that lost its tables gets them back; a failure is left pending for the report,
    // which rolls it back.
    if (!EntriesStore::EnsureTables(data) || !data.Commit()) {
        m_writeFailed = true;
        m_key.reset();
        return Outcome::Unlocked;
    }
    m_key.reset();
    if (m_kind == Kind::Sealed) {
        m_recordCheck = std::make_shared<RecordCheck>(std::move(m_password), m_pwWin);
    }
    bringRecordInLine(settings);
    return Outcome::Unlocked;
}

RecordCheck::RecordCheck(std::unique_ptr<SecretBytes> password, QString record)
    : m_password(std::move(password)), m_record(std::move(record))
{
}

RecordCheck::~RecordCheck() = default;

void RecordCheck::Run()
{
    if (!m_password) return;
    // A legacy plain value, a damaged record or one left behind by an interrupted change is
    // replaced by a fresh hash.
    const bool agrees = MasterPassword::Classify(m_record) == MasterPassword::Form::Hash &&
                        MasterPassword::CheckSecret(m_record, *m_password);
    if (!agrees) m_newRecord = MasterPassword::HashSecret(*m_password);
    m_password.reset();
}

bool RecordCheck::Apply(Database& settings)
{
    if (!m_newRecord) return true;
    AppSettings stored;
    if (!SettingsStore::Load(settings, stored)) return false;
    // Another change has written the record since: it stands.
    if (stored.pwWin != m_record) return true;
    return writeRecord(settings, *m_newRecord);
}

bool Lock(Database& data)
{
    if (!data.IsConnected()) return true;
    const bool committed = data.Commit();
    data.Close();
    return committed;
}

namespace {

// Set or change: the store is sealed under the new key first, then the record follows.
ChangeResult seal(const QString& password, Database& data, Database& settings)
{
    std::optional<QString> record;
    std::unique_ptr<StoreCipher::StoreKey> key;
    {
        const SecretBytes secret(password);
        record = MasterPassword::HashSecret(secret);
        key = StoreCipher::NewKey(secret);
    }
    if (!record || !key) return ChangeResult::NoMemory;
    // The file tells what took: it is only ever replaced whole, by a rename, so it holds the
    // old store or the new one, whatever a step answered.
    const StoreForm wanted(key.get());
    const QString file = data.DatabaseFile();
    const auto storeIsNew = [&wanted, &file] { return wanted.HeldBy(readHead(file)); };

    // Rekey leaves the previous key (nullptr: plain) in key.
    const bool rekeyed = data.Rekey(key);
    if (!rekeyed && !storeIsNew()) {
        return data.InUse() ? ChangeResult::StoreInUse : ChangeResult::StoreFailed;
    }
    if (writeRecord(settings, *record)) return ChangeResult::Changed;
    // Back to the previous key, so that the pair agrees on the old password again.
    if (rekeyed && data.Rekey(key)) return ChangeResult::RecordFailed;
    if (!storeIsNew()) return ChangeResult::RecordFailed;
    // The store keeps the new key: the record follows it after all, if it can.
    settings.Rollback();
    if (writeRecord(settings, *record)) return ChangeResult::Changed;
    return ChangeResult::NewPasswordInStoreOnly;
}

// Remove: the record first, so that the file is never plain while the record holds a password.
ChangeResult unseal(Database& data, Database& settings)
{
    AppSettings loaded;
    if (!SettingsStore::Load(settings, loaded)) return ChangeResult::RecordFailed;
    if (!writeRecord(settings, MasterPassword::Sentinel)) return ChangeResult::RecordFailed;
    std::unique_ptr<StoreCipher::StoreKey> none;
    const StoreForm plain(nullptr);
    if (data.Rekey(none) || plain.HeldBy(readHead(data.DatabaseFile()))) {
        return ChangeResult::Changed;
    }
    // The store stays sealed, so the record goes back to the password that opens it.
    if (writeRecord(settings, loaded.pwWin)) return ChangeResult::StoreFailed;
    return ChangeResult::PasswordKeptInStore;
}

}  // namespace

ChangeResult Change(const std::optional<QString>& newPassword, Database& data, Database& settings)
{
    if (!data.IsConnected()) return ChangeResult::Locked;
    const ChangeResult result =
        newPassword ? seal(*newPassword, data, settings) : unseal(data, settings);
    // The file was replaced, but the store could not be opened on it again.
    if (result == ChangeResult::Changed && !data.IsConnected()) {
        return ChangeResult::ChangedButClosed;
    }
    return result;
}

}  // namespace EntriesLock
