// The content editor's group chooser with an entry loaded: whatever refills it, a save of
// another field keeps the entry's own group. Only the user picking a group changes it.
#include <QComboBox>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "EditingFixture.h"
#include "browse/WinCreateGroup.h"
#include "browse/WinEditGroup.h"
#include "editing/ContentEditor.h"
#include "editing/WinEditList.h"
#include "editing/WinNewList.h"
#include "export/WinExport.h"
#include "mainwindow/MenuBar1.h"

namespace {

// How the chooser comes to be refilled after the entry is loaded.
enum class Door { Load, EditDoc, DetailToggle, ChooserOpened };
// What the lists show when the entry is loaded.
enum class Shown { ItsGroup, AllGroups, Search };

std::string doorName(Door door)
{
    switch (door) {
    case Door::Load:
        return "Load";
    case Door::EditDoc:
        return "EditDoc";
    case Door::DetailToggle:
        return "DetailToggle";
    case Door::ChooserOpened:
        return "ChooserOpened";
    }
    return {};
}

std::string shownName(Shown shown)
{
    switch (shown) {
    case Shown::ItsGroup:
        return "UnderItsGroup";
    case Shown::AllGroups:
        return "UnderAllGroups";
    case Shown::Search:
        return "AfterASearch";
    }
    return {};
}

// Every door in every listing, for an entry of a listed group and of an unlisted one (which no
// group of the list can show).
std::vector<std::tuple<Door, Shown, bool>> allCases()
{
    std::vector<std::tuple<Door, Shown, bool>> cases;
    for (Door door : {Door::Load, Door::EditDoc, Door::DetailToggle, Door::ChooserOpened}) {
        for (Shown shown : {Shown::ItsGroup, Shown::AllGroups, Shown::Search}) {
            cases.emplace_back(door, shown, false);
            if (shown != Shown::ItsGroup) cases.emplace_back(door, shown, true);
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Door, Shown, bool>>& info)
{
    return doorName(std::get<0>(info.param)) + shownName(std::get<1>(info.param)) +
           (std::get<2>(info.param) ? "UnlistedGroup" : "ListedGroup");
}

void PrintTo(const std::tuple<Door, Shown, bool>& param, std::ostream* out)
{
    *out << doorName(std::get<0>(param)) << ' ' << shownName(std::get<1>(param))
         << (std::get<2>(param) ? " unlisted" : " listed");
}

class GroupChooserTest : public EditingFixture {
protected:
    void SetUp() override
    {
        std::vector<Entry> entries = standardEntries();
        // Its group has no row in GroupTable: no group list shows it.
        entries.push_back({"Drift", "Gone", "pd", "", ""});
        start(entries);
    }

    // Name, group and comment of an entry, as stored.
    QStringList storedEntry(const QString& name)
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, GroupName, Comment FROM ListTable "
                                         "WHERE Name='%1'")
                              .arg(name));
    }

    // Lists the entry as `shown` says, loads it by a click, and leaves the editor in the Detail
    // Form with the chooser refilled through `door`.
    void loadThrough(const QString& name, const QString& group, Shown shown, Door door)
    {
        switch (shown) {
        case Shown::ItsGroup:
            chooseGroup(group);
            break;
        case Shown::AllGroups:
            chooseGroup(QStringLiteral("All Groups"));
            break;
        case Shown::Search:
            typeInto(win->tfsearch, name);
            ASSERT_EQ(selectedGroup(), QStringLiteral("<none>"));
            break;
        }
        if (door != Door::EditDoc && !win->bbDetail->isChecked()) click(win->bbDetail);
        chooseEntry(name);
        ASSERT_EQ(selectedEntry(), name);
        switch (door) {
        case Door::Load:
            break;
        case Door::EditDoc: {
            ASSERT_FALSE(win->bbDetail->isChecked());
            const QRect row =
                win->lbList->visualRect(win->lbList->model()->index(win->lbList->ListIndex(), 0));
            contextChoose(win->lbList->viewport(), row.center(), QStringLiteral("Edit Doc"));
            break;
        }
        case Door::DetailToggle:
            click(win->bbDetail);  // up: the Note Form
            click(win->bbDetail);  // down again
            break;
        case Door::ChooserOpened:
            // Opened by a click, closed without a choice.
            QTest::mouseClick(win->PopNew, Qt::LeftButton);
            if (QWidget* popup = QApplication::activePopupWidget()) {
                QTest::keyClick(popup, Qt::Key_Escape);
            }
            break;
        }
        ASSERT_TRUE(win->bbDetail->isChecked());
        ASSERT_TRUE(win->tfComment->isVisible());
    }
};

class GroupChooserDoors : public GroupChooserTest,
                          public ::testing::WithParamInterface<std::tuple<Door, Shown, bool>> {};

TEST_P(GroupChooserDoors, ASaveOfAnotherFieldKeepsTheEntrysStoredGroup)
{
    const auto [door, shown, unlisted] = GetParam();
    const QString name = unlisted ? QStringLiteral("Drift") : QStringLiteral("Mail");
    const QString group = unlisted ? QStringLiteral("Gone") : QStringLiteral("Home");
    loadThrough(name, group, shown, door);
    EXPECT_EQ(win->PopNew->currentText(), group);

    replaceText(win->tfComment, QStringLiteral("changed"));
    tabOut(win->tfComment);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedEntry(name), QStringList{name + QLatin1Char('|') + group + "|changed"});
    EXPECT_EQ(storedEntry(QStringLiteral("Bank")), QStringList{"Bank|Work|c"});
}

INSTANTIATE_TEST_SUITE_P(Refills, GroupChooserDoors, ::testing::ValuesIn(allCases()), caseName);

TEST_F(GroupChooserTest, AGroupTheUserPickedSurvivesARefillAndIsSaved)
{
    chooseGroup(QStringLiteral("All Groups"));
    click(win->bbDetail);
    chooseEntry(QStringLiteral("Drift"));
    ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("Gone"));
    EXPECT_EQ(win->PopNew->count(), win->lbGroup->ListCount() + 1) << "offered as stored";
    win->PopNew->setFocus(Qt::OtherFocusReason);
    // Home is listed last but one; the stored group sits below the listed rows.
    QTest::keyClick(win->PopNew, Qt::Key_Up);
    ASSERT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
    win->_FileSave_Action();
    EXPECT_EQ(storedEntry(QStringLiteral("Drift")), QStringList{"Drift|Home|c"});
}

TEST_F(GroupChooserTest, WithNoEntryLoadedTheChooserFollowsTheGroupList)
{
    chooseGroup(QStringLiteral("Home"));
    click(win->bbDetail);
    chooseEntry(QStringLiteral("Mail"));
    click(win->bbCreateDoc);
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(win->PopNew->count(), win->lbGroup->ListCount());
    chooseGroup(QStringLiteral("Work"));
    click(win->bbDetail);
    click(win->bbDetail);
    EXPECT_EQ(win->PopNew->currentText(), QStringLiteral("Work"));
}

// One notch of the mouse wheel over the control, as the window system delivers it: Qt gives
// the focus to a control that takes it by the wheel before the control sees the turn.
void wheelNotch(QWidget* control)
{
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent notch(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&notch);
    QApplication::instance()->notify(control, &notch);
}

QStringList rowsOf(const QComboBox* chooser)
{
    QStringList rows;
    for (int row = 0; row < chooser->count(); ++row) rows << chooser->itemText(row);
    return rows;
}

// The group choosers of the main window's editor, of the entry windows and of the export
// window, each opened with a choice made.
struct Chooser {
    const char* name;
    std::function<QComboBox*(WinMain*)> open;
};

template <class Window, class Member>
QComboBox* windowChooser(Member chooser)
{
    Window* window = Windows::Show<Window>();
    if (window == nullptr) return nullptr;
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window->*chooser;
}

const Chooser Choosers[] = {
    {"Editor", [](WinMain* w) { return w->PopNew; }},
    {"EditWindow", [](WinMain*) { return windowChooser<WinEditList>(&WinEditList::PopNew); }},
    {"NewWindow", [](WinMain*) { return windowChooser<WinNewList>(&WinNewList::PopNew); }},
    // The window opens with the focus on its group pop-up: the person goes on to the separator.
    {"ExportWindow",
     [](WinMain*) {
         QComboBox* chooser = windowChooser<WinExport>(&WinExport::PopupGroup);
         if (chooser != nullptr) Windows::Live<WinExport>()->tfspa->setFocus(Qt::TabFocusReason);
         return chooser;
     }},
};

void PrintTo(const Chooser& chooser, std::ostream* out) { *out << chooser.name; }

class ChooserWheel : public GroupChooserTest, public ::testing::WithParamInterface<Chooser> {};

// A wheel turned over a chooser that the person has not clicked or tabbed into scrolls past
// it: the choice, and a loaded entry's group, stay.
TEST_P(ChooserWheel, TurnsAChoiceOnlyWhenTheChooserHasTheFocus)
{
    chooseGroup(QStringLiteral("Work"));
    click(win->bbDetail);
    chooseEntry(QStringLiteral("Bank"));
    QComboBox* chooser = GetParam().open(win);
    ASSERT_NE(chooser, nullptr);
    ASSERT_GE(chooser->currentIndex(), 0);
    ASSERT_LT(chooser->currentIndex(), chooser->count() - 1) << "a row to turn to";
    ASSERT_FALSE(chooser->hasFocus());
    const QString chosen = chooser->currentText();

    wheelNotch(chooser);
    EXPECT_EQ(chooser->currentText(), chosen);
    EXPECT_FALSE(chooser->hasFocus()) << "the wheel gives no focus";
    EXPECT_FALSE(win->Editor().Pending()) << "nothing for the gate to save";
    if (chooser == win->PopNew) {
        chooseEntry(QStringLiteral("x"));
        EXPECT_EQ(storedEntry(QStringLiteral("Bank")), QStringList{"Bank|Work|c"});
        chooseEntry(QStringLiteral("Bank"));
    }

    // Clicked or tabbed into, the chooser turns with the wheel.
    chooser->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(chooser->hasFocus());
    wheelNotch(chooser);
    EXPECT_NE(chooser->currentText(), chosen);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
}

std::string chooserName(const ::testing::TestParamInfo<Chooser>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Choosers, ChooserWheel, ::testing::ValuesIn(Choosers), chooserName);

// Creating, renaming or deleting a group refills the editor's chooser as it refills the
// entry windows': it offers the groups the list shows, a loaded entry keeping its own.
struct GroupChange {
    const char* name;
    std::function<void(GroupChooserTest&, WinMain*, FakePlatform&)> change;
    const char* chosen;  // the chooser's choice afterwards
};

const GroupChange GroupChanges[] = {
    {"Create",
     [](GroupChooserTest&, WinMain* w, FakePlatform&) {
         QTest::mouseClick(w->bbCreateGroup, Qt::LeftButton);
         WinCreateGroup* window = Windows::Live<WinCreateGroup>();
         ASSERT_NE(window, nullptr);
         QTest::keyClicks(window->TFName, QStringLiteral("Club"));
         QTest::mouseClick(window->bbCreate, Qt::LeftButton);
     },
     "Work"},
    {"Rename",
     [](GroupChooserTest&, WinMain*, FakePlatform&) {
         MenuBar1::Instance()->Item(QStringLiteral("GroupEdit"))->trigger();
         WinEditGroup* window = Windows::Live<WinEditGroup>();
         ASSERT_NE(window, nullptr);
         window->TFName->selectAll();
         QTest::keyClicks(window->TFName, QStringLiteral("Job"));
         QTest::mouseClick(window->bbEdit, Qt::LeftButton);
     },
     "Job"},
    {"Delete",
     [](GroupChooserTest&, WinMain* w, FakePlatform& fake) {
         fake.confirmAnswers = {true};
         QTest::mouseClick(w->bbDelGroup, Qt::LeftButton);
     },
     ""},
};

void PrintTo(const GroupChange& change, std::ostream* out) { *out << change.name; }

class ChooserAfterGroupChange : public GroupChooserTest,
                                public ::testing::WithParamInterface<GroupChange> {};

TEST_P(ChooserAfterGroupChange, OffersTheGroupsAsTheyAreNow)
{
    chooseGroup(QStringLiteral("Work"));
    click(win->bbDetail);
    chooseEntry(QStringLiteral("Bank"));
    const QStringList before = listed(win->lbGroup);
    GetParam().change(*this, win, fake);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(listed(win->lbGroup), before) << "the groups changed";
    EXPECT_EQ(rowsOf(win->PopNew), listed(win->lbGroup));
    EXPECT_EQ(win->PopNew->currentText(), QString::fromLatin1(GetParam().chosen));
}

std::string changeName(const ::testing::TestParamInfo<GroupChange>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Groups, ChooserAfterGroupChange, ::testing::ValuesIn(GroupChanges),
                         changeName);

}  // namespace
