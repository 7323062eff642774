#include "security/EntriesLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!in.open(QIODevice::ReadOnly)) return {};
    return in.read(qint64(StoreCipher::HeaderBytes + 16));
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
    // The record follows the password that opens the store: a legacy plain value, a damaged
    // record or one left behind by an interrupted change is replaced by a fresh hash.
    const bool recordAgrees =
        MasterPassword::Classify(m_pwWin) == MasterPassword::Form::Hash &&
        (m_kind != Kind::Sealed || MasterPassword::CheckSecret(m_pwWin, password));
    if (m_passwordRight && !recordAgrees) m_newRecord = MasterPassword::HashSecret(password);
    m_password.reset();
}

UnlockAttempt::Outcome UnlockAttempt::fail(Outcome outcome, const QString& message)
{
    m_key.reset();
    m_message = message;
    return outcome;
}

void UnlockAttempt::bringRecordInLine(Database& settings)
{
    if (m_newRecord &&
        !(MasterPassword::RewriteRows(settings, *m_newRecord) && settings.Commit())) {
        m_writeFailed = true;
    }
}

UnlockAttempt::Outcome UnlockAttempt::Finish(Database& data, Database& settings)
{
    Run();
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
    } else {
        const bool opened = m_kind == Kind::Missing ? data.CreateDatabaseFile() : data.Connect();
        if (!opened) return fail(Outcome::DatabaseFailed, QString());
    }
    // A store that lost its tables gets them back; a failure is left pending for the report,
    // which rolls it back.
    if (!EntriesStore::EnsureTables(data) || !data.Commit()) {
        m_writeFailed = true;
        m_key.reset();
        return Outcome::Unlocked;
    }
    // A plain store found while a master password is set is sealed now. Should that fail, the
    // entries stay readable as they were and the next login tries again.
    if (!data.IsSealed() && !data.Rekey(m_key)) m_writeFailed = true;
    m_key.reset();
    bringRecordInLine(settings);
    return Outcome::Unlocked;
}

bool Lock(Database& data)
{
    if (!data.IsConnected()) return true;
    const bool committed = data.Commit();
    data.Close();
    return committed;
}

ChangeResult Change(const std::optional<QString>& newPassword, Database& data, Database& settings)
{
    if (!data.IsConnected()) return ChangeResult::Locked;
    std::optional<QString> record = MasterPassword::Sentinel;
    std::unique_ptr<StoreCipher::StoreKey> key;
    if (newPassword) {
        const SecretBytes secret(*newPassword);
        record = MasterPassword::HashSecret(secret);
        key = StoreCipher::NewKey(secret);
        if (!record || !key) return ChangeResult::NoMemory;
    }
    // Store first, record second (see the header). Rekey leaves the previous key in key.
    if (!data.Rekey(key)) return ChangeResult::StoreFailed;
    if (MasterPassword::RewriteRows(settings, *record) && settings.Commit()) {
        return ChangeResult::Changed;
    }
    data.Rekey(key);
    return ChangeResult::RecordFailed;
}

}  // namespace EntriesLock
