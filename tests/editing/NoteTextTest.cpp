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
#include "editing/WinNewList.h"
#include "platform/NoteArea.h"

namespace {

// The note's forms: the main window's editor and the Edit window, with Bank loaded; the Note
// Form (the editor with Detail off and no entry chosen), whose note the new-entry window saves.
enum class Form { Editor, EditWindow, NoteForm };

struct LineEndCase {
    const char* name;
    const char* note;  // as stored; none in the Note Form
    Form form;
    const char* saved;        // after Return and "l3" typed at its end
    QString typedFirst = {};  // typed before the Return
};

const QString NoBreakSpace = QString(QChar(0x00A0));

const LineEndCase LineEndCases[] = {
    {"CrLfInEditor", "l1\r\nl2", Form::Editor, "l1\r\nl2\r\nl3"},
    {"CrLfInEditWindow", "l1\r\nl2", Form::EditWindow, "l1\r\nl2\r\nl3"},
    {"LoneCrInEditor", "l1\rl2", Form::Editor, "l1\rl2\rl3"},
    {"LoneCrInEditWindow", "l1\rl2", Form::EditWindow, "l1\rl2\rl3"},
    {"MixedInEditor", "l1\nl2\r\nl3", Form::Editor, "l1\nl2\r\nl3\nl3"},
    {"NoBreakSpaceInNoteForm", "", Form::NoteForm, "a\u00A0b\nl3", "a" + NoBreakSpace + "b"},
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class NoteText : public EditingFixture {
protected:
    void startWithNote(const QString& note)
    {
        start({{"Bank", "Work", "p", "", note}, {"x", "Work", "p", "", "short note"}});
    }
    // Bank's note, or the one of the entry the Note Form added.
    QString storedNote()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("select Temp from ListTable where Name not in ('x') "
                                         "order by Name='Bank'"))
            .value(0);
    }
    // Loads Bank into the form (none into the Note Form) and returns its note area.
    NoteArea* open(Form form)
    {
        if (form == Form::Editor) {
            loadBank();
            return win->tfTemp;
        }
        if (form == Form::NoteForm) {
            chooseGroup(QStringLiteral("Work"));
            if (win->bbDetail->isChecked()) click(win->bbDetail);
            win->lbList->SetListIndex(-1);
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
        } else if (form == Form::NoteForm) {
            click(win->bbEditList);  // the new-entry window takes the note
            if (WinNewList* window = Windows::Live<WinNewList>()) click(window->bbCreate);
        } else if (WinEditList* window = Windows::Live<WinEditList>()) {
            click(window->bbEditList);
        }
    }
    // The button beside the note that copies it.
    QAbstractButton* copyNoteButton(Form form) const
    {
        if (form == Form::Editor) return win->bbNote;
        WinEditList* window = Windows::Live<WinEditList>();
        return window == nullptr ? nullptr : window->bbCommentbbACCsmall1;
    }
};

class NoteLineEnds : public NoteText, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(NoteLineEnds, ALineTypedTakesTheNotesLineEndAndTheOthersStay)
{
    const LineEndCase& c = GetParam();
    startWithNote(QString::fromLatin1(c.note));
    NoteArea* note = open(c.form);
    ASSERT_NE(note, nullptr);
    typeInto(note, c.typedFirst);
    QTest::keyClick(note, Qt::Key_Return);
    keys(note, QStringLiteral("l3"));
    save(c.form);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join('\n').toStdString();
    EXPECT_EQ(storedNote(), QString::fromUtf8(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteLineEnds, ::testing::ValuesIn(LineEndCases),
                         [](const ::testing::TestParamInfo<LineEndCase>& p) {
                             return std::string(p.param.name);
                         });

class NoteCopy : public NoteText, public ::testing::WithParamInterface<Form> {};

TEST_P(NoteCopy, TheNoteIsCopiedAsStored)
{
    const QString note = QStringLiteral("l1\r\nl2") + QChar(0x00A0) + QStringLiteral("l3\rl4");
    startWithNote(note);
    ASSERT_NE(open(GetParam()), nullptr);
    QAbstractButton* copy = copyNoteButton(GetParam());
    ASSERT_NE(copy, nullptr);
    click(copy);
    EXPECT_EQ(fake.copied.value(fake.copied.size() - 1), note);
}

std::string formName(const ::testing::TestParamInfo<Form>& p)
{
    return p.param == Form::Editor ? "Editor" : "EditWindow";
}

INSTANTIATE_TEST_SUITE_P(Forms, NoteCopy, ::testing::Values(Form::Editor, Form::EditWindow),
                         formName);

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
                         formName);

// Ctrl+V, or Paste from Clipboard in the note's field menu, which adds to the end.
enum class Paste { Keys, FieldMenu };

struct PasteCase {
    const char* name;
    Paste road;
    QString pasted;
    // Pasted this many times, one after the other: runs too short alone join into a long one.
    int times = 1;
};

class NotePaste : public NoteText, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(NotePaste, AShortNoteWrapsAtWordsUntilALongRunIsPasted)
{
    const PasteCase& c = GetParam();
    startWithNote(QString(200'000, u'a'));
    loadBank();
    ASSERT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAnywhere);
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere)
        << "the next note shown wraps at word boundaries again";
    for (int time = 0; time < c.times; ++time) {
        if (c.road == Paste::Keys) {
            QGuiApplication::clipboard()->setText(c.pasted);
            typeInto(win->tfTemp, QString());
            QTest::keyClick(win->tfTemp, Qt::Key_V, Qt::ControlModifier);
        } else {
            fake.OtherProgramCopies(c.pasted);
            contextChoose(win->tfTemp->viewport(), QPoint(5, 5),
                          QStringLiteral("Paste from Clipboard"));
        }
    }
    EXPECT_EQ(win->tfTemp->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(win->tfTemp->Text(), QStringLiteral("short note") + c.pasted.repeated(c.times));
}

QString joinedByNoBreakSpaces(qsizetype size)
{
    QString text;
    while (text.size() < size) text += QStringLiteral("word") + NoBreakSpace;
    return text;
}

const PasteCase PasteCases[] = {
    {"LettersByKeys", Paste::Keys, QString(5'000, u'b')},
    {"LettersFromTheFieldMenu", Paste::FieldMenu, QString(5'000, u'b')},
    {"NoBreakSpacesByKeys", Paste::Keys, joinedByNoBreakSpaces(5'000)},
    {"NoBreakSpacesFromTheFieldMenu", Paste::FieldMenu, joinedByNoBreakSpaces(5'000)},
    {"TwoShortRunsByKeys", Paste::Keys, QString(600, u'b'), 2},
    {"TwoShortRunsFromTheFieldMenu", Paste::FieldMenu, QString(600, u'b'), 2},
};

INSTANTIATE_TEST_SUITE_P(Roads, NotePaste, ::testing::ValuesIn(PasteCases),
                         [](const ::testing::TestParamInfo<PasteCase>& p) {
                             return std::string(p.param.name);
                         });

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
