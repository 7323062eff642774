// An entry deleted or renamed elsewhere while a person types in it: the person is asked what
// becomes of the typing, and nothing is inserted without that choice. Saved as new, the row takes
// the typed column and every other column as it was loaded, storage class and bytes. The editor
// and the Edit window offer the same ways out.
#include <QLineEdit>
#include <memory>
#include <string>
#include <utility>

#include "EditingFixture.h"
#include "UserActions.h"
#include "editing/ContentEditor.h"
#include "editing/EntrySaveSeam.h"
#include "editing/WinEditList.h"

namespace {

enum class Road { Editor, EditWindow };
enum class How { Deleted, Renamed };

struct GoneCase {
    Road road;
    How how;
    const char* choice;  // the button pressed
};

std::string goneName(const ::testing::TestParamInfo<GoneCase>& info)
{
    std::string name = info.param.road == Road::Editor ? "Editor" : "EditWindow";
    name += info.param.how == How::Deleted ? "Deleted" : "Renamed";
    for (const char* c = info.param.choice; *c != '\0'; ++c) {
        if (*c != ' ') name += *c;
    }
    return name;
}

void PrintTo(const GoneCase& c, std::ostream* out) { *out << goneName({c, 0}); }

// The comment field of an entry, typed in the editor's Detail Form or in the Edit window, and
// the save that road makes.
class CommentRoad : public EditingFixture {
protected:
    void openComment(Road road, const QString& entry)
    {
        if (road == Road::EditWindow) click(win->bbMini);
        chooseGroup(QStringLiteral("Work"));
        if (road == Road::Editor && !win->bbDetail->isChecked()) click(win->bbDetail);
        chooseEntry(entry);
        comment = win->tfComment;
        if (road == Road::EditWindow) {
            win->_DocEdit_Action();
            window = Windows::Live<WinEditList>();
            ASSERT_NE(window, nullptr);
            comment = window->tfComment;
        }
    }
    void save()
    {
        if (window != nullptr) {
            click(window->bbEditList);
        } else {
            tabOut(comment);
        }
    }

    WinEditList* window = nullptr;
    QLineEdit* comment = nullptr;
};

class GoneMeanwhile : public CommentRoad, public ::testing::WithParamInterface<GoneCase> {
protected:
    // Every column of every row, as class and bytes, in rowid order.
    QStringList rows()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select rowid || ':' || typeof(Name) || hex(Name) || ':' "
                                         "|| typeof(GroupName) || hex(GroupName) || ':' || "
                                         "typeof(Username) || hex(Username) || ':' || "
                                         "typeof(AccNum) || hex(AccNum) || ':' || typeof(Pw) || "
                                         "hex(Pw) || ':' || typeof(URL) || hex(URL) || ':' || "
                                         "typeof(Comment) || hex(Comment) || ':' || typeof(Temp) "
                                         "|| hex(Temp) from ListTable order by rowid"));
    }
    static QString hexOf(const char* text)
    {
        return QString::fromLatin1(QByteArray(text).toHex().toUpper());
    }
};

TEST_P(GoneMeanwhile, ThePersonChoosesWhatBecomesOfTheTypingAndNothingIsAlteredOnTheWay)
{
    const GoneCase& c = GetParam();
    prepareStores(QStringLiteral("pwWin"));
    // Odd stored values in the columns the person leaves alone.
    ASSERT_NO_FATAL_FAILURE(seedEntriesStore({
        {QStringLiteral("insert into GroupTable values('1','Work')"), {}},
        {QStringLiteral("insert into ListTable values('2','Gone','Work',NULL,X'00FF10',"
                        "CAST(X'70FF71' AS TEXT),'url','c','note')"),
         {}},
        {QStringLiteral("insert into ListTable values('2','Other','Work','u','a','p','','c2','')"),
         {}},
    }));
    ASSERT_NO_FATAL_FAILURE(openMainWindow());
    fake.messages.clear();
    const QString gone = QStringLiteral("1:text") + hexOf("Gone") + QStringLiteral(":text") +
                         hexOf("Work") + QStringLiteral(":null:blob00FF10:text70FF71:text") +
                         hexOf("url") + QStringLiteral(":text%1:text") + hexOf("note");

    ASSERT_NO_FATAL_FAILURE(openComment(c.road, QStringLiteral("Gone")));
    replaceText(comment, QStringLiteral("typed"));
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    c.how == How::Deleted
                        ? QStringLiteral("delete from ListTable where rowid=1")
                        : QStringLiteral("update ListTable set Name='Renamed' where rowid=1"));
    const QStringList before = rows();

    fake.questionAnswers = {QString::fromLatin1(c.choice)};
    save();
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_TRUE(fake.questions[0].text.startsWith(
        QStringLiteral("The Doc 'Gone' no longer exists: it was deleted or renamed meanwhile")))
        << fake.questions[0].text.toStdString();
    EXPECT_EQ(fake.questions[0].captions, (QStringList{"Save as New", "Discard", "Keep Editing"}));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();

    const QString choice = QString::fromLatin1(c.choice);
    if (choice == QStringLiteral("Save as New")) {
        const QStringList after = rows();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.mid(0, before.size()), before) << "the other rows as they were";
        // A row of its own, typed comment, every other column byte for byte as loaded.
        QString made = gone.arg(hexOf("typed"));
        made = made.mid(made.indexOf(QLatin1Char(':')));
        EXPECT_EQ(after.last().mid(after.last().indexOf(QLatin1Char(':'))), made);
        if (window != nullptr) {
            EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "saved: the window closes";
        } else {
            EXPECT_EQ(win->Editor().ShownRowid(),
                      after.last().section(QLatin1Char(':'), 0, 0).toLongLong())
                << "the editor shows the new entry";
            EXPECT_FALSE(win->Editor().Pending());
        }
        return;
    }
    EXPECT_EQ(rows(), before) << "nothing inserted";
    if (choice == QStringLiteral("Discard")) {
        if (window != nullptr) {
            EXPECT_EQ(Windows::Live<WinEditList>(), nullptr) << "discarded: the window closes";
        } else {
            EXPECT_TRUE(win->tfComment->text().isEmpty());
            EXPECT_FALSE(win->Editor().Pending());
            chooseEntry(QStringLiteral("Other"));
            EXPECT_EQ(selectedEntry(), QStringLiteral("Other"));
        }
        EXPECT_EQ(fake.questions.size(), 1u);
        EXPECT_EQ(rows(), before) << "a later click inserts nothing";
        // The lists and the title show the store as it is.
        EXPECT_FALSE(listed(win->lbList).contains(QStringLiteral("Gone")))
            << listed(win->lbList).join(',').toStdString();
        EXPECT_FALSE(win->windowTitle().contains(QStringLiteral("Gone")))
            << win->windowTitle().toStdString();
        return;
    }
    // Keep Editing: the typing stays, and every later save asks again; nothing is inserted.
    EXPECT_EQ(comment->text(), QStringLiteral("typed"));
    fake.questionAnswers = {QStringLiteral("Keep Editing")};
    if (window != nullptr) {
        EXPECT_EQ(Windows::Live<WinEditList>(), window) << "the window stays";
        click(window->bbEditList);
    } else {
        chooseEntry(QStringLiteral("Other"));
        EXPECT_NE(selectedEntry(), QStringLiteral("Other")) << "the click waits for the typing";
    }
    EXPECT_EQ(fake.questions.size(), 2u);
    EXPECT_EQ(comment->text(), QStringLiteral("typed"));
    EXPECT_EQ(rows(), before);
}

std::vector<GoneCase> goneCases()
{
    std::vector<GoneCase> cases;
    for (const Road road : {Road::Editor, Road::EditWindow}) {
        for (const How how : {How::Deleted, How::Renamed}) {
            for (const char* choice : {"Save as New", "Discard", "Keep Editing"}) {
                cases.push_back({road, how, choice});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Choices, GoneMeanwhile, ::testing::ValuesIn(goneCases()), goneName);

// The row changes or goes in the moment between the save's read and its write: the write's own
// conditions catch it, and the editor and the Edit window say the same as for a change made
// earlier. Nothing of the save is kept; a save again stores the typing over the other change.
struct RaceCase {
    Road road;
    bool deleted;
};

std::string raceName(const ::testing::TestParamInfo<RaceCase>& info)
{
    return std::string(info.param.road == Road::Editor ? "Editor" : "EditWindow") +
           (info.param.deleted ? "Deleted" : "Changed");
}

void PrintTo(const RaceCase& c, std::ostream* out) { *out << raceName({c, 0}); }

class RaceAtTheWrite : public CommentRoad, public ::testing::WithParamInterface<RaceCase> {
protected:
    void TearDown() override
    {
        EntrySaveRules::Seam::SetBeforeWrite({});
        CommentRoad::TearDown();
    }
    QStringList comments()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select Name || '=' || Comment from ListTable "
                                         "order by rowid"));
    }
};

TEST_P(RaceAtTheWrite, AChangeBetweenTheReadAndTheWriteIsCaughtAndNothingIsKept)
{
    const RaceCase& c = GetParam();
    start(standardEntries());
    ASSERT_NO_FATAL_FAILURE(openComment(c.road, QStringLiteral("Bank")));
    replaceText(comment, QStringLiteral("typed"));
    const QString file = folder.file(EntriesStore::FileName);
    auto fired = std::make_shared<bool>(false);
    EntrySaveRules::Seam::SetBeforeWrite([file, fired, deleted = c.deleted] {
        if (std::exchange(*fired, true)) return;  // the first save's write only
        WriteUnderneath(file, deleted ? QStringLiteral("delete from ListTable where Name='Bank'")
                                      : QStringLiteral("update ListTable set Comment='theirs' "
                                                       "where Name='Bank'"));
    });
    save();
    EXPECT_EQ(comment->text(), QStringLiteral("typed")) << "the typing stays";
    ASSERT_TRUE(app->DataDB->Commit()) << "nothing of the save is left pending";
    const QStringList after = comments();
    if (c.deleted) {
        ASSERT_EQ(fake.questions.size(), 1u) << "asked what becomes of the typing";
        EXPECT_TRUE(fake.questions[0].text.contains(QStringLiteral("no longer exists")));
        EXPECT_FALSE(after.join(' ').contains(QStringLiteral("Bank"))) << "nothing inserted";
        return;
    }
    EXPECT_EQ(fake.messages,
              QStringList{"The Doc 'Bank' was changed elsewhere since it was opened here, so "
                          "nothing was saved. What you changed stays in the fields; the other "
                          "fields now show what is stored. Save again to store your changes "
                          "over it."});
    EXPECT_EQ(after.first(), QStringLiteral("Bank=theirs"));
    fake.messages.clear();
    if (window == nullptr) typeInto(comment, QStringLiteral("!"));
    save();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(comments().first(),
              window == nullptr ? QStringLiteral("Bank=typed!") : QStringLiteral("Bank=typed"));
}

const RaceCase RaceCases[] = {{Road::Editor, false},
                              {Road::Editor, true},
                              {Road::EditWindow, false},
                              {Road::EditWindow, true}};

INSTANTIATE_TEST_SUITE_P(Roads, RaceAtTheWrite, ::testing::ValuesIn(RaceCases), raceName);

}  // namespace
