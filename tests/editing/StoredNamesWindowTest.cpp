// The program over a store where another writer left an entry name and a group name as NULL,
// as a BLOB or as TEXT that is not valid UTF-8: driven with real keys and clicks, every road
// acts on the very entry or group the user sees.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "EditingFixture.h"
#include "browse/WinEditGroup.h"
#include "editing/WinEditList.h"
#include "export/ExportWriter.h"
#include "export/WinExport.h"
#include "mainwindow/MenuBar1.h"

namespace {

// One way a name may be stored, as an SQL literal.
struct StoredName {
    const char* what;
    const char* value;
    const char* shown;  // as the lists show it
    // The name a save types, for a name that shows blank (nullptr: left as shown).
    const char* typed;
};

void PrintTo(const StoredName& name, std::ostream* out) { *out << name.what; }

const StoredName Names[] = {
    {"TextNotUtf8", "CAST(X'FF41' AS TEXT)",
     "\xEF\xBF\xBD"
     "A",
     nullptr},
    {"Blob", "X'426C6F62'", "Blob", nullptr},
    {"Null", "NULL", "", "Named"},
    {"PlainText", "'Plain'", "Plain", nullptr},
};

// Work holds Bank and the entry of the odd name; the group of the odd name holds "In odd" and
// "In odd too".
class StoredNamesWindowTest : public EditingFixture,
                              public ::testing::WithParamInterface<StoredName> {
protected:
    void SetUp() override
    {
        prepareStores(QStringLiteral("pwWin"));
        const QString value = QString::fromLatin1(GetParam().value);
        ASSERT_NO_FATAL_FAILURE(seedEntriesStore({
            {QStringLiteral("insert into GroupTable values(1, 'Work'), (1, %1)").arg(value), {}},
            {QStringLiteral("insert into ListTable(NuL, Name, GroupName, Username) values"
                            "(2, 'Bank', 'Work', 'b'), (2, %1, 'Work', 'odd user'), "
                            "(2, 'In odd', %1, 'o1'), (2, 'In odd too', %1, 'o2')")
                 .arg(value),
             {}},
        }));
        ASSERT_NO_FATAL_FAILURE(openMainWindow());
        before = entries();
        fake.messages.clear();
    }

    static QString shown() { return QString::fromUtf8(GetParam().shown); }

    // Every entry as "class|bytes of Name|class|bytes of GroupName|Username".
    QStringList entries()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select typeof(Name), hex(Name), typeof(GroupName), "
                                         "hex(GroupName), Username from ListTable order by rowid"));
    }
    // What the store should hold once the odd entry took the user name typed.
    QStringList savedEntries() const
    {
        QStringList expected = before;
        QStringList odd = expected[1].split(QLatin1Char('|'));
        odd[4] = QStringLiteral("odd user 2");
        if (GetParam().typed != nullptr) {
            odd[0] = QStringLiteral("text");
            odd[1] = QString::fromLatin1(QByteArray(GetParam().typed).toHex().toUpper());
        }
        expected[1] = odd.join(QLatin1Char('|'));
        return expected;
    }
    // Types the name (when the stored one shows blank) and a longer user name.
    void retype(QLineEdit* name, QLineEdit* username)
    {
        if (GetParam().typed != nullptr) replaceText(name, QString::fromLatin1(GetParam().typed));
        typeInto(username, QStringLiteral(" 2"));
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList before;
};

TEST_P(StoredNamesWindowTest, TheContentEditorSavesTheEntry)
{
    click(win->bbDetail);  // the Detail Form, with the user name field
    ASSERT_TRUE(win->bbDetail->isChecked());
    chooseEntry(shown());
    ASSERT_EQ(win->TFun->text(), QStringLiteral("odd user"));
    retype(win->TFName, win->TFun);
    tabOut(win->TFun);  // leaving the field saves
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(entries(), savedEntries());
    EXPECT_FALSE(app->DataDB->InTransaction());
}

TEST_P(StoredNamesWindowTest, TheEditEntryWindowSavesTheEntry)
{
    click(win->bbMini);
    chooseEntry(shown());
    win->_DocEdit_Action();
    WinEditList* window = Windows::Live<WinEditList>();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(window->TFun->text(), QStringLiteral("odd user"));
    retype(window->TFName, window->TFun);
    click(window->bbEditList);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "saved and closed";
    EXPECT_EQ(entries(), savedEntries());
}

TEST_P(StoredNamesWindowTest, TheGroupListsItsEntriesAndIsRenamedWithThem)
{
    const QStringList inGroup{QStringLiteral("In odd"), QStringLiteral("In odd too")};
    chooseGroup(shown());
    EXPECT_EQ(listed(win->lbList), inGroup);

    clickRow(win->lbGroup, rowOf(win->lbGroup, shown()), true);
    WinEditGroup* window = Windows::Live<WinEditGroup>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->TFName->text(), shown());
    window->TFName->selectAll();
    QTest::keyClick(window->TFName, Qt::Key_Delete);
    QTest::keyClicks(window->TFName, QStringLiteral("Renamed"));
    QTest::mouseClick(window->bbEdit, Qt::LeftButton);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Windows::Live<WinEditGroup>(), nullptr);
    EXPECT_EQ(storedGroups(), QStringList({"All Groups", "UnGroup", "Work", "Renamed"}));
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("select GroupName from ListTable order by rowid")),
              QStringList({"Work", "Work", "Renamed", "Renamed"}));
    EXPECT_EQ(selectedGroup(), QStringLiteral("Renamed"));
    EXPECT_EQ(listed(win->lbList), inGroup) << "the entries moved with their group";
}

TEST_P(StoredNamesWindowTest, TheGroupIsExported)
{
    chooseGroup(shown());
    MenuBar1::Instance()->Item(QStringLiteral("FileExport"))->trigger();
    WinExport* window = Windows::Live<WinExport>();
    ASSERT_NE(window, nullptr);
    window->Popup1->setFocus();
    QTest::keyClick(window->Popup1, Qt::Key_Down);  // Name: exported
    ASSERT_EQ(window->Popup1->currentIndex(), 1);
    const TempFolder outside;  // an export never goes into the data folder
    fake.fileAnswers = {outside.file(QStringLiteral("export.txt"))};
    QTest::mouseClick(window->PushOK, Qt::LeftButton);
    settle();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outside.read(QStringLiteral("export.txt")),
              "In odd" + ExportWriter::LineEnd + "In odd too" + ExportWriter::LineEnd);
}

INSTANTIATE_TEST_SUITE_P(StoredNames, StoredNamesWindowTest, ::testing::ValuesIn(Names),
                         [](const ::testing::TestParamInfo<StoredName>& param) {
                             return std::string(param.param.what);
                         });

}  // namespace
