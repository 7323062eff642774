#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <map>

#include "../mainwindow/WinMainFixture.h"
#include "ExportReader.h"
#include "FileSizeLimit.h"
#include "SealedStores.h"
#include "StoreLayouts.h"
#include "app/ProcessGuards.h"
#include "app/Windows.h"
#include "export/WinExport.h"
#include "mainwindow/MenuBar1.h"
#include "platform/ListBox.h"

namespace {

// A started program with groups and entries, shown in the main window.
class ExportWindowTest : public WinMainFixture {
protected:
    void SetUp() override
    {
        WinMainFixture::SetUp();
        ASSERT_TRUE(app->DataSeedGroups());
        for (const char* group : {"Work", "Bob's"}) {
            ASSERT_TRUE(
                app->DataDB->SQLExecute(QStringLiteral("insert into GroupTable values('1', ?)"),
                                        {QString::fromUtf8(group)}));
        }
        add({"Mail", "UnGroup", "jdoe", "", "mail-pw", "", "home", ""});
        add({"Bank", "Work", "jo", "42", "s3cret", "https://bank.example.com", "", "pin\ncard"});
        add({"O'Hara", "Bob's", "oh", "", "", "", "", ""});
        ASSERT_TRUE(app->UpdatelbGroup());
        ASSERT_TRUE(app->UpdatelbList());
        ASSERT_EQ(win->lbGroup->ListCount(), 4);
    }

    void add(const QStringList& values)
    {
        ASSERT_TRUE(app->DataDB->SQLExecute(
            QStringLiteral("insert into ListTable values('2',?,?,?,?,?,?,?,?)"), values));
        ASSERT_TRUE(app->DataDB->Commit());
    }

    // File > Export Doc, as the user chooses it.
    WinExport* openFromMenu()
    {
        MenuBar1::Instance()->Item(QStringLiteral("FileExport"))->trigger();
        return Windows::Live<WinExport>();
    }

    void clickGroup(int row)
    {
        const QRect rect = win->lbGroup->visualRect(win->lbGroup->model()->index(row, 0));
        QTest::mouseClick(win->lbGroup->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(win->lbGroup->ListIndex(), row);
    }

    // Moves a pop-up to the item with the arrow keys, as a user does.
    static void choose(QComboBox* popup, int index)
    {
        popup->setFocus();
        while (popup->currentIndex() < index) QTest::keyClick(popup, Qt::Key_Down);
        while (popup->currentIndex() > index) QTest::keyClick(popup, Qt::Key_Up);
    }

    static void typeSeparator(WinExport* window, const QString& text)
    {
        window->tfspa->setFocus();
        QTest::keyClick(window->tfspa, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->tfspa, Qt::Key_Backspace);
        QTest::keyClicks(window->tfspa, text);
    }

    // OK, with the save dialog answering the path.
    void pressOkAndSaveAs(WinExport* window, const QString& path)
    {
        fake.fileAnswers = {path};
        QTest::mouseClick(window->PushOK, Qt::LeftButton);
        settle();
    }

    // Exports the passwords to path through the window and sees it refused as a file of the
    // program's, the window closed.
    void exportIsRefusedAsProgramFile(const QString& path)
    {
        fake.messages.clear();
        WinExport* window = openFromMenu();
        ASSERT_NE(window, nullptr);
        choose(window->Popup5, 1);
        pressOkAndSaveAs(window, path);
        EXPECT_EQ(fake.messages, QStringList{QStringLiteral(
                                     "The export cannot replace the program's own data file or go "
                                     "into its data folder.")});
        EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    }

    QByteArray exported() const { return outside.read(QStringLiteral("out.txt")); }

    // Lets the windows closed just now go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Exports go outside the data folder, whose files the export never replaces.
    TempFolder outside;
    const QString target = outside.file(QStringLiteral("out.txt"));
};

TEST_F(ExportWindowTest, OpensWithItsLayoutAndTheMainWindowsGroups)
{
    clickGroup(2);
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(window->size(), QSize(310, 419));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(window->tfspa->text(), QStringLiteral("     ,    "));
    EXPECT_EQ(window->tfspa->text().size(), 10);
    const char* items[] = {"Export Name",        "Export Group",    "Export Username",
                           "Export Acc. Number", "Export Password", "Export URL",
                           "Export Comment",     "Export Content"};
    const auto popups = window->FieldPopups();
    for (size_t k = 0; k < popups.size(); ++k) {
        SCOPED_TRACE(items[k]);
        ASSERT_EQ(popups[k]->count(), 2);
        EXPECT_EQ(popups[k]->itemText(0), QStringLiteral("Empty"));
        EXPECT_EQ(popups[k]->itemText(1), QString::fromLatin1(items[k]));
        EXPECT_EQ(popups[k]->currentIndex(), 0);
    }
    QStringList groups;
    for (int i = 0; i < window->PopupGroup->count(); ++i) groups << window->PopupGroup->itemText(i);
    EXPECT_EQ(groups, (QStringList{"All Groups", "UnGroup", "Work", "Bob's"}));
    EXPECT_EQ(window->PopupGroup->currentText(), QStringLiteral("Work"));
    EXPECT_EQ(window->Popup1->geometry(), QRect(117, 95, 173, 20));
    EXPECT_EQ(window->PushOK->geometry(), QRect(117, 377, 80, 22));

    // Tab walks the controls in the window's order.
    QApplication::setActiveWindow(window);
    window->PushCancel->setFocus();
    QStringList order{window->PushCancel->objectName()};
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"PushCancel", "Popup1", "tfspa", "PopupGroup", "Popup2", "Popup3",
                                  "Popup4", "Popup5", "Popup6", "Popup7", "PushOK", "Popup8"}));
}

TEST_F(ExportWindowTest, EveryOpenerShowsTheSameWindowWithItsChoices)
{
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup3, 1);
    typeSeparator(window, QStringLiteral("; "));

    win->lbGroup_ContextualMenuAction(QStringLiteral("Export Doc"));
    EXPECT_EQ(Windows::Live<WinExport>(), window);
    MenuBar1::Instance()->Item(QStringLiteral("FileExport"))->trigger();
    EXPECT_EQ(Windows::Live<WinExport>(), window);
    EXPECT_EQ(window->Popup3->currentIndex(), 1);
    EXPECT_EQ(window->tfspa->text(), QStringLiteral("; "));

    // Closed, the next opening starts afresh.
    QTest::mouseClick(window->PushCancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Popup3->currentIndex(), 0);
    EXPECT_EQ(window->tfspa->text(), QStringLiteral("     ,    "));
}

TEST_F(ExportWindowTest, ClosesAtOnceWhenTheGroupListIsEmpty)
{
    win->lbGroup->DeleteAllRows();
    EXPECT_EQ(openFromMenu(), nullptr);
    settle();
    for (QWidget* shown : visibleWindows()) EXPECT_NE(shown->objectName(), "WinExport");
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(ExportWindowTest, ExportsTheChosenFieldsOfTheGroupShownAtOk)
{
    clickGroup(0);
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup1, 1);
    choose(window->Popup3, 1);
    choose(window->Popup5, 1);
    choose(window->Popup8, 1);
    typeSeparator(window, QStringLiteral(";"));

    // The main window's choice after the window opened decides, and the pop-up follows it.
    clickGroup(2);
    EXPECT_EQ(window->PopupGroup->currentText(), QStringLiteral("Work"));

    pressOkAndSaveAs(window, target);
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    // The password as stored, though the list hides it; the note's line break kept inside
    // quotes so the line stays one entry.
    EXPECT_EQ(exported(), QByteArray("Bank;jo;s3cret;\"pin\ncard\"") + ExportWriter::LineEnd);
}

// Every field starts at "Empty": OK as the window opens writes a line per entry with nothing on
// it, not even the separator.
TEST_F(ExportWindowTest, WithTheWindowsDefaultsEveryLineIsEmpty)
{
    clickGroup(0);
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    pressOkAndSaveAs(window, target);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(exported(), ExportWriter::LineEnd.repeated(3));
}

TEST_F(ExportWindowTest, AChoiceInTheGroupPopupSelectsThatGroupInTheMainWindow)
{
    clickGroup(2);
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup1, 1);
    choose(window->PopupGroup, 1);
    EXPECT_EQ(win->lbGroup->ListIndex(), 1);
    EXPECT_EQ(win->lbList->ListCount(), 1);
    EXPECT_EQ(win->lbList->Cell(0, 0), QStringLiteral("Mail"));

    pressOkAndSaveAs(window, target);
    EXPECT_EQ(exported(), QByteArray("Mail") + ExportWriter::LineEnd);
}

TEST_F(ExportWindowTest, ReturnExportsEveryEntryWhenNoGroupIsSelected)
{
    clickGroup(2);
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup1, 1);
    choose(window->Popup2, 1);
    // A search leaves no group selected; an entry saved after opening is exported too.
    win->lbGroup->SetListIndex(-1);
    EXPECT_EQ(window->PopupGroup->currentIndex(), -1);
    add({"Late", "Work", "", "", "", "", "", ""});

    fake.fileAnswers = {target};
    window->tfspa->setFocus();
    QTest::keyClick(window->tfspa, Qt::Key_Return);
    settle();
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    const ExportRead read = ReadExport(exported(), "     ,    ");
    ASSERT_TRUE(read.records) << read.error;
    const auto& records = *read.records;
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (QStringList{"Mail", "UnGroup"}));
    EXPECT_EQ(records[1], (QStringList{"Bank", "Work"}));
    EXPECT_EQ(records[2], (QStringList{"O'Hara", "Bob's"}));
    EXPECT_EQ(records[3], (QStringList{"Late", "Work"}));
}

TEST_F(ExportWindowTest, CancelAndACancelledSaveDialogWriteNothing)
{
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    fake.fileAnswers = {target};
    QTest::mouseClick(window->PushCancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    EXPECT_EQ(fake.fileAnswers.size(), 1u);  // no dialog was asked

    window = openFromMenu();
    ASSERT_NE(window, nullptr);
    pressOkAndSaveAs(window, QString());  // the dialog answers "Cancel"
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(ExportWindowTest, AFileThatCannotBeCreatedIsReportedAndTheWindowCloses)
{
    outside.write(QStringLiteral("plain"), "a file, not a folder\n");
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    pressOkAndSaveAs(window, outside.file(QStringLiteral("plain/out.txt")));
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The text file could not be created.")});
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    EXPECT_EQ(outside.read(QStringLiteral("plain")), QByteArray("a file, not a folder\n"));
}

TEST_F(ExportWindowTest, TheProgramsOwnFilesAreNeverReplaced)
{
    ASSERT_TRUE(QFileInfo::exists(folder.file(InstanceLock::FileName)));
    const TempFolder elsewhere;
    const QString dataName = QFileInfo(folder.path()).fileName();
    ASSERT_TRUE(QFile::link(folder.file(InstanceLock::FileName),
                            elsewhere.file(QStringLiteral("lock-link"))));
    ASSERT_TRUE(QFile::link(folder.path(), elsewhere.file(QStringLiteral("data-link"))));
    const struct {
        const char* what;
        QString path;
        QString file;  // in the data folder
    } cases[] = {
        {"the entries store", folder.file(EntriesStore::FileName), EntriesStore::FileName},
        {"the settings store", folder.file(SettingsStore::FileName), SettingsStore::FileName},
        {"the lock file", folder.file(InstanceLock::FileName), InstanceLock::FileName},
        {"a link to the lock file", elsewhere.file(QStringLiteral("lock-link")),
         InstanceLock::FileName},
        {"through a linked folder", elsewhere.file(QStringLiteral("data-link/mydata.pwd")),
         EntriesStore::FileName},
        {"spelled with ..",
         elsewhere.path() + QStringLiteral("/../") + dataName + "/" +
             QStringLiteral("keyloft.lock"),
         InstanceLock::FileName},
        {"spelled with //", folder.path() + QStringLiteral("//storage.kfs"),
         SettingsStore::FileName},
        {"a fresh file in the data folder", folder.file(QStringLiteral("fresh.txt")),
         SettingsStore::FileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = folder.read(c.file);
        ASSERT_NO_FATAL_FAILURE(exportIsRefusedAsProgramFile(c.path));
        EXPECT_EQ(folder.read(c.file), before);
        EXPECT_FALSE(QFileInfo(folder.file(c.file)).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("fresh.txt"))));
    // The store still reads, and the lock still keeps a second copy out.
    EXPECT_TRUE(app->UpdatelbList());
    EXPECT_EQ(win->lbList->ListCount(), 3);
    QLockFile second(folder.file(InstanceLock::FileName));
    EXPECT_FALSE(second.tryLock(0));
}

// A path the system would give up on, or follow further than the guard looked, is refused:
// a chain of 45 links ends at storage.kfs, and two links lead to each other.
TEST_F(ExportWindowTest, APathOfTooManyLinksOrALoopIsRefused)
{
    QString chain = folder.file(SettingsStore::FileName);
    for (int i = 45; i >= 1; --i) {
        const QString hop = outside.file(QStringLiteral("hop%1").arg(i));
        ASSERT_TRUE(QFile::link(chain, hop));
        chain = hop;
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("loop2"), outside.file(QStringLiteral("loop1"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop1"), outside.file(QStringLiteral("loop2"))));
    const QByteArray settings = folder.read(SettingsStore::FileName);
    for (const QString& path : {chain, outside.file(QStringLiteral("loop1"))}) {
        SCOPED_TRACE(path.toStdString());
        fake.messages.clear();
        WinExport* window = openFromMenu();
        ASSERT_NE(window, nullptr);
        choose(window->Popup5, 1);
        pressOkAndSaveAs(window, path);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages[0].startsWith(
            QStringLiteral("The export cannot be written there: its path leads through more than "
                           "40 symbolic links, a loop of them,")))
            << fake.messages[0].toStdString();
        EXPECT_EQ(folder.read(SettingsStore::FileName), settings);
        EXPECT_TRUE(QFileInfo(outside.file(QStringLiteral("loop1"))).isSymLink());
        EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
    }
    EXPECT_TRUE(app->UpdatelbList());
    EXPECT_EQ(win->lbList->ListCount(), 3);
}

TEST_F(ExportWindowTest, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    const QByteArray old = "last week's export\n";
    outside.write(QStringLiteral("out.txt"), old);
    const QString note = QString(64 * 1024, QLatin1Char('n'));
    add({"Big", "Work", "", "", "", "", "", note});
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup8, 1);
    fake.fileAnswers = {target};
    {
        const FileSizeLimit full(16 * 1024);
        QTest::mouseClick(window->PushOK, Qt::LeftButton);
    }
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("The text file could not be written")))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("unchanged")));
    EXPECT_EQ(exported(), old);
}

TEST_F(ExportWindowTest, ASeparatorWithAQuoteIsRefusedAndTheWindowStaysOpen)
{
    WinExport* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    choose(window->Popup1, 1);
    typeSeparator(window, QStringLiteral("\",\""));
    pressOkAndSaveAs(window, target);
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral(
                                 "The separator cannot contain a double quote or a line break.")});
    EXPECT_EQ(Windows::Live<WinExport>(), window);
    EXPECT_EQ(window->Popup1->currentIndex(), 1);
    EXPECT_EQ(fake.fileAnswers.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ExportWindowTest, LockAndQuitCloseIt)
{
    ASSERT_NE(openFromMenu(), nullptr);
    app->AllWindowsClose();
    settle();
    EXPECT_EQ(Windows::Live<WinExport>(), nullptr);
}

// The data folder renamed while the program runs. What the save dialog answers, in the folder
// under its new name or onto the entries store where its link leads, is refused, and every file
// of the program keeps its bytes. The store lies in the folder or in a vault elsewhere, plain or
// sealed (a sealed store's saves replace its file by a new one).
class ExportRenamedFolderTest : public ExportWindowTest,
                                public ::testing::WithParamInterface<StoreLayout> {
protected:
    void SetUp() override
    {
        if (GetParam().linked) {
            {
                Database made(vaultStore);
                ASSERT_TRUE(made.CreateDatabaseFile());
            }
            ASSERT_TRUE(QFile::link(vaultStore, folder.file(EntriesStore::FileName)));
        }
        ASSERT_NO_FATAL_FAILURE(ExportWindowTest::SetUp());
        if (GetParam().sealed) {
            ASSERT_TRUE(app->RewriteMasterPassword(Password));
            app->StoragesGetUpdate();
        }
        fake.messages.clear();
    }

    QString movedFile(const QString& name) const { return QDir(moved).filePath(name); }
    QString entriesFile() const
    {
        return GetParam().linked ? vaultStore : movedFile(EntriesStore::FileName);
    }

    // The program's files where they lie now, with their bytes, and the folders' listings.
    std::map<QString, QByteArray> programFiles() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& path :
             {entriesFile(), movedFile(SettingsStore::FileName), movedFile(InstanceLock::FileName),
              folder.file(EntriesStore::FileName)}) {
            QFile in(path);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
            files[path] = in.readAll();
        }
        for (const QString& dir : {moved, vault.path(), folder.path()}) {
            files[dir] = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden).join(u'/').toUtf8();
        }
        return files;
    }

    static inline const QString Password = QStringLiteral("open sesame");
    TempFolder vault;
    const QString vaultStore = vault.file(QStringLiteral("entries.db"));
    const QString moved = outside.file(QStringLiteral("renamed"));
};

TEST_P(ExportRenamedFolderTest, NoExportReachesTheFolderUnderItsNewNameNorTheStore)
{
    ASSERT_TRUE(QDir().rename(folder.path(), moved));
    // Another copy's data folder made at the name since, its store a link to a file elsewhere.
    ASSERT_TRUE(QDir().mkdir(folder.path()));
    outside.write(QStringLiteral("theirs.db"), "another copy's store\n");
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs.db")),
                            folder.file(EntriesStore::FileName)));
    const auto hardLinkTo = [&](const QString& file, const char* name) {
        const QString hard = outside.file(QString::fromLatin1(name));
        EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()),
                  0);
        return hard;
    };
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"mydata.pwd", movedFile(EntriesStore::FileName)},
        {"storage.kfs", movedFile(SettingsStore::FileName)},
        {"keyloft.lock", movedFile(InstanceLock::FileName)},
        {"a new name in the folder", movedFile(QStringLiteral("export.txt"))},
        {"the entries store where it lies", entriesFile()},
        {"a fresh journal beside it", entriesFile() + QStringLiteral("-journal")},
        {"a hard link to it", hardLinkTo(entriesFile(), "hard.pwd")},
        {"a hard link to the lock file",
         hardLinkTo(movedFile(InstanceLock::FileName), "hard.lock")},
        {"a store in the folder at the old name", folder.file(EntriesStore::FileName)},
        {"where it leads", outside.file(QStringLiteral("theirs.db"))},
        {"a new name there", folder.file(QStringLiteral("export.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = programFiles();
        ASSERT_NO_FATAL_FAILURE(exportIsRefusedAsProgramFile(c.path));
        EXPECT_EQ(programFiles(), before);
    }

    // Back at its name, the folder takes a save, and the store reads back whole.
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    ASSERT_TRUE(QDir().rename(moved, folder.path()));
    ASSERT_NO_FATAL_FAILURE(add({"Late", "Work", "", "", "", "", "", ""}));
    const QString store = folder.file(EntriesStore::FileName);
    Database reread(store);
    ASSERT_TRUE(GetParam().sealed ? reread.ConnectSealed(SealedStores::keyFor(store, Password))
                                  : reread.Connect());
    EXPECT_EQ(SealedStores::entryNames(reread), QStringList({"Mail", "Bank", "O'Hara", "Late"}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExportRenamedFolderTest, ::testing::ValuesIn(StoreLayouts),
                         StoreLayoutName);

}  // namespace
