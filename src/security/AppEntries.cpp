// The App's side of the entries store under the master password: login, lock and rekeying.
#include <QFile>

#include "app/App.h"
#include "core/EntriesStore.h"
#include "core/StoreCipher.h"
#include "platform/Platform.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"
#include "security/RecordUpkeep.h"

namespace {

// After a change whose record could not follow the store: which password opens the entries.
const QString NewPasswordInStoreOnlyText = QStringLiteral(
    "Your entries are now encrypted under the new master password: from now on only the new "
    "password opens them. The master password record could not be saved; it is brought in line "
    "the next time you log in with the new password.");
const QString PasswordKeptInStoreText = QStringLiteral(
    "The master password could not be removed: your entries stay encrypted under it, and it "
    "still opens them. The program asks for it at the next start.");

}  // namespace

bool App::EntriesNeedLogin() const
{
    if (IsMasterPasswordSet()) return true;
    // Only the head comes into memory: a buffered read would take in the first pages of a plain
    // store and free them unwiped.
    QFile store(AppFile(EntriesStore::FileName));
    return store.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
           StoreCipher::LooksSealed(store.read(8));
}

std::shared_ptr<EntriesLock::UnlockAttempt> App::NewUnlockAttempt(const QString& password) const
{
    return std::make_shared<EntriesLock::UnlockAttempt>(password, AppFile(EntriesStore::FileName),
                                                        pwWin);
}

bool App::FinishUnlock(EntriesLock::UnlockAttempt& attempt)
{
    using Outcome = EntriesLock::UnlockAttempt::Outcome;
    switch (attempt.Finish(*DataDB, *StoragesDB)) {
    case Outcome::Unlocked:
        if (attempt.WriteFailed()) DisplayDatabaseError(true);
        if (auto check = attempt.TakeRecordCheck()) PwWinUpkeep().Start(std::move(check));
        return true;
    case Outcome::DatabaseFailed:
        DisplayDatabaseError(true);
        break;
    case Outcome::WrongPassword:
    case Outcome::RecordDamaged:
    case Outcome::StoreDamaged:
        platform::dialogs().MsgBox(attempt.Message());
        break;
    }
    return false;
}

bool App::UnlockEntries(const QString& password)
{
    const auto attempt = NewUnlockAttempt(password);
    const bool unlocked = FinishUnlock(*attempt);
    PwWinUpkeep().FinishNow();
    return unlocked;
}

void App::LockEntries()
{
    // Nothing reaches the stores while locked; the next login checks the record again.
    PwWinUpkeep().Drop();
    if (!EntriesLock::Lock(*DataDB)) DisplayDatabaseError(false);
}

RecordUpkeep& App::PwWinUpkeep()
{
    if (!m_pwWinUpkeep) {
        m_pwWinUpkeep = std::make_unique<RecordUpkeep>([this](EntriesLock::RecordCheck& check) {
            if (EntriesLocked() || !StoragesDB || !StoragesDB->IsConnected()) return;
            if (!check.Apply(*StoragesDB)) DisplayDatabaseError(true);
        });
    }
    return *m_pwWinUpkeep;
}

bool App::EntriesLocked() const { return DataDB == nullptr || !DataDB->IsConnected(); }

bool App::RewriteMasterPassword(const std::optional<QString>& newPassword)
{
    // A record check of the last login must not write over the record written now.
    PwWinUpkeep().Drop();
    switch (EntriesLock::Change(newPassword, *DataDB, *StoragesDB)) {
    case EntriesLock::ChangeResult::Changed:
        return true;
    case EntriesLock::ChangeResult::Locked:
        platform::dialogs().MsgBox(QStringLiteral(
            "The entries are locked. Log in first, then change the master password."));
        return false;
    case EntriesLock::ChangeResult::NoMemory:
        platform::dialogs().MsgBox(QStringLiteral("The master password could not be saved."));
        return false;
    case EntriesLock::ChangeResult::StoreFailed:
    case EntriesLock::ChangeResult::RecordFailed:
        DisplayDatabaseError(true);
        return false;
    case EntriesLock::ChangeResult::NewPasswordInStoreOnly:
        DisplayDatabaseError(true);
        platform::dialogs().MsgBox(NewPasswordInStoreOnlyText);
        return false;
    case EntriesLock::ChangeResult::PasswordKeptInStore:
        DisplayDatabaseError(true);
        platform::dialogs().MsgBox(PasswordKeptInStoreText);
        return false;
    }
    return false;
}
