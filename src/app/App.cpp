#include "app/App.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

#include "app/ProcessGuards.h"
#include "app/Windows.h"
#include "core/AtomicFile.h"
#include "core/EntriesStore.h"
#include "core/FileTypes.h"
#include "core/ShownText.h"
#include "core/StoreCheck.h"
#include "editing/ContentEditor.h"
#include "export/ExportTarget.h"
#include "mainwindow/WinMain.h"
#include "platform/Platform.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"
#include "security/RecordUpkeep.h"
#include "security/WinAppPassword.h"

namespace {

const QString LineEnds = QStringLiteral("\n\n");

// Closed on lock and when the main window closes, in this order; the main window is only
// hidden. The login window and the no-password notice stay. The create-group window writes
// the store, so it closes too: nothing may reach the stores while the program is locked.
constexpr std::array<const char*, 16> WindowsClosedOnLock{
    "WinNewList",       "WinPwGen",     "WinSetting",     "WinAbout",
    "WinHelp",          "WinMain",      "WinSetpwWin",    "WinWarning",
    "WinSetpwWinFirst", "WinWizard",    "WinRemovepwWin", "WinStorages",
    "WinExport",        "WinEditGroup", "WinCreateGroup", "WinEditList",
};

}  // namespace

App::App(int& argc, char** argv, QString dataFolder)
    : QApplication(argc, argv), m_dataFolder(std::move(dataFolder))
{
    setApplicationName(QStringLiteral("keyloft"));
    // Quitting with the last window is switched on once start-up has chosen its window.
    setQuitOnLastWindowClosed(false);
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    // A folder that is there keeps its rights; a start that is then refused changes nothing.
    ProcessGuards::MakeDataFolder(m_dataFolder);
}

App::~App()
{
    Windows::DiscardAll();
    Event_Close();
}

App& App::Instance() { return *static_cast<App*>(QCoreApplication::instance()); }

QString App::DefaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/keyloft");
}

QString App::AppFile(const QString& name) const { return QDir(m_dataFolder).filePath(name); }

std::unique_ptr<Database> App::storeDatabase(const QString& name) const
{
    auto db = std::make_unique<Database>(AppFile(name));
    // Written only while the folder held is still at its name.
    if (m_instanceLock) db->HoldFolder(m_instanceLock->Held());
    return db;
}

bool App::guardProcess()
{
    m_quitOnSignals = std::make_unique<QuitOnSignals>();
    m_instanceLock = std::make_unique<InstanceLock>(m_dataFolder);
    const InstanceLock::Result taken = m_instanceLock->Take();
    if (taken == InstanceLock::Result::Taken) return true;
    platform::dialogs().MsgBox(m_instanceLock->RefusalMessage(taken));
    return false;
}

bool App::storeIntact(Database& db)
{
    const auto problems = StoreCheck::Problems(db);
    if (!problems) {
        DisplayDatabaseError(false);
        return false;
    }
    if (problems->isEmpty()) return true;
    platform::dialogs().MsgBox(QStringLiteral("The file ") + db.DatabaseFile() +
                               QStringLiteral(" is damaged. The program leaves it as it is and "
                                              "quits.") +
                               LineEnds + ShownText::Elided(problems->first()));
    return false;
}

bool App::Event_Open()
{
    if (!guardProcess()) return false;
    // The settings come first: they tell whether the entries store may be opened before a login.
    DataDB = storeDatabase(EntriesStore::FileName);
    // A write cut short by a crash may have left its temporary file beside the store.
    AtomicFile::RemoveLeftovers(DataDB->DatabaseFile());
    if (!StoragesInitial()) return false;
    StoragesGetUpdate();
    // Logs of the engine beside a sealed store belong to no store of ours: said, never ignored.
    if (const QString strayLogs = EntriesLock::StrayLogsMessage(DataDB->DatabaseFile());
        !strayLogs.isEmpty()) {
        platform::dialogs().MsgBox(strayLogs);
    }
    if (!EntriesNeedLogin() && !DataInitial()) return false;
    StartUp();
    setQuitOnLastWindowClosed(true);
    // A signal that came while a start-up message was open ended that message: the program
    // quits now rather than start its event loop.
    return !m_quitOnSignals->Received();
}

bool App::event(QEvent* event)
{
    if (event->type() != QEvent::Quit) return QApplication::event(event);
    // A quit (Exit, a signal) closes every window first, the main window with its editor, and
    // a window that refuses stops it. What the editor holds is saved before, if the rules
    // allow: nobody can be asked now.
    if (WinMain* main = Windows::Live<WinMain>()) main->Editor().SavePendingQuietly();
    m_quitting = true;
    const bool handled = QApplication::event(event);
    m_quitting = false;
    return handled;
}

void App::Event_Close()
{
    if (m_closed) return;
    m_closed = true;
    // What was typed and not yet saved is saved if the rules allow: nobody can be asked now.
    if (WinMain* main = Windows::Live<WinMain>()) main->Editor().SavePendingQuietly();
    platform::clipboard().ClearIfOurs();
    for (Database* db : {DataDB.get(), StoragesDB.get()}) {
        if (db != nullptr && db->IsConnected()) commitOrReport(*db);
    }
    for (Database* db : {DataDB.get(), StoragesDB.get()}) {
        if (db != nullptr) db->Close();
    }
}

bool App::commitOrReport(Database& db, bool written)
{
    if (written && db.Commit()) return true;
    DisplayDatabaseError(true);
    return false;
}

bool App::DataInitial()
{
    if (!DataDB) DataDB = storeDatabase(EntriesStore::FileName);
    if (!QFileInfo::exists(DataDB->DatabaseFile())) return DataCreateFile();
    if (!DataDB->Connect()) {
        DisplayDatabaseError(false);
        return false;
    }
    if (!storeIntact(*DataDB)) return false;
    // A store that lost its tables gets them back; its rows, if any, are never touched.
    commitOrReport(*DataDB, EntriesStore::EnsureTables(*DataDB));
    return true;
}

bool App::DataCreateFile()
{
    if (!DataDB->CreateDatabaseFile()) {
        platform::dialogs().MsgBox(
            QStringLiteral("Database Error") + LineEnds +
            QStringLiteral("There was an error when creating the database."));
        return false;
    }
    commitOrReport(*DataDB, EntriesStore::EnsureTables(*DataDB));
    return true;
}

bool App::StoragesInitial()
{
    StoragesDB = storeDatabase(SettingsStore::FileName);
    if (QFileInfo::exists(StoragesDB->DatabaseFile())) {
        if (!StoragesDB->Connect()) {
            DisplayDatabaseError(false);
            return false;
        }
        if (!storeIntact(*StoragesDB)) return false;
    } else if (!StoragesDB->CreateDatabaseFile()) {
        platform::dialogs().MsgBox(
            QStringLiteral("Database Error") + LineEnds +
            QStringLiteral("There was an error when creating the Storage.kds database."));
        return false;
    }
    // A new file, or one that lost its table, gets the table with its initial rows.
    const auto hasTable = StoragesDB->TableExists(QStringLiteral("Initial"));
    commitOrReport(*StoragesDB,
                   hasTable && (*hasTable || SettingsStore::CreateInitialTable(*StoragesDB)));
    return true;
}

void App::StoragesGetUpdate()
{
    if (!SettingsStore::Load(*StoragesDB, *this)) DisplayDatabaseError(false);
}

void App::StartUp()
{
    if (EntriesNeedLogin()) {
        Windows::Show<WinAppPassword>();
    } else {
        WinM();
    }
}

void App::WinM()
{
    // After a login that ends a lock, the main window fills again what the lock emptied.
    if (WinMain* main = Windows::Live<WinMain>()) main->FillAfterLogin();
    Windows::Show<WinMain>();
}

void App::AllWindowsClose()
{
    for (const char* name : WindowsClosedOnLock) {
        QWidget* window = Windows::LiveByName(QByteArray(name));
        if (window == nullptr) continue;
        if (QByteArrayView(name) == QByteArrayView("WinMain")) {
            window->hide();
        } else {
            window->close();
        }
    }
}

void App::DisplayDatabaseError(bool rollback)
{
    // A store whose last operation went through has nothing to say: only a store with its
    // error set is reported, and only once (a later report of the other store, or a caller
    // that reports the same failure again, shows no second box for it).
    auto report = [](const QString& prefix, Database& db) {
        if (!db.Error()) return;
        platform::dialogs().MsgBox(prefix + QString::number(db.ErrorCode()) + LineEnds +
                                   db.ErrorMessage());
        db.ClearError();
    };
    if (DataDB) report(QStringLiteral("DataQ Error: "), *DataDB);
    if (StoragesDB) report(QStringLiteral("Storages Error: "), *StoragesDB);
    if (rollback) {
        if (DataDB) DataDB->Rollback();
        if (StoragesDB) StoragesDB->Rollback();
    }
}

bool App::DataSeedGroups() { return EntriesStore::SeedGroups(*DataDB); }

bool App::IsMasterPasswordSet() const { return MasterPassword::IsMasterPasswordSet(pwWin); }

bool App::CheckMasterPassword(const QString& typed) const
{
    return MasterPassword::CheckMasterPassword(pwWin, typed);
}

void App::DeleteDBFile()
{
    const QString file = AppFile(QStringLiteral("data.kds"));
    if (QFileInfo::exists(file)) QFile::remove(file);
}

void App::SaveAsDialogQ()
{
    const QString file = platform::dialogs().SaveFileDialog(
        QStringLiteral("Save As - ") + ProgramName,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("MyKeyloft"), FileTypesMan::Password.Filter());
    platform::dialogs().MsgBox(file.isEmpty() ? QStringLiteral("Cancel")
                                              : QStringLiteral("File saved"));
}

ExportTarget::Guard App::ExportGuard() const
{
    std::optional<HeldFolder> held = m_instanceLock ? m_instanceLock->Held() : std::nullopt;
    // No window that exports opens before the lock is taken; should one, the folder is guarded
    // at its name as it is now.
    if (const auto named = held ? std::nullopt : FileIdentity::Of(m_dataFolder)) {
        held = HeldFolder{m_dataFolder, named->device, named->inode};
    }
    std::vector<FilePlace> files;
    if (const auto lockFile = m_instanceLock ? m_instanceLock->HeldFile() : std::nullopt) {
        files.push_back(*lockFile);
    }
    for (const Database* db : {DataDB.get(), StoragesDB.get()}) {
        if (db != nullptr && db->Place()) files.push_back(*db->Place());
    }
    return {held,
            std::move(files),
            {AppFile(EntriesStore::FileName), AppFile(SettingsStore::FileName),
             AppFile(InstanceLock::FileName)}};
}

void App::CatatanClipboard() { platform::clipboard().SetText(QStringLiteral("test")); }
