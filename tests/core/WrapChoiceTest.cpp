// The wrap a note area chooses: anywhere only for a text with a run of more than
// LongestWordRun characters between two places where the layout may break a line. What
// separates the words decides: a no-break space or a word joiner is no place to break.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include "core/WrapChoice.h"

namespace {

using WrapChoice::Wrap;

struct WrapCase {
    const char* what;
    QString unit;  // repeated to 3,000 characters
    Wrap wrap;
};

// Adds whole units, so the text can run past size: a unit of 9 characters gives 334 repeats, 3,006
// characters. The unit must not be empty, or the loop would never end.
QString repeated(const QString& unit, qsizetype size)
{
    QString text;
    while (text.size() < size) text += unit;
    return text;
}

// `count` characters from `from` on in code point order.
QString letters(char16_t from, int count)
{
    QString text;
    // The sum is an int and is cast back to one UTF-16 unit, so the range has to stay below
    // U+10000. letters(0xAC00, 8) gives U+AC00 to U+AC07.
    for (int i = 0; i < count; ++i) text += QChar(char16_t(from + i));
    return text;
}

class WrapChoiceFor : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapChoiceFor, FollowsWhereALineMayBreak)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(WrapChoice::For(repeated(c.unit, 3000)), c.wrap) << c.what;
}

// Short enough that a break after each repeat keeps every run within LongestWordRun; without one,
// the repeats join into a single run of some 3,000 characters.
const QString Word = QStringLiteral("abcdefgh");

// Being a space or not isn't what counts: an em space allows a break and a figure space doesn't, a
// hyphen does and a no-break hyphen doesn't. Ideographs need no separator, as a line may break
// between any two of them. Hangul is treated like Latin letters here: 50 syllables in a row,
// repeated, make one long run, but a space after every eight is enough for word boundaries.
INSTANTIATE_TEST_SUITE_P(
    Separators, WrapChoiceFor,
    ::testing::Values(
        WrapCase{"an ordinary space", Word + " ", Wrap::AtWordBoundaries},
        WrapCase{"a tab", Word + "\t", Wrap::AtWordBoundaries},
        WrapCase{"a line feed", Word + "\n", Wrap::AtWordBoundaries},
        WrapCase{"CR LF", Word + "\r\n", Wrap::AtWordBoundaries},
        WrapCase{"a paragraph separator", Word + QChar(0x2029), Wrap::AtWordBoundaries},
        WrapCase{"an em space", Word + QChar(0x2003), Wrap::AtWordBoundaries},
        WrapCase{"an ideographic space", Word + QChar(0x3000), Wrap::AtWordBoundaries},
        WrapCase{"a zero width space", Word + QChar(0x200B), Wrap::AtWordBoundaries},
        WrapCase{"a hyphen", Word + "-", Wrap::AtWordBoundaries},
        WrapCase{"a soft hyphen", Word + QChar(0x00AD), Wrap::AtWordBoundaries},
        WrapCase{"a slash", Word + "/", Wrap::AtWordBoundaries},
        WrapCase{"a no-break space", Word + QChar(0x00A0), Wrap::Anywhere},
        WrapCase{"a figure space", Word + QChar(0x2007), Wrap::Anywhere},
        WrapCase{"a narrow no-break space", Word + QChar(0x202F), Wrap::Anywhere},
        WrapCase{"a word joiner", Word + QChar(0x2060), Wrap::Anywhere},
        WrapCase{"a zero width no-break space", Word + QChar(0xFEFF), Wrap::Anywhere},
        WrapCase{"a no-break hyphen", Word + QChar(0x2011), Wrap::Anywhere},
        WrapCase{"a comma between letters", Word + ",", Wrap::Anywhere},
        WrapCase{"nothing", Word, Wrap::Anywhere},
        WrapCase{"nothing between ideographs", letters(0x4E00, 50), Wrap::AtWordBoundaries},
        WrapCase{"nothing between Hangul syllables", letters(0xAC00, 50), Wrap::Anywhere},
        WrapCase{"nothing between Hangul compatibility jamo", letters(0x3131, 30), Wrap::Anywhere},
        WrapCase{"nothing between a Hangul syllable and a Latin letter", letters(0xAC00, 1) + "a",
                 Wrap::Anywhere},
        WrapCase{"a space between Hangul words", letters(0xAC00, 8) + " ", Wrap::AtWordBoundaries}),
    [](const ::testing::TestParamInfo<WrapCase>& p) {
        // Test names can't hold spaces or hyphens, so "a no-break space" is listed as
        // "anobreakspace".
        QString name = QString::fromLatin1(p.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return name.toStdString();
    });

TEST(WrapChoiceRun, IsLongPastLongestWordRun)
{
    // Taken from the constant, so the limits tested below move with it. Exactly this many
    // characters still wrap at words; one more does not. In the two-part text the first run is
    // most - 1 letters plus its space, which comes to most and just fits.
    const qsizetype most = WrapChoice::LongestWordRun;
    EXPECT_EQ(WrapChoice::For(QString(most, u'a')), Wrap::AtWordBoundaries);
    EXPECT_EQ(WrapChoice::For(QString(most + 1, u'a')), Wrap::Anywhere);
    // A run ends with the separator after it.
    EXPECT_EQ(WrapChoice::For(QString(most - 1, u'a') + " " + QString(most, u'a')),
              Wrap::AtWordBoundaries);
    // The no-break space joins both halves into one run of 2 * most + 1 characters, though neither
    // half is too long by itself.
    EXPECT_EQ(WrapChoice::For(QString(most, u'a') + QChar(0x00A0) + QString(most, u'a')),
              Wrap::Anywhere);
    // An empty text has no run at all, so it gets the ordinary wrap.
    EXPECT_EQ(WrapChoice::For({}), Wrap::AtWordBoundaries);
}

}  // namespace
