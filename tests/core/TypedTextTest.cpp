// A text area's text written back: the value as loaded with only what the person changed put
// in. The shown texts here are what a text area's document holds after being given the value
// (checked against a real one in the window tests).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include "core/TypedText.h"

namespace {

const QString PS = QString(QChar(0x2029));  // the document's paragraph separator
const QString LS = QString(QChar(0x2028));  // a line break typed with Shift+Return
// QTextDocument's plain text turns this into an ordinary space; the raw text used in these cases
// keeps it.
const QString NBSP = QString(QChar(0x00A0));

// The difference between shown and now is the person's edit; value supplies the stored characters
// for all that the edit left alone. The two can differ in length: "\r\n" in value is a single
// separator in shown.
struct MergeCase {
    const char* what;
    QString value;  // as loaded
    QString shown;  // the area's raw text right after the load
    QString now;    // the area's raw text now
    QString merged;
};

class TypedTextMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(TypedTextMerge, KeepsWhatNobodyTyped)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(TypedText::Merge(c.value, c.shown, c.now), c.merged) << c.what;
}

// Built from PS and NBSP when the program starts, so those must stay defined above. Mixed has 13
// characters and MixedShown 11, as each of the two CR LF pairs shows as one.
const QString Mixed = "l1\r\nl2" + NBSP + "l3\r\nl4";
const QString MixedShown = "l1" + PS + "l2" + NBSP + "l3" + PS + "l4";

// A separator that stays keeps its own stored form, and one that goes takes all of it along. With
// "a\r\nb\rc", deleting the first line end removes both CR and LF, and the second is still a lone
// CR: "ab\rc". In "a\r\r\nb" the x lands between the lone CR and the pair, never inside the pair.
// A typed line end has no stored form, so it gets the value's first one, or LF if there is none.
// Where shown can't be matched to value, as with "aXc" for "abc", the area's present text is the
// result.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTextMerge,
    ::testing::Values(
        MergeCase{"nothing typed", Mixed, MixedShown, MixedShown, Mixed},
        MergeCase{"a letter at the end", Mixed, MixedShown, MixedShown + "Z", Mixed + "Z"},
        MergeCase{"a letter at the start", Mixed, MixedShown, "Z" + MixedShown, "Z" + Mixed},
        MergeCase{"a letter after a line end", "a\r\nb", "a" + PS + "b", "a" + PS + "Zb",
                  "a\r\nZb"},
        MergeCase{"a lone CR after a letter typed", "l1\rl2", "l1" + PS + "l2", "l1" + PS + "l2Z",
                  "l1\rl2Z"},
        MergeCase{"a line end typed takes the note's own", "l1\r\nl2", "l1" + PS + "l2",
                  "l1" + PS + "l2" + PS + "l3", "l1\r\nl2\r\nl3"},
        MergeCase{"a lone CR note gets CR", "l1\rl2", "l1" + PS + "l2", "l1" + PS + "l2" + PS,
                  "l1\rl2\r"},
        MergeCase{"Shift+Return is a line end too", "a\r\nb", "a" + PS + "b",
                  "a" + PS + "b" + LS + "c", "a\r\nb\r\nc"},
        MergeCase{"a note without line ends gets LF", "ab", "ab", "a" + PS + "b", "a\nb"},
        MergeCase{"a line end deleted", "a\r\nb\rc", "a" + PS + "b" + PS + "c", "ab" + PS + "c",
                  "ab\rc"},
        MergeCase{"CR CR LF is two line ends", "a\r\r\nb", "a" + PS + PS + "b",
                  "a" + PS + "x" + PS + "b", "a\rx\r\nb"},
        MergeCase{"a stored paragraph separator and noncharacter stay",
                  "a" + PS + "b" + QChar(0xFDD0) + "c", "a" + PS + "b" + PS + "c",
                  "a" + PS + "b" + PS + "cZ", "a" + PS + "b" + QChar(0xFDD0) + "cZ"},
        MergeCase{"a stored line separator stays", "a" + LS + "b", "a" + LS + "b", "Za" + LS + "b",
                  "Za" + LS + "b"},
        MergeCase{"everything deleted", Mixed, MixedShown, "", ""},
        MergeCase{"typed into an empty area", "", "", "x" + PS + "y" + NBSP, "x\ny" + NBSP},
        MergeCase{"changed and changed back", Mixed, MixedShown, MixedShown, Mixed},
        MergeCase{"a shown text the value does not account for is taken as shown", "abc", "aXc",
                  "aXcZ", "aXcZ"},
        MergeCase{"a repeated letter typed into a run keeps the run's bytes", "aa\r\naa",
                  "aa" + PS + "aa", "aaa" + PS + "aa", "aaa\r\naa"},
        MergeCase{"a letter deleted from a doubled letter", "hello", "hello", "helo", "helo"},
        MergeCase{"a line end deleted from a doubled one", "a\r\n\r\nb", "a" + PS + PS + "b",
                  "a" + PS + "b", "a\r\nb"}),
    [](const ::testing::TestParamInfo<MergeCase>& p) {
        // GoogleTest takes only letters, digits and underscores in a case's name, and no name
        // twice. "CR CR LF is two line ends" becomes "CRCRLFistwolineends", so labels have to
        // differ in more than spaces and punctuation.
        QString name = QString::fromLatin1(p.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return name.toStdString();
    });

// The first line end decides, whatever follows later. A CR counts as CR LF only if the LF comes
// right after it: in "a\rb\r\n" a letter follows the first CR, so the answer is "\r". A CR as the
// last character, with nothing after it to look at, is still a CR, and a value without line ends
// gives LF.
TEST(TypedTextLineEnd, IsTheValuesFirst)
{
    EXPECT_EQ(TypedText::LineEnd(QStringLiteral("a\r\nb\nc")), QStringLiteral("\r\n"));
    EXPECT_EQ(TypedText::LineEnd(QStringLiteral("a\rb\r\n")), QStringLiteral("\r"));
    EXPECT_EQ(TypedText::LineEnd(QStringLiteral("a\nb\r\n")), QStringLiteral("\n"));
    EXPECT_EQ(TypedText::LineEnd(QStringLiteral("ab\r")), QStringLiteral("\r"));
    EXPECT_EQ(TypedText::LineEnd(QStringLiteral("ab")), QStringLiteral("\n"));
}

}  // namespace
