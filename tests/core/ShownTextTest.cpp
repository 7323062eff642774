/*
 * Checks how long values are shortened for display: up to 300 UTF-16 units stay as they are, and a
 * longer value keeps its head and gets an ellipsis. The same cases go through the QString and the
 * UTF-8 function, which have to agree.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "core/ShownText.h"

namespace {

const QChar Ellipsis(0x2026);

TEST(ShownText, ShortValuesStayLongOnesShowTheirHead)
{
    const QString pair = QString::fromUcs4(U"\U0001F511");  // one character, two UTF-16 units
    // In the last case 299 units and the pair make 301, one past the limit, so the pair is dropped
    // whole and only 299 units stay.
    const struct {
        const char* label;
        QString value;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("Bank"), QStringLiteral("Bank")},
        {"exactly the limit", QString(300, QLatin1Char('a')), QString(300, QLatin1Char('a'))},
        {"one past", QString(301, QLatin1Char('a')), QString(300, QLatin1Char('a')) + Ellipsis},
        {"a megabyte", QString(1 << 20, QLatin1Char('b')),
         QString(300, QLatin1Char('b')) + Ellipsis},
        {"no half character", QString(299, QLatin1Char('c')) + pair + QStringLiteral("tail"),
         QString(299, QLatin1Char('c')) + Ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ShownText::Elided(c.value), c.shown);
        EXPECT_EQ(ShownText::ElidedUtf8(c.value.toUtf8()), c.shown);
    }
}

TEST(ShownText, LongUtf8IsCutOnACharacterBoundary)
{
    // One letter for each UTF-8 length from one to four bytes, so a cut at a fixed byte count
    // would split some of them.
    for (const char32_t letter : {U'e', U'\u00E9', U'\u20AC', U'\U0001F511'}) {
        const QString one = QString::fromUcs4(&letter, 1);
        const QString value = one.repeated(1 << 18);
        const QString shown = ShownText::ElidedUtf8(value.toUtf8());
        EXPECT_TRUE(shown.endsWith(Ellipsis));
        EXPECT_LE(shown.size(), 301);
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << shown.size();
        // Without its ellipsis, the result has to be an unchanged beginning of the value.
        EXPECT_TRUE(value.startsWith(shown.chopped(1)));
    }
    // Damaged UTF-8 reads as replacement characters, as everywhere else, and is still cut.
    const QByteArray damaged(1 << 20, '\xff');
    EXPECT_EQ(ShownText::ElidedUtf8(damaged).size(), 301);
}

}  // namespace
