#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "CharacterClasses.h"
#include "QtPrinters.h"
#include "generator/LengthText.h"
#include "generator/PasswordGenerator.h"
#include "generator/QuickGenerator.h"

namespace {

using namespace CharacterClasses;

// One combination of the four class flags, with the alphabets it chooses.
struct Mix {
    bool number, upper, lower, symbols;

    static Mix FromBits(int bits)
    {
        return {bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
    }

    std::vector<QString> classes() const
    {
        std::vector<QString> chosen;
        if (number) chosen.push_back(Digits);
        if (upper) chosen.push_back(Upper);
        if (lower) chosen.push_back(Lower);
        if (symbols) chosen.push_back(Symbols);
        return chosen;
    }
    QString alphabet() const
    {
        QString all;
        for (const QString& c : classes()) all += c;
        return all;
    }
    QString generate(int n) const { return GeneratePassword(n, number, upper, lower, symbols); }
    std::string name() const
    {
        std::string text;
        if (number) text += "Number+";
        if (upper) text += "Uppercase+";
        if (lower) text += "Lowercase+";
        if (symbols) text += "Symbols+";
        return text.empty() ? "none" : text.substr(0, text.size() - 1);
    }
};

// ---- Shape ------------------------------------------------------------------------------------

TEST(GeneratePassword, EveryMixAndLengthGivesExactlyTheChosenClasses)
{
    for (int bits = 0; bits < 16; ++bits) {
        const Mix mix = Mix::FromBits(bits);
        const auto classes = mix.classes();
        for (int n : {1, 2, 4, 12, 40}) {
            SCOPED_TRACE(mix.name() + ", length " + std::to_string(n));
            // Repeated: a guarantee that holds only most of the time must fail here.
            for (int run = 0; run < 200; ++run) {
                const QString password = mix.generate(n);
                if (classes.empty()) {
                    ASSERT_EQ(password, QString());
                    continue;
                }
                ASSERT_EQ(password.size(), n);
                ASSERT_TRUE(OnlyFrom(password, mix.alphabet())) << (password).toStdString();
                if (n < int(classes.size())) continue;
                for (const QString& c : classes)
                    ASSERT_TRUE(HasAny(password, c)) << (password).toStdString();
            }
        }
    }
}

TEST(GeneratePassword, LengthsOutsideOneToFortyGiveTheEmptyText)
{
    for (int n :
         {0, -1, -3, 41, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GeneratePassword(n, true, true, true, true), QString());
        EXPECT_EQ(GeneratePassword(n, true, false, false, false), QString());
        EXPECT_EQ(RandomDigitString(n), QString());
    }
}

TEST(GeneratePassword, ShortLengthsStillDrawFromEveryChosenClass)
{
    // One character from four classes cannot hold them all; it is drawn from all of them.
    QSet<QChar> seen;
    for (int run = 0; run < 20000; ++run)
        seen.insert(GeneratePassword(1, true, true, true, true)[0]);
    EXPECT_EQ(seen.size(), 73);
}

TEST(RandomDigitString, GivesExactlyNDigits)
{
    for (int n = 1; n <= 40; ++n) {
        const QString digits = RandomDigitString(n);
        EXPECT_EQ(digits.size(), n);
        EXPECT_TRUE(OnlyFrom(digits, Digits)) << (digits).toStdString();
    }
}

TEST(GeneratePassword, SuccessiveCallsDiffer)
{
    QSet<QString> passwords;
    for (int run = 0; run < 1000; ++run)
        passwords.insert(GeneratePassword(12, true, true, true, false));
    EXPECT_EQ(passwords.size(), 1000);
}

// ---- Uniformity -------------------------------------------------------------------------------
//
// Pearson's chi-square statistics against the exact distribution that the generator is meant
// to have, each compared with the critical value of its degrees of freedom at a tail of 1e-8.
// The whole suite computes 27 statistics, so a uniform source fails it less than 27 times in
// 10^8 runs, well under once in a million; nothing is seeded.
//
// The guarantee of one character per chosen class means a password is not n independent draws
// from the union, so the statistics are built on what is exact:
// - Inside a class, every character is uniform, whether it was drawn from the union or forced.
//   Given which class each place holds, the counts of one class's characters are multinomial.
// - Each password holds exactly one forced character per chosen class, and n - k characters
//   drawn from the union. So the class totals, less one per password and class, are multinomial
//   over N (n - k) draws with the class sizes as weights.
// Together (within classes plus class totals) they are the usual partition of one chi-square
// over every character, with |alphabet| - 1 degrees of freedom.
// - Where the forced characters stand: at any one place the class is forced there with
//   probability 1/n and otherwise drawn from the union, the same at every place. Taking one place
//   per password (place i mod n for password i) keeps the samples independent; a generator that
//   put the forced characters first would fail this at once.

// Q(df/2, x/2), the chance that a chi-square variable of df degrees of freedom exceeds x
// (regularized upper incomplete gamma: series below a + 1, Lentz's continued fraction above).
double chiSquareTail(double df, double x)
{
    const double a = df / 2;
    const double y = x / 2;
    if (y <= 0) return 1;
    const double logPrefix = a * std::log(y) - y - std::lgamma(a);
    if (y < a + 1) {
        double term = 1 / a;
        double sum = term;
        for (int k = 1; k < 10000 && term > sum * 1e-17; ++k) {
            term *= y / (a + k);
            sum += term;
        }
        return 1 - sum * std::exp(logPrefix);
    }
    constexpr double tiny = 1e-300;
    double b = y + 1 - a;
    double c = 1 / tiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < 10000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16) break;
    }
    return std::exp(logPrefix) * h;
}

constexpr double Tail = 1e-8;

// The x with chiSquareTail(df, x) == Tail, by bisection.
double criticalValue(int df)
{
    double low = 0;
    double high = df + 100.0 * std::sqrt(2.0 * df) + 100;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (chiSquareTail(df, mid) > Tail ? low : high) = mid;
    }
    return high;
}

TEST(ChiSquare, TailAndCriticalValuesMatchKnownValues)
{
    // Two degrees of freedom have a closed form: exp(-x/2).
    for (double x : {0.5, 3.0, 20.0, 40.0})
        EXPECT_NEAR(chiSquareTail(2, x), std::exp(-x / 2), 1e-12);
    EXPECT_NEAR(criticalValue(2), -2 * std::log(Tail), 1e-6);
    // Printed tables: the 5% points of 1, 10 and 100 degrees of freedom.
    EXPECT_NEAR(chiSquareTail(1, 3.841459), 0.05, 1e-6);
    EXPECT_NEAR(chiSquareTail(10, 18.307038), 0.05, 1e-6);
    EXPECT_NEAR(chiSquareTail(100, 124.342113), 0.05, 1e-6);
}

struct Statistic {
    double value = 0;
    int df = 0;

    // Adds the cells of one multinomial sample.
    void add(const std::vector<double>& observed, const std::vector<double>& expected)
    {
        for (std::size_t i = 0; i < observed.size(); ++i) {
            const double gap = observed[i] - expected[i];
            value += gap * gap / expected[i];
        }
        df += int(observed.size()) - 1;
    }
};

void expectUniform(const Statistic& s, const std::string& what)
{
    const double critical = criticalValue(s.df);
    EXPECT_LT(s.value, critical) << what << ": chi-square " << s.value << " with " << s.df
                                 << " degrees of freedom";
}

TEST(GeneratePassword, CharactersAndPlacesFollowTheUniformDesign)
{
    constexpr int N = 20000;  // passwords per mix
    constexpr int n = 12;     // 240,000 characters per mix
    for (int bits = 1; bits < 16; ++bits) {
        const Mix mix = Mix::FromBits(bits);
        const auto classes = mix.classes();
        const auto k = int(classes.size());
        const QString alphabet = mix.alphabet();
        SCOPED_TRACE(mix.name());

        std::map<QChar, double> perCharacter;
        std::vector<double> classTotals(std::size_t(k), 0);
        // [place][class] for the one sampled place of each password.
        std::vector<std::vector<double>> atPlace(n, std::vector<double>(std::size_t(k), 0));
        auto classOf = [&](QChar c) {
            for (int i = 0; i < k; ++i) {
                if (classes[std::size_t(i)].contains(c)) return i;
            }
            return -1;
        };
        for (int i = 0; i < N; ++i) {
            const QString password = mix.generate(n);
            ASSERT_EQ(password.size(), n);
            for (QChar c : password) {
                const int cls = classOf(c);
                ASSERT_GE(cls, 0) << (password).toStdString();
                perCharacter[c] += 1;
                classTotals[std::size_t(cls)] += 1;
            }
            atPlace[std::size_t(i % n)][std::size_t(classOf(password[i % n]))] += 1;
        }

        Statistic characters;
        for (const QString& c : classes) {
            std::vector<double> observed;
            double inClass = 0;
            for (QChar ch : c) {
                observed.push_back(perCharacter[ch]);
                inClass += perCharacter[ch];
            }
            characters.add(observed, std::vector<double>(observed.size(), inClass / c.size()));
        }
        if (k > 1) {
            const double drawn = double(N) * (n - k);
            std::vector<double> observed, expected;
            for (int i = 0; i < k; ++i) {
                observed.push_back(classTotals[std::size_t(i)] - N);
                expected.push_back(drawn * classes[std::size_t(i)].size() / alphabet.size());
            }
            characters.add(observed, expected);
        }
        ASSERT_EQ(characters.df, alphabet.size() - 1);
        expectUniform(characters, "characters");

        if (k > 1) {
            Statistic places;
            for (int p = 0; p < n; ++p) {
                const double samples = N / n + (p < N % n ? 1 : 0);
                std::vector<double> expected;
                for (const QString& c : classes) {
                    const double share =
                        1.0 / n + double(n - k) / n * double(c.size()) / alphabet.size();
                    expected.push_back(samples * share);
                }
                places.add(atPlace[std::size_t(p)], expected);
            }
            expectUniform(places, "classes by place");
        }
    }
}

TEST(RandomDigitString, EveryPlaceIsUniformOverTheTenDigits)
{
    constexpr int N = 5000;  // strings of 40: 200,000 digits
    std::vector<std::vector<double>> counts(40, std::vector<double>(10, 0));
    for (int i = 0; i < N; ++i) {
        const QString digits = RandomDigitString(40);
        ASSERT_EQ(digits.size(), 40);
        for (int p = 0; p < 40; ++p)
            counts[std::size_t(p)][std::size_t(digits[p].digitValue())] += 1;
    }
    Statistic s;
    for (const auto& place : counts) s.add(place, std::vector<double>(10, N / 10.0));
    expectUniform(s, "digits by place");
}

// ---- Quick generator --------------------------------------------------------------------------

TEST(QuickGenerator, PWGenFillsOnlyZWithATwelveCharacterPassword)
{
    QuickGenerator quick;
    quick.PWGen();
    EXPECT_EQ(quick.z.size(), 12);
    EXPECT_TRUE(OnlyFrom(quick.z, Digits + Upper + Lower)) << (quick.z).toStdString();
    for (const QString& c : {Digits, Upper, Lower})
        EXPECT_TRUE(HasAny(quick.z, c)) << (quick.z).toStdString();
    for (const QString* digits : {&quick.z3, &quick.z4, &quick.z5, &quick.z6, &quick.z7}) {
        EXPECT_EQ(*digits, QString());
    }
}

TEST(QuickGenerator, PWGen7FillsZ3ToZ7WithDigitsAndLeavesZ)
{
    QuickGenerator quick;
    quick.PWGen();
    const QString password = quick.z;
    for (int run = 0; run < 2; ++run) {
        quick.PWGen7();
        int k = 3;
        for (const QString* digits : {&quick.z3, &quick.z4, &quick.z5, &quick.z6, &quick.z7}) {
            EXPECT_EQ(digits->size(), k++) << "nothing accumulates";
            EXPECT_TRUE(OnlyFrom(*digits, Digits)) << (*digits).toStdString();
        }
    }
    EXPECT_EQ(quick.z, password);
}

TEST(QuickGenerator, ButtonValuesHaveTheirShapes)
{
    QuickGenerator quick;
    quick.PWGen();
    const QString z = quick.z;

    const QString user = quick.NewUserName();
    EXPECT_EQ(user, QStringLiteral("myUN") + quick.z4);
    EXPECT_EQ(user.size(), 8);
    const QString name = quick.NewEntryName();
    EXPECT_EQ(name, QStringLiteral("Name") + quick.z7);
    EXPECT_EQ(name.size(), 11);
    const QString password = QuickGenerator::NewPassword();
    EXPECT_EQ(password.size(), 12);
    EXPECT_TRUE(OnlyFrom(password, Digits + Upper + Lower)) << (password).toStdString();
    EXPECT_EQ(quick.z, z) << "a password button keeps its value to itself";
}

TEST(QuickGenerator, EachFormsGeneratorKeepsItsOwnValues)
{
    QuickGenerator mainWindow, newEntry;
    mainWindow.PWGen();
    mainWindow.PWGen7();
    const std::array<QString, 6> before{mainWindow.z,  mainWindow.z3, mainWindow.z4,
                                        mainWindow.z5, mainWindow.z6, mainWindow.z7};
    newEntry.PWGen();
    newEntry.PWGen7();
    newEntry.NewEntryName();
    EXPECT_EQ((std::array<QString, 6>{mainWindow.z, mainWindow.z3, mainWindow.z4, mainWindow.z5,
                                      mainWindow.z6, mainWindow.z7}),
              before);
}

// ---- Reading the Length text ------------------------------------------------------------------

TEST(LengthText, ReadsTheLeadingDecimalNumber)
{
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const struct {
        const char* text;
        double number;
        int length;
    } cases[] = {
        {"12", 12, 12},
        {"40", 40, 40},
        {"41", 41, 41},
        {"40.5", 40.5, 40},
        {"39.5", 39.5, 39},
        {"0", 0, 0},
        {"-3", -3, -3},
        {"+5", 5, 5},
        {"-0.5", -0.5, 0},
        {".5", 0.5, 0},
        {"40.", 40, 40},
        {"  7", 7, 7},
        {"7 chars", 7, 7},
        {"1e3", 1, 1},
        {"12abc", 12, 12},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {".", 0, 0},
        {"99999999999", 99999999999.0, Max},
        {"-99999999999", -99999999999.0, Min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(LengthText::ReadNumber(text), c.number);
        EXPECT_EQ(LengthText::ReadLength(text), c.length);
    }
}

}  // namespace
