#pragma once

#include <QApplication>
#include <QString>
#include <memory>
#include <optional>

#include "core/Database.h"
#include "core/EntryQueries.h"
#include "core/SettingsStore.h"
#include "export/ExportTarget.h"

namespace EntriesLock {
class UnlockAttempt;
}

// The one application object. It opens both stores at start, holds the settings (as the
// members of AppSettings, named like their keys), chooses the first window and closes the
// stores at quit. Every window reaches it through App::Instance().
class InstanceLock;
class QuitOnSignals;
class RecordUpkeep;

class App : public QApplication, public AppSettings {
    Q_OBJECT

public:
    // dataFolder holds the two store files; it is created (owner only) when missing.
    App(int& argc, char** argv, QString dataFolder);
    ~App() override;

    static App& Instance();
    // $XDG_DATA_HOME/keyloft, normally ~/.local/share/keyloft.
    static QString DefaultDataFolder();

    std::unique_ptr<Database> DataDB;
    std::unique_ptr<Database> StoragesDB;

    // A copy of the selected entry, made for the copy commands by SelectList and wiped
    // (WipeSelection) as soon as it has been used.
    QString SelectName;
    QString SelectGroupName;
    QString SelectUsername;
    QString SelectPw;
    QString SelectURL;
    QString SelectTemp;
    QString SelectComment;
    QString SelectAccNum;

    // Start-up: opens both stores, loads the settings, shows the first window and lets the
    // program quit with its last window. False when a store could not be opened (the failure
    // has been reported) or a quit signal came meanwhile: the program must quit.
    bool Event_Open();
    // Quit: saves what the content editor holds if the rules allow, then commits and closes
    // the stores that are open. Runs once.
    void Event_Close();
    // True while a quit closes the windows: nothing may ask the user then.
    bool Quitting() const { return m_quitting; }
    void Event_Deactivate() {}
    void Constructor() {}

    bool DataInitial();
    bool DataCreateFile();
    bool StoragesInitial();
    void StoragesGetUpdate();
    void StartUp();
    void WinM();
    void AllWindowsClose();
    // Shows the error of each store whose last operation failed, then (rollback) ends both
    // stores' transactions. A store with no error set shows nothing.
    void DisplayDatabaseError(bool rollback);
    // Adds the two pseudo-groups unless the store has them; pending until the caller commits.
    bool DataSeedGroups();

    // The main window's lists (browse/ListOperations.cpp). A fill reads the store first and
    // leaves its list as it was when the read fails (the failure is reported); a fill leaves
    // no row selected. False when nothing was filled.
    bool UpdatelbGroup();
    // The entries of the selected group ("All Groups" or no selection: every entry).
    bool UpdatelbList();
    bool UpdatelbListAll();
    bool FillEntryList(const EntryQueries::Filter& filter);
    // Copies the selected entry, as stored, into the Select* fields, which are emptied first.
    // False, with the fields empty, when no entry is selected or the store no longer holds it
    // under the listed name (another program changed the store).
    bool SelectList();
    void WipeSelection();
    // Deleting (browse/Deleting.cpp): one transaction each, reported and rolled back on failure.
    void DeleteListItem();
    // What a deletion says when the listed entry is gone or another entry holds its row now.
    static QString EntryGoneText();
    void DeleteGroupItem();
    // Fills the store viewer's three lists, making the viewer first (info/WinStorages.cpp).
    void UpdatelbStorages();

    bool IsMasterPasswordSet() const;
    bool CheckMasterPassword(const QString& typed) const;
    // Sets or changes (newPassword) or removes (nullopt) the master password: the entries store
    // is sealed under the new password (or written plain) and the pwWin record rewritten,
    // in a crash-safe order (security/EntriesLock.h). A failure is reported and leaves the
    // store and the record as they were; should a write and its way back both fail, the person
    // is told which password opens the entries now. The loaded pwWin changes at the next reload.
    bool RewriteMasterPassword(const std::optional<QString>& newPassword);
    // The entries store under the master password (security/AppEntries.cpp).
    // Whether the entries store waits for a login: a master password is set, or the store file
    // is sealed (a set interrupted before its record was written).
    bool EntriesNeedLogin() const;
    // A login attempt with the typed password over the store and the record as last loaded;
    // its Run() is the slow part and may go to another thread.
    std::shared_ptr<EntriesLock::UnlockAttempt> NewUnlockAttempt(const QString& password) const;
    // Opens the entries store after the attempt has run. Every failure ("Wrong Password!", a
    // damaged store or record, an engine error) has been shown to the user when it answers false.
    bool FinishUnlock(EntriesLock::UnlockAttempt& attempt);
    // Both steps at once, on this thread.
    bool UnlockEntries(const QString& password);
    // Commits and closes the entries store and wipes its key; a failed commit is reported.
    void LockEntries();
    // True from LockEntries until the next login opens the store again.
    bool EntriesLocked() const;
    // Brings the pwWin record in line after a login to a sealed store, off the window's thread
    // (security/RecordUpkeep.h); its Settled signal is a test hook.
    RecordUpkeep& PwWinUpkeep();

    // Kept for completeness; no control reaches them.
    void DeleteDBFile();
    void SaveAsDialogQ();
    void CatatanClipboard();

    // A bare file name resolved in the data folder.
    QString AppFile(const QString& name) const;
    // What an export must never replace or land in: the data folder the instance lock holds,
    // under whatever name it has now, and the stores and the lock file where they lay when
    // opened or last written, wherever their links led; and whatever bears those names now.
    ExportTarget::Guard ExportGuard() const;
    const QString& DataFolder() const { return m_dataFolder; }

protected:
    bool event(QEvent* event) override;

private:
    // Commits a deletion, or reports why nothing was deleted; false when the lists need no
    // refill (browse/Deleting.cpp).
    bool finishDeletion(EntryQueries::Deletion outcome, const QString& goneMessage);
    // Commits what was written; a failed write or commit is reported and rolled back.
    bool commitOrReport(Database& db, bool written = true);

    // One running copy per data folder, and a normal quit on SIGTERM, SIGINT and SIGHUP
    // (app/ProcessGuards.h). False when the lock is not taken: another copy holds the folder,
    // the lock file's name is taken by what cannot be the lock, or the folder is not the user's
    // alone (reported).
    bool guardProcess();
    // A connection to the store of that name in the data folder, written only while the folder
    // the instance lock holds is still at its name.
    std::unique_ptr<Database> storeDatabase(const QString& name) const;
    // A store that fails the engine's page check is reported and never written to.
    bool storeIntact(Database& db);

    QString m_dataFolder;
    bool m_closed = false;
    bool m_quitting = false;
    std::unique_ptr<InstanceLock> m_instanceLock;
    std::unique_ptr<QuitOnSignals> m_quitOnSignals;
    // Destroyed before the stores, waiting for a check still running.
    std::unique_ptr<RecordUpkeep> m_pwWinUpkeep;
};
