// The note written back is the note as loaded plus what was typed: the line ends it had stay,
// a line end typed takes the note's own, and a note with a line of a megabyte without a break
// shows (wrapped anywhere) and is written back whole.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "EditingFixture.h"
#include "UserActions.h"
#include "core/TypedText.h"
#include "editing/WinEditList.h"
#include "platform/NoteArea.h"

namespace {

enum class Form { Editor, EditWindow };

struct LineEndCase {
    const char* name;
    const char* note;  // as stored
    Form form;
    const char* saved;  // after Return and "l3" typed at its end
};

const LineEndCase LineEndCases[] = {
    {"CrLfInEditor", "l1\r\nl2", Form::Editor, "l1\r\nl2\r\nl3"},
    {"CrLfInEditWindow", "l1\r\nl2", Form::EditWindow, "l1\r\nl2\r\nl3"},
    {"LoneCrInEditor", "l1\rl2", Form::Editor, "l1\rl2\rl3"},
    {"LoneCrInEditWindow", "l1\rl2", Form::EditWindow, "l1\rl2\rl3"},
    {"MixedInEditor", "l1\nl2\r\nl3", Form::Editor, "l1\nl2\r\nl3\nl3"},
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class NoteText : public EditingFixture {
protected:
    void startWithNote(const QString& note)
    {
        start({{"Bank", "Work", "p", "", note}, {"x", "Work", "p", "", "short note"}});
    }
    QString storedNote()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select Temp from ListTable where Name='Bank'"))
            .value(0);
    }
    // Loads Bank into the form and returns its note area.
    NoteArea* open(Form form)
    {
        if (form == Form::Editor) {
            loadBank();
            return win->tfTemp;
        }
        click(win->bbMini);
        chooseGroup(QStringLiteral("Work"));
        chooseEntry(QStringLiteral("Bank"));
        QTest::keyClick(win, Qt::Key_T, Qt::ControlModifier);
        WinEditList* window = Windows::Live<WinEditList>();
        return window == nullptr ? nullptr : window->tfTemp;
    }
    void save(Form form)
    {
        if (form == Form::Editor) {
            chooseEntry(QStringLiteral("x"));
        } else if (WinEditList* window = Windows::Live<WinEditList>()) {
            click(window->bbEditList);
        }
    }
};

class NoteLineEnds : public NoteText, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(NoteLineEnds, ALineTypedTakesTheNotesLineEndAndTheOthersStay)
{
    const LineEndCase& c = GetParam();
    startWithNote(QString::fromLatin1(c.note));
    NoteArea* note = open(c.form);
    ASSERT_NE(note, nullptr);
    typeInto(note, QString());
    QTest::keyClick(note, Qt::Key_Return);
    keys(note, QStringLiteral("l3"));
    save(c.form);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(storedNote(), QString::fromLatin1(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteLineEnds, ::testing::ValuesIn(LineEndCases),
                         [](const ::testing::TestParamInfo<LineEndCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(NoteText, TheNoteIsCopiedAsStored)
{
    const QString note = QStringLiteral("l1\r\nl2") + QChar(0x00A0) + QStringLiteral("l3\rl4");
    startWithNote(note);
    loadBank();
    click(win->bbNote);
    EXPECT_EQ(fake.copied.value(fake.copied.size() - 1), note);
}

// A line with no break opportunity is laid out in time in proportion to its length only when
// wrapped anywhere (bench/ times it); the note keeps every character either way.
class NoteLongRun : public NoteText, public ::testing::WithParamInterface<Form> {};

TEST_P(NoteLongRun, IsWrappedAnywhereAndWrittenBackWhole)
{
    const QString note = QStringLiteral("head\r\n") + QString(200'000, u'a');
    startWithNote(note);
    NoteArea* area = open(GetParam());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(area->Text(), note);
    typeInto(area, QStringLiteral("Z"));
    save(GetParam());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(storedNote(), note + QStringLiteral("Z"));
}

INSTANTIATE_TEST_SUITE_P(Forms, NoteLongRun, ::testing::Values(Form::Editor, Form::EditWindow),
                         [](const ::testing::TestParamInfo<Form>& p) {
                             return std::string(p.param == Form::Editor ? "Editor" : "EditWindow");
                         });

TEST_F(NoteText, AShortNoteWrapsAtWordsUntilALongRunIsPasted)
{
    startWithNote(QString(200'000, u'a'));
    loadBank();
    ASSERT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAnywhere);
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere)
        << "the next note shown wraps at word boundaries again";
    QGuiApplication::clipboard()->setText(QString(5'000, u'b'));
    typeInto(win->tfTemp, QString());
    QTest::keyClick(win->tfTemp, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(win->tfTemp->Text(), QStringLiteral("short note") + QString(5'000, u'b'));
}

// A line field gives back exactly what it was given: typing at its end keeps line breaks and
// no-break spaces that another tool stored.
TEST_F(NoteText, ALineFieldKeepsWhatNobodyTyped)
{
    const QString username = QStringLiteral("u1\r\nu2") + QChar(0x00A0) + QStringLiteral("u3\r");
    startWithNote(QStringLiteral("n"));
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("update ListTable set Username=char(117, 49, 13, 10, 117, 50, "
                                   "160, 117, 51, 13) where Name='Bank'"));
    loadBank();
    typeInto(win->TFun, QStringLiteral("Z"));
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(storedRows(EntriesStore::FileName,
                         QStringLiteral("select Username from ListTable where Name='Bank'")),
              QStringList{username + QStringLiteral("Z")});
}

}  // namespace

namespace {

// The note area derives what its document holds from the value it showed: the derivation must
// be what the document really makes of every kind of line end and odd character.
TEST_F(NoteText, TheDerivedShownTextIsWhatTheDocumentHolds)
{
    startWithNote(QStringLiteral("n"));
    const QString values[] = {
        QStringLiteral("a\rb\r\nc\nd") + QChar(0x2029) + QStringLiteral("e") + QChar(0x2028) +
            QStringLiteral("f") + QChar(0x00A0) + QStringLiteral("g") + QChar(0xFDD0) +
            QStringLiteral("h") + QChar(0xFDD1) + QStringLiteral("i\r\r\n"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("\t\v\f") + QChar(0) + QStringLiteral("x"),
        QString(),
    };
    for (const QString& value : values) {
        NoteArea area;
        area.ShowText(value);
        EXPECT_EQ(area.document()->toRawText(), TypedText::Shown(value));
        EXPECT_EQ(area.Text(), value);
    }
}

}  // namespace
