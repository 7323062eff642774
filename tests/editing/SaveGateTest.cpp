// What is typed into the content editor and not yet left survives every command that replaces
// the loaded entry or ends the program: it is saved first, and when that save is refused the
// command does not happen.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <csignal>
#include <functional>
#include <string>

#include "EditingFixture.h"
#include "FileSizeLimit.h"
#include "SealedStores.h"
#include "UserActions.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "editing/ContentEditor.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "export/WinExport.h"
#include "mainwindow/MenuBar1.h"
#include "security/WinAppPassword.h"

namespace {

// Notes that the program asked to quit.
class QuitWatch final : public QObject {
public:
    QuitWatch() { QCoreApplication::instance()->installEventFilter(this); }
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) asked = true;
        return false;
    }
};

class SaveGateTest : public EditingFixture {
protected:
    void SetUp() override { start(standardEntries()); }

    // Bank, loaded in the Detail Form under its group Work.
    void loadBank()
    {
        chooseGroup(QStringLiteral("Work"));
        click(win->bbDetail);
        chooseEntry(QStringLiteral("Bank"));
        ASSERT_EQ(win->TFName->text(), QStringLiteral("Bank"));
    }

    // The typed change that is still in its field when the door is used.
    void typeComment() { typeInto(win->tfComment, QStringLiteral(" typed")); }
    // A name that another entry has: the save is refused.
    void typeTakenName() { replaceText(win->TFName, QStringLiteral("Mail")); }

    // Name, group and comment of every entry, as the file holds them.
    QStringList storedEntries()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, GroupName, Comment FROM ListTable "
                                         "ORDER BY rowid"));
    }
    QStringList storedSealed(const QString& password)
    {
        Database db(folder.file(EntriesStore::FileName));
        QStringList rows;
        if (!db.ConnectSealed(SealedStores::keyFor(db.DatabaseFile(), password))) return rows;
        auto rs =
            db.SQLSelect(QStringLiteral("SELECT Name || '|' || GroupName || '|' || Comment AS r "
                                        "FROM ListTable ORDER BY rowid"));
        for (; rs && !rs->Eof(); rs->MoveNext()) rows << rs->Field(QStringLiteral("r"));
        return rows;
    }
    static QStringList with(QStringList rows, int row, const QString& value)
    {
        rows[row] = value;
        return rows;
    }

    QAction* item(const char* name) const
    {
        return MenuBar1::Instance()->Item(QString::fromLatin1(name));
    }

    // Runs a command inside the event loop, as a user's command runs. True when the program
    // quit because of it.
    bool quitBy(const std::function<void()>& command)
    {
        QuitWatch watch;
        // The timers die with this call: the check may still be queued when the loop ends.
        QObject scope;
        QTimer::singleShot(0, &scope, [&] {
            command();
            // A quit that the command asked for is handled before this.
            QTimer::singleShot(0, &scope, [&watch] {
                if (!watch.asked) QCoreApplication::exit(42);
            });
        });
        const int code = execUntilQuit();
        return code == 0 && watch.asked;
    }
};

// How a door ends when the save it runs first goes through.
enum class Ends { Stays, Quits, QuitsAnyway };

struct Door {
    const char* name;
    Ends ends;
    // Runs the command. For the doors that quit, inside the event loop (see run()).
    std::function<void(SaveGateTest&, WinMain*)> act;
    // Whether the command took place (for the doors that stay).
    std::function<bool(SaveGateTest&, WinMain*)> happened;
    // The change typed before the door is used, when not the comment's.
    std::function<void(WinMain*)> typeChange = {};
};

bool newEntryShown(WinMain* win)
{
    return win->lbList->ListIndex() < 0 &&
           win->LabelContent->text() == QStringLiteral("Create New Doc [Detail Form]") &&
           win->TFName->text().isEmpty();
}

QString selectedGroupOf(WinMain* win)
{
    const int row = win->lbGroup->ListIndex();
    return row < 0 ? QString() : win->lbGroup->Cell(row, 0);
}

QPoint rowCenter(ListBox* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Friend access to the fixture's helpers for the door table.
class Doors : public SaveGateTest, public ::testing::WithParamInterface<Door> {
public:
    using SaveGateTest::chooseEntry;
    using SaveGateTest::chooseGroup;
    using SaveGateTest::contextChoose;
    using SaveGateTest::item;
    using SaveGateTest::keys;
    using SaveGateTest::storedGroups;
    using SaveGateTest::typeInto;
    FakePlatform& dialogs() { return fake; }

protected:
    // Runs the door; true when the program quit.
    bool run(const Door& door)
    {
        if (door.ends == Ends::Stays) {
            door.act(*this, win);
            return false;
        }
        if (door.ends == Ends::QuitsAnyway) {
            door.act(*this, win);
            return execUntilQuit() == 0;
        }
        return quitBy([&] { door.act(*this, win); });
    }
};

const Door AllDoors[] = {
    {"ToolbarCreate", Ends::Stays,
     [](SaveGateTest&, WinMain* w) { QTest::mouseClick(w->bbCreateDoc, Qt::LeftButton); },
     [](SaveGateTest&, WinMain* w) { return newEntryShown(w); }},
    {"CtrlN", Ends::Stays,
     [](SaveGateTest&, WinMain*) {
         ASSERT_NE(QApplication::focusWidget(), nullptr);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
     },
     [](SaveGateTest&, WinMain* w) { return newEntryShown(w); }},
    {"DocsNewDoc", Ends::Stays,
     [](SaveGateTest& t, WinMain*) { static_cast<Doors&>(t).item("DocNew")->trigger(); },
     [](SaveGateTest&, WinMain* w) { return newEntryShown(w); }},
    {"EntryListCreateNewDoc", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).contextChoose(w->lbList->viewport(),
                                              rowCenter(w->lbList, w->lbList->ListIndex()),
                                              QStringLiteral("Create New Doc"));
     },
     [](SaveGateTest&, WinMain* w) { return newEntryShown(w); }},
    {"GroupListCreateNewDoc", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).contextChoose(w->lbGroup->viewport(),
                                              rowCenter(w->lbGroup, w->lbGroup->ListIndex()),
                                              QStringLiteral("Create New Doc"));
     },
     [](SaveGateTest&, WinMain* w) { return newEntryShown(w); }},
    {"AnotherEntry", Ends::Stays,
     [](SaveGateTest& t, WinMain*) { static_cast<Doors&>(t).chooseEntry(QStringLiteral("x")); },
     [](SaveGateTest&, WinMain* w) {
         return w->lbList->ListIndex() >= 0 && w->TFName->text() == QStringLiteral("x");
     }},
    {"AnotherGroup", Ends::Stays,
     [](SaveGateTest& t, WinMain*) { static_cast<Doors&>(t).chooseGroup(QStringLiteral("Home")); },
     [](SaveGateTest&, WinMain* w) { return selectedGroupOf(w) == QStringLiteral("Home"); }},
    {"Search", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).typeInto(w->tfsearch, QStringLiteral("Ma"));
     },
     [](SaveGateTest&, WinMain* w) {
         return w->tfsearch->text() == QStringLiteral("Ma") && w->lbList->ListCount() == 1;
     }},
    {"CreateGroup", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         QTest::mouseClick(w->bbCreateGroup, Qt::LeftButton);
         WinCreateGroup* window = Windows::Live<WinCreateGroup>();
         ASSERT_NE(window, nullptr);
         static_cast<Doors&>(t).keys(window->TFName, QStringLiteral("Club"));
         QTest::mouseClick(window->bbCreate, Qt::LeftButton);
     },
     [](SaveGateTest& t, WinMain*) {
         return static_cast<Doors&>(t).storedGroups().contains(QStringLiteral("Club")) &&
                Windows::Live<WinCreateGroup>() == nullptr;
     }},
    {"RenameGroup", Ends::Stays,
     [](SaveGateTest& t, WinMain*) {
         static_cast<Doors&>(t).item("GroupEdit")->trigger();
         WinEditGroup* window = Windows::Live<WinEditGroup>();
         ASSERT_NE(window, nullptr);
         window->TFName->selectAll();
         QTest::keyClick(window->TFName, Qt::Key_Delete);
         static_cast<Doors&>(t).keys(window->TFName, QStringLiteral("Job"));
         QTest::mouseClick(window->bbEdit, Qt::LeftButton);
     },
     [](SaveGateTest& t, WinMain*) {
         return static_cast<Doors&>(t).storedGroups().contains(QStringLiteral("Job")) &&
                Windows::Live<WinEditGroup>() == nullptr;
     }},
    // The group goes with its entries: the change that must survive is Bank's move to Home.
    {"DeleteGroup", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).dialogs().confirmAnswers = {true};
         QTest::mouseClick(w->bbDelGroup, Qt::LeftButton);
     },
     [](SaveGateTest& t, WinMain*) {
         return !static_cast<Doors&>(t).storedGroups().contains(QStringLiteral("Work"));
     },
     [](WinMain* w) {
         w->PopNew->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(w->PopNew, Qt::Key_Down);  // Work to Home
     }},
    {"ExportGroupPopUp", Ends::Stays,
     [](SaveGateTest& t, WinMain*) {
         static_cast<Doors&>(t).item("FileExport")->trigger();
         WinExport* window = Windows::Live<WinExport>();
         ASSERT_NE(window, nullptr);
         window->PopupGroup->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(window->PopupGroup, Qt::Key_Down);  // Work to Home
     },
     [](SaveGateTest&, WinMain* w) { return selectedGroupOf(w) == QStringLiteral("Home"); }},
    // Narrow mode hides the editor with the typing in it; the edit window then reads the entry.
    {"EditWindowInNarrowMode", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         QTest::mouseClick(w->bbMini, Qt::LeftButton);
         static_cast<Doors&>(t).item("DocEdit")->trigger();
     },
     [](SaveGateTest&, WinMain*) {
         const WinEditList* window = Windows::Live<WinEditList>();
         return window != nullptr && window->tfComment->text() == QStringLiteral("c typed");
     }},
    {"MainWindowClosed", Ends::Quits, [](SaveGateTest&, WinMain* w) { w->close(); }, {}},
    {"Exit",
     Ends::Quits,
     [](SaveGateTest& t, WinMain*) { static_cast<Doors&>(t).item("FileQuit")->trigger(); },
     {}},
    {"SIGTERM", Ends::QuitsAnyway, [](SaveGateTest&, WinMain*) { std::raise(SIGTERM); }, {}},
};

std::string doorName(const ::testing::TestParamInfo<Door>& info) { return info.param.name; }
void PrintTo(const Door& door, std::ostream* out) { *out << door.name; }

const QStringList StoredAtStart{"Bank|Work|c", " x|Work|c", "x|Work|c", "Mail|Home|c",
                                "Shop|UnGroup|c"};

TEST_P(Doors, ATypedChangeIsSavedFirst)
{
    const Door& door = GetParam();
    loadBank();
    if (door.typeChange) {
        door.typeChange(win);
    } else {
        typeComment();
    }
    ASSERT_EQ(storedEntries(), StoredAtStart) << "not yet saved";
    const bool quit = run(door);
    EXPECT_EQ(quit, door.ends != Ends::Stays);
    if (door.happened) {
        EXPECT_TRUE(door.happened(*this, win)) << "the command took place";
    }
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    QStringList expected = with(StoredAtStart, 0, QStringLiteral("Bank|Work|c typed"));
    if (QByteArrayView(door.name) == "RenameGroup") {
        expected =
            QStringList{"Bank|Job|c typed", " x|Job|c", "x|Job|c", "Mail|Home|c", "Shop|UnGroup|c"};
    } else if (QByteArrayView(door.name) == "DeleteGroup") {
        expected = QStringList{"Bank|Home|c", "Mail|Home|c", "Shop|UnGroup|c"};
    }
    if (app->DataDB->IsConnected()) {
        EXPECT_TRUE(app->DataDB->Commit());
    }
    EXPECT_EQ(storedEntries(), expected);
}

TEST_P(Doors, ARefusedSaveStopsTheCommandAndKeepsTheTyping)
{
    const Door& door = GetParam();
    loadBank();
    typeTakenName();
    const QStringList groups = storedGroups();
    const bool quit = run(door);
    if (door.ends == Ends::QuitsAnyway) {
        // Nobody can be asked: the program quits, and only then is the typing lost.
        EXPECT_TRUE(quit);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    } else {
        EXPECT_FALSE(quit);
        if (door.happened) {
            EXPECT_FALSE(door.happened(*this, win)) << "the command did not run";
        }
        ASSERT_FALSE(fake.messages.isEmpty());
        EXPECT_EQ(fake.messages.filter(QStringLiteral("The Name 'Mail' already exists")).size(),
                  fake.messages.size())
            << fake.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail")) << "what was typed stays";
        EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));
        EXPECT_EQ(selectedGroup(), QStringLiteral("Work"));
    }
    if (app->DataDB->IsConnected()) {
        EXPECT_TRUE(app->DataDB->Commit());
    }
    EXPECT_EQ(storedEntries(), StoredAtStart);
    EXPECT_EQ(storedGroups(), groups);
}

INSTANTIATE_TEST_SUITE_P(Commands, Doors, ::testing::ValuesIn(AllDoors), doorName);

// Lock asks the master password again; a locked program whose login window is closed quits.
TEST_F(SaveGateTest, LockThenClosingTheLoginSavesTheTypingFirst)
{
    const QString password = QStringLiteral("open sesame");
    ASSERT_TRUE(app->RewriteMasterPassword(password));
    app->StoragesGetUpdate();
    loadBank();

    // Refused: no lock.
    replaceText(win->TFName, QStringLiteral("Mail"));
    win->_FileLock_Action();
    EXPECT_EQ(fake.messages, QStringList{"The Name 'Mail' already exists"});
    EXPECT_EQ(Windows::Live<WinAppPassword>(), nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(app->DataDB->IsConnected());
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail"));

    // Saved: the lock goes ahead, and closing the login window ends the program.
    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Bank"));
    typeComment();
    const bool quit = quitBy([this] {
        win->_FileLock_Action();
        WinAppPassword* login = Windows::Live<WinAppPassword>();
        ASSERT_NE(login, nullptr);
        EXPECT_FALSE(app->DataDB->IsConnected()) << "locked";
        login->close();
    });
    EXPECT_TRUE(quit);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedSealed(password), with(StoredAtStart, 0, QStringLiteral("Bank|Work|c typed")));
}

// Another program deleted the entry meanwhile: what was typed for it becomes a new entry,
// which the next command saves before it goes on.
TEST_F(SaveGateTest, TypingForAnEntryDeletedElsewhereIsKeptAsANewEntry)
{
    loadBank();
    typeComment();
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("DELETE FROM ListTable WHERE Name='Bank'"));
    click(win->bbCreateDoc);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages.first().contains(QStringLiteral("no longer exists")));
    EXPECT_EQ(listed(win->lbList), QStringList({" x", "x"})) << "the list shows the store";
    EXPECT_EQ(selectedEntry(), QStringLiteral("<none>"));
    EXPECT_EQ(win->LabelContent->text(), QStringLiteral("Create New Doc [Detail Form]"));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Bank"));
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed"));

    fake.messages.clear();
    click(win->bbCreateDoc);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(win->TFName->text().isEmpty()) << "New went ahead once the entry was saved";
    EXPECT_EQ(storedEntries(), QStringList({" x|Work|c", "x|Work|c", "Mail|Home|c",
                                            "Shop|UnGroup|c", "Bank|Work|c typed"}));
}

// A write that fails keeps the change pending: leaving the field again tries again, and
// nothing replaces the typing meanwhile.
TEST_F(SaveGateTest, AFailedWriteKeepsTheChangePendingUntilItIsSaved)
{
    loadBank();
    typeComment();
    {
        const FileSizeLimit full(1024);
        tabOut(win->tfComment);
        ASSERT_EQ(fake.messages.size(), 2) << "the report of both stores";
        EXPECT_TRUE(fake.messages.first().startsWith(QStringLiteral("DataQ Error: ")));
        EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed"));

        // Another entry and New each try again, fail again and do not happen.
        fake.messages.clear();
        chooseEntry(QStringLiteral("Mail"));
        click(win->bbCreateDoc);
        EXPECT_EQ(fake.messages.size(), 4);
        EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));
        EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed"));
    }
    // Room again: leaving the field saves.
    fake.messages.clear();
    win->tfComment->setFocus(Qt::OtherFocusReason);
    tabOut(win->tfComment);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(storedEntries(), with(StoredAtStart, 0, QStringLiteral("Bank|Work|c typed")));
}

}  // namespace

// A save in an entry window reloads the editor with the saved entry: what was typed there for
// its loaded entry is saved first, and when that is refused the window's save waits too.
TEST_F(SaveGateTest, AnEntryWindowsSaveSavesTheEditorsTypingFirst)
{
    click(win->bbMini);
    item("DocNew")->trigger();
    WinNewList* window = Windows::Live<WinNewList>();
    ASSERT_NE(window, nullptr);
    replaceText(window->TFName, QStringLiteral("Club"));
    click(win->bbMini);
    loadBank();
    typeTakenName();

    click(window->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), window) << "the window stays";
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The Name 'Mail' already exists")});
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail")) << "what was typed stays";
    ASSERT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(storedEntries(), StoredAtStart);

    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Bank"));
    typeComment();
    click(window->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->DataDB->Commit());
    const QStringList stored = storedEntries();
    ASSERT_EQ(stored.size(), StoredAtStart.size() + 1);
    EXPECT_EQ(stored.first(), QStringLiteral("Bank|Work|c typed"));
    EXPECT_TRUE(stored.last().startsWith(QStringLiteral("Club|")));
}

// The same for a new entry typed in the editor's Detail Form: the window's save would select
// its own entry and clear the editor.
TEST_F(SaveGateTest, AnEntryWindowsSaveSavesANewEntryTypedInTheEditorFirst)
{
    click(win->bbMini);
    item("DocNew")->trigger();
    WinNewList* window = Windows::Live<WinNewList>();
    ASSERT_NE(window, nullptr);
    replaceText(window->TFName, QStringLiteral("Club"));
    click(win->bbMini);
    click(win->bbDetail);
    click(win->bbCreateDoc);
    ASSERT_TRUE(newEntryShown(win));
    typeInto(win->TFName, QStringLiteral("Mail"));

    click(window->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), window) << "the window stays";
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The Name 'Mail' already exists")});
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail")) << "what was typed stays";
    ASSERT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(storedEntries(), StoredAtStart);

    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Fresh"));
    click(window->bbCreate);
    EXPECT_EQ(Windows::Live<WinNewList>(), nullptr);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->DataDB->Commit());
    const QStringList stored = storedEntries();
    ASSERT_EQ(stored.size(), StoredAtStart.size() + 2);
    EXPECT_TRUE(stored[StoredAtStart.size()].startsWith(QStringLiteral("Fresh|")));
    EXPECT_TRUE(stored.last().startsWith(QStringLiteral("Club|")));
}
