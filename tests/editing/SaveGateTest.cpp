// What is typed into the content editor and not yet left survives every command that replaces
// the loaded entry or ends the program: it is saved first, and when that save is refused the
// command does not happen.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <csignal>
#include <functional>
#include <memory>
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
    // What the person did before loading the entry.
    std::function<void(SaveGateTest&, WinMain*)> before = {};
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

// Where the focus is now, in the window that has it.
QWidget* focused() { return QApplication::focusWidget(); }

// Whether the person can see the field: shown, and inside the window.
bool inView(WinMain* win, const QWidget* field)
{
    const QRect place = field->geometry();
    return field->isVisible() && !place.isEmpty() && win->Content()->rect().contains(place);
}

// The search box of the main window holds text before the entry is loaded.
void searchFor(SaveGateTest& t, WinMain* w);

// Bank was deleted, after the question named it.
bool bankDeleted(SaveGateTest& t, WinMain* w);

// Narrow mode is on and the keys no longer go to a field out of view.
bool narrowWithTheFocusOnTheList(WinMain* w)
{
    return w->bbMini->isChecked() && focused() == w->lbList;
}

// Friend access to the fixture's helpers for the door table.
class Doors : public SaveGateTest, public ::testing::WithParamInterface<Door> {
public:
    using SaveGateTest::chooseEntry;
    using SaveGateTest::chooseGroup;
    using SaveGateTest::click;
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
    // A click into a search box that holds text empties it, which lists every entry.
    {"SearchHoldingTextClicked",
     Ends::Stays,
     [](SaveGateTest&, WinMain* w) { QTest::mouseClick(w->tfsearch, Qt::LeftButton); },
     [](SaveGateTest&, WinMain* w) {
         return w->tfsearch->text().isEmpty() && w->lbList->ListCount() == 5;
     },
     {},
     searchFor},
    {"SearchHoldingTextTypedOn",
     Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         w->tfsearch->setFocus(Qt::TabFocusReason);
         QTest::keyClick(w->tfsearch, Qt::Key_End);
         static_cast<Doors&>(t).keys(w->tfsearch, QStringLiteral("an"));
     },
     [](SaveGateTest&, WinMain* w) {
         return w->tfsearch->text() == QStringLiteral("Ban") && w->lbList->ListCount() == 1;
     },
     {},
     searchFor},
    // Compose keys or an input method commit text without key presses.
    {"SearchByInputMethod", Ends::Stays,
     [](SaveGateTest&, WinMain* w) {
         w->tfsearch->setFocus(Qt::TabFocusReason);
         QInputMethodEvent composed;
         composed.setCommitString(QStringLiteral("Ma"));
         QApplication::sendEvent(w->tfsearch, &composed);
     },
     [](SaveGateTest&, WinMain* w) {
         return w->tfsearch->text() == QStringLiteral("Ma") && w->lbList->ListCount() == 1;
     }},
    {"DeleteDocMenu", Ends::Stays,
     [](SaveGateTest& t, WinMain*) {
         static_cast<Doors&>(t).dialogs().confirmAnswers = {true};
         static_cast<Doors&>(t).item("DocDel")->trigger();
     },
     bankDeleted},
    {"DeleteDocToolbar", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).dialogs().confirmAnswers = {true};
         QTest::mouseClick(w->bbDelDoc, Qt::LeftButton);
     },
     bankDeleted},
    {"DeleteDocEntryListMenu", Ends::Stays,
     [](SaveGateTest& t, WinMain* w) {
         static_cast<Doors&>(t).dialogs().confirmAnswers = {true};
         static_cast<Doors&>(t).contextChoose(w->lbList->viewport(),
                                              rowCenter(w->lbList, w->lbList->ListIndex()),
                                              QStringLiteral("Delete Doc"));
     },
     bankDeleted},
    // Narrow mode hides the editor: the focus leaves it, which saves.
    {"NarrowModeByToggle", Ends::Stays, [](SaveGateTest&, WinMain* w) { Doors::click(w->bbMini); },
     [](SaveGateTest&, WinMain* w) { return narrowWithTheFocusOnTheList(w); }},
    {"NarrowModeByResizing", Ends::Stays,
     [](SaveGateTest&, WinMain* w) {
         w->resize(500, w->height());
         w->ResizeEnded(w->width());
     },
     [](SaveGateTest&, WinMain* w) { return narrowWithTheFocusOnTheList(w); }},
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

void searchFor(SaveGateTest& t, WinMain* w)
{
    static_cast<Doors&>(t).typeInto(w->tfsearch, QStringLiteral("B"));
}

bool bankDeleted(SaveGateTest& t, WinMain* w)
{
    const auto& asked = static_cast<Doors&>(t).dialogs().confirmations;
    return w->lbList->RowOf(QStringLiteral("Bank")) < 0 && asked.size() == 1 &&
           asked[0].message.contains(QStringLiteral("Bank"));
}

std::string doorName(const ::testing::TestParamInfo<Door>& info) { return info.param.name; }
void PrintTo(const Door& door, std::ostream* out) { *out << door.name; }

const QStringList StoredAtStart{"Bank|Work|c", " x|Work|c", "x|Work|c", "Mail|Home|c",
                                "Shop|UnGroup|c"};

TEST_P(Doors, ATypedChangeIsSavedFirst)
{
    const Door& door = GetParam();
    if (door.before) door.before(*this, win);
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
    } else if (QByteArrayView(door.name).startsWith("DeleteDoc")) {
        expected = StoredAtStart.mid(1);
    }
    if (app->DataDB->IsConnected()) {
        EXPECT_TRUE(app->DataDB->Commit());
    }
    EXPECT_EQ(storedEntries(), expected);
}

TEST_P(Doors, ARefusedSaveStopsTheCommandAndKeepsTheTyping)
{
    const Door& door = GetParam();
    if (door.before) door.before(*this, win);
    loadBank();
    typeTakenName();
    const QStringList groups = storedGroups();
    // Every message is about a field the person can see.
    QStringList unseen;
    fake.onMessage = [this, &unseen](const QString& text) {
        if (!inView(win, win->TFName)) unseen << text;
    };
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
        EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();
        for (QWidget* row : win->Editor().FieldRows()) {
            EXPECT_EQ(row->isVisible(), win->bbDetail->isChecked())
                << row->objectName().toStdString() << ": the editor is laid out for its form";
        }
        EXPECT_TRUE(fake.confirmations.empty()) << "nothing was asked before the gate";
    }
    fake.onMessage = {};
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
// The gate of New meets an entry deleted elsewhere: kept as a new entry when the person says
// so, and then New goes ahead.
TEST_F(SaveGateTest, TypingForAnEntryDeletedElsewhereIsKeptAsANewEntryWhenChosen)
{
    loadBank();
    typeComment();
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("DELETE FROM ListTable WHERE Name='Bank'"));
    fake.questionAnswers = {QStringLiteral("Keep Editing")};
    click(win->bbCreateDoc);
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.questions[0].text.contains(QStringLiteral("no longer exists")));
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Bank")) << "New waits";
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed"));

    fake.questionAnswers = {QStringLiteral("Save as New")};
    click(win->bbCreateDoc);
    EXPECT_EQ(fake.questions.size(), 2u);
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
        // One box: the entries store's error. The settings store did nothing wrong.
        ASSERT_EQ(fake.messages.size(), 1) << fake.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fake.messages.first().startsWith(QStringLiteral("DataQ Error: ")));
        EXPECT_FALSE(fake.messages.first().startsWith(QStringLiteral("DataQ Error: 0")));
        EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed"));

        // Another entry and New each try again, fail again and do not happen.
        fake.messages.clear();
        chooseEntry(QStringLiteral("Mail"));
        click(win->bbCreateDoc);
        EXPECT_EQ(fake.messages.size(), 2) << fake.messages.join(QLatin1Char('|')).toStdString();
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

// Up and Down in a list select another row, which loads another entry over the typing: after
// a refused save they pass the gate no more than a click does.
struct ListKey {
    const char* name;
    ListBox* WinMain::*list;
    Qt::Key key;
    const char* entry;  // loaded, so that the key has a row to go to
};

const ListKey ListKeys[] = {
    {"EntryListDown", &WinMain::lbList, Qt::Key_Down, "Bank"},
    {"EntryListUp", &WinMain::lbList, Qt::Key_Up, "x"},
    {"GroupListDown", &WinMain::lbGroup, Qt::Key_Down, "Bank"},
    {"GroupListUp", &WinMain::lbGroup, Qt::Key_Up, "Bank"},
};

void PrintTo(const ListKey& key, std::ostream* out) { *out << key.name; }

class ListKeysAfterARefusal : public SaveGateTest, public ::testing::WithParamInterface<ListKey> {};

TEST_P(ListKeysAfterARefusal, MoveNothingAndKeepTheTyping)
{
    const ListKey& c = GetParam();
    chooseGroup(QStringLiteral("Work"));
    click(win->bbDetail);
    chooseEntry(QString::fromLatin1(c.entry));
    typeTakenName();
    ListBox* list = win->*c.list;
    // Tabbing into the list leaves the name, whose save is refused.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    const int row = list->ListIndex();
    QTest::keyClick(list, c.key);
    EXPECT_EQ(list->ListIndex(), row) << "the list did not move";
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail")) << "what was typed stays";
    EXPECT_EQ(selectedEntry(), QString::fromLatin1(c.entry));
    EXPECT_EQ(selectedGroup(), QStringLiteral("Work"));
    ASSERT_FALSE(fake.messages.isEmpty());
    EXPECT_EQ(fake.messages.filter(QStringLiteral("The Name 'Mail' already exists")).size(),
              fake.messages.size())
        << fake.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(storedEntries(), StoredAtStart);
}

std::string listKeyName(const ::testing::TestParamInfo<ListKey>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Keys, ListKeysAfterARefusal, ::testing::ValuesIn(ListKeys), listKeyName);

// A change refused before narrow mode hid the editor: the next command that the gate stops
// brings the editor back first, in the Detail Form with the name to fix focused, so that the
// message is about a field in view.
class RefusalInNarrowMode : public SaveGateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusalInNarrowMode, BringsTheEditorBackBeforeItsMessage)
{
    const bool byResizing = GetParam();
    loadBank();
    typeTakenName();
    tabOut(win->TFName);
    ASSERT_EQ(fake.messages.size(), 1);
    if (byResizing) {
        win->resize(500, win->height());
        win->ResizeEnded(win->width());
    } else {
        click(win->bbMini);
    }
    ASSERT_TRUE(win->bbMini->isChecked()) << "nothing to save on the way: it was tried";
    ASSERT_FALSE(inView(win, win->TFName));

    fake.messages.clear();
    bool fieldShownAndFocused = false;
    fake.onMessage = [this, &fieldShownAndFocused](const QString&) {
        fieldShownAndFocused = inView(win, win->TFName) && win->TFName->hasFocus();
    };
    chooseEntry(QStringLiteral("x"));
    fake.onMessage = {};
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("The Name 'Mail' already exists")});
    EXPECT_TRUE(fieldShownAndFocused);
    EXPECT_FALSE(win->bbMini->isChecked());
    EXPECT_TRUE(win->bbDetail->isChecked());
    EXPECT_TRUE(win->bbEditList->isVisible()) << "the window is whole again";
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Mail"));
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));

    // Fixed, the next click goes ahead.
    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Bank 2"));
    chooseEntry(QStringLiteral("x"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(selectedEntry(), QStringLiteral("x"));
    ASSERT_TRUE(app->DataDB->Commit());
    EXPECT_EQ(storedEntries(), with(StoredAtStart, 0, QStringLiteral("Bank 2|Work|c")));
}

std::string narrowWay(const ::testing::TestParamInfo<bool>& param)
{
    return param.param ? "EnteredByResizing" : "EnteredByToggle";
}

INSTANTIATE_TEST_SUITE_P(NarrowMode, RefusalInNarrowMode, ::testing::Bool(), narrowWay);

// Qt asks the filter installed last first: a handler the window adds to a list later must not
// see a click before the gate has judged it.
TEST_F(SaveGateTest, AHandlerAddedLaterToAListRunsOnlyForClicksTheGateLetThrough)
{
    loadBank();
    typeTakenName();
    auto presses = std::make_shared<int>(0);
    win->OnEvent(win->lbList->viewport(), QEvent::MouseButtonPress, [presses] { ++*presses; });
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(*presses, 0) << "refused: the click went no further";
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank"));

    fake.messages.clear();
    replaceText(win->TFName, QStringLiteral("Bank 2"));
    chooseEntry(QStringLiteral("x"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(*presses, 1);
    EXPECT_EQ(selectedEntry(), QStringLiteral("x"));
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
