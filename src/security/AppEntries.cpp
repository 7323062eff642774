// The App's side of the entries store under the master password: login, lock and rekeying.
#include <QApplication>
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
// After a change whose store could not be opened again on its new file.
const QString ChangedButClosedText = QStringLiteral(
    "%1 The entries store could not be opened again afterwards, so nothing more can be shown or "
    "saved now: quit the program and start it again.");
const QString NewPasswordOpensText = QStringLiteral(
    "The master password was changed: your entries are encrypted under the new password, and "
    "from now on only it opens them.");
const QString NoPasswordOpensText = QStringLiteral(
    "The master password was removed: your entries are no longer encrypted, and no password is "
    "asked for them.");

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
    case Outcome::StoreInUse:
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
        m_pwWinUpkeep = std::make_unique<RecordUpkeep>(
            [this](EntriesLock::RecordCheck& check) {
                if (EntriesLocked() || !StoragesDB || !StoragesDB->IsConnected()) return;
                if (!check.Apply(*StoragesDB)) DisplayDatabaseError(true);
            },
            [this] {
                // Its commit must not carry another step's pending writes, nor come while a
                // window waits for an answer in the middle of something.
                for (const Database* db : {DataDB.get(), StoragesDB.get()}) {
                    if (db != nullptr && db->InTransaction()) return false;
                }
                return QApplication::activeModalWidget() == nullptr &&
                       QApplication::activePopupWidget() == nullptr;
            },
            [] {
                platform::dialogs().MsgBox(QStringLiteral(
                    "The master password record could not be checked after the login: the "
                    "program could not start the work for it. It is checked at the next login."));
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
    case EntriesLock::ChangeResult::StoreInUse:
        StoragesDB->Rollback();
        platform::dialogs().MsgBox(EntriesLock::StoreInUseMessage(DataDB->DatabaseFile()));
        return false;
    case EntriesLock::ChangeResult::ChangedButClosed:
        // Not a success: the program cannot go on with its store closed.
        DisplayDatabaseError(true);
        platform::dialogs().MsgBox(
            ChangedButClosedText.arg(newPassword ? NewPasswordOpensText : NoPasswordOpensText));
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
