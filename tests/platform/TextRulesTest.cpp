/*
 * Checks three text helpers. Upper-casing maps each letter to a capital of the same
 * single-character size and leaves letters such as ß, µ, ƒ, ı, ł and ſ as they are. Integer
 * formatting follows printf's width, precision, zero-flag and "%%" rules. Locale comparison sorts
 * umlauts with their base letter and can ignore case. Each table loop builds a QString from the
 * UTF-8 literal, runs the helper and compares the result back as UTF-8.
 */
#include "platform/TextRules.h"

#include <gtest/gtest.h>

namespace {
// Turns a result back into UTF-8 so it compares directly with the table's UTF-8 literals and
// prints readably when a check fails.
std::string u8(const QString &s) { return s.toStdString(); }
}

// Each pair is input and expected output. The cases cover plain ASCII, umlauts, letters beyond
// Latin-1 (ÿ, š, ž, œ) and letters with no capital to map to, which must come back unchanged.
TEST(TextRules, UpperStaysInsideTheCodePage) {
    const std::pair<const char *, const char *> cases[] = {
        {"abc xyz", "ABC XYZ"}, {"äöü", "ÄÖÜ"},     {"straße", "STRAßE"}, {"µ", "µ"},
        {"ÿ", "Ÿ"},             {"šžœ", "ŠŽŒ"},     {"àéîõ", "ÀÉÎÕ"},     {"ƒ", "ƒ"},
        {"ab000012", "AB000012"}, {"ı", "ı"},      {"ł", "ł"},       {"ſ", "ſ"},
    };
    for (const auto &[in, out] : cases) {
        const QString s = QString::fromUtf8(in);
        const QString u = TextRules::upper(s);
        EXPECT_EQ(u8(u), out) << in;
        // The length check rejects any mapping that turns one character into two, such as ß into
        // SS.
        EXPECT_EQ(u.size(), s.size()) << in;
    }
    // lowerChar undoes the mapping for single characters, including Ÿ back to ÿ.
    EXPECT_EQ(TextRules::lowerChar(QChar(u'Ä')), QChar(u'ä'));
    EXPECT_EQ(TextRules::lowerChar(QChar(u'Ÿ')), QChar(u'ÿ'));
    EXPECT_TRUE(TextRules::isLowerLetter(QChar(u'ü')));
    EXPECT_FALSE(TextRules::isLowerLetter(QChar(u'Ü')));
    // A space is not a letter at all, so it is not a lower-case letter either.
    EXPECT_FALSE(TextRules::isLowerLetter(QChar(u' ')));
}

TEST(TextRules, FormatIntLikePrintf) {
    struct Case {
        const char *fmt;
        qint64 value;
        const char *out;
    };
    // Precision counts only digits, so the sign comes on top ("%.3d" with -1 gives "-001"). Width
    // with the zero flag counts the sign ("%03d" with -1 gives "-01"). A too-narrow width never
    // cuts digits. "%%" gives one "%", while "%s" and a lone "%" stay as written.
    const Case cases[] = {
        {"%.3d", 5, "005"},      {"%.3d", -1, "-001"},   {"%.3d", 1234, "1234"}, {"%.6d", 12, "000012"},
        {"%.4d", 0, "0000"},     {"%2d", 5, " 5"},       {"%2d", 14, "14"},      {"%2d", 123, "123"},
        {"%03d", -1, "-01"},     {"%03d", 7, "007"},     {"%d", -42, "-42"},     {"Nr. %d!", 3, "Nr. 3!"},
        {"100%%", 1, "100%"},    {"%s", 1, "%s"},        {"%", 1, "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(u8(TextRules::formatInt(QString::fromLatin1(c.fmt), c.value)), c.out)
            << c.fmt << " " << c.value;
    // padNumber follows the precision rule: three digits for 7, with the minus sign outside them.
    EXPECT_EQ(u8(TextRules::padNumber(-7, 3)), "-007");
}

TEST(TextRules, LocaleComparison) {
    using TextRules::compareLocale;
    // Umlauts sort with their base letter, not after "z".
    EXPECT_EQ(compareLocale(QStringLiteral("Ärger"), QStringLiteral("Bach")), -1);
    EXPECT_EQ(compareLocale(QStringLiteral("Müller"), QStringLiteral("Muster")), -1);
    EXPECT_EQ(compareLocale(QStringLiteral("Zander"), QStringLiteral("Özdemir")), 1);
    EXPECT_EQ(compareLocale(QStringLiteral("abc"), QStringLiteral("abd")), -1);
    EXPECT_EQ(compareLocale(QStringLiteral("abc"), QStringLiteral("abc")), 0);

    // Case-insensitive: equal; case-sensitive: a deterministic, antisymmetric order.
    EXPECT_EQ(compareLocale(QStringLiteral("AB000012"), QStringLiteral("ab000012"), false), 0);
    EXPECT_EQ(compareLocale(QStringLiteral("Äpfel"), QStringLiteral("äpfel"), false), 0);
    // By default case counts. Only the sign is fixed: nonzero, and reversed when the arguments
    // swap.
    const int r = compareLocale(QStringLiteral("Meier"), QStringLiteral("meier"));
    EXPECT_NE(r, 0);
    EXPECT_EQ(compareLocale(QStringLiteral("meier"), QStringLiteral("Meier")), -r);
    EXPECT_EQ(compareLocale(QStringLiteral("Berg"), QStringLiteral("berg"), false), 0);
    // Ignoring case, "a" still sorts before "B", so letters order ahead of case.
    EXPECT_EQ(compareLocale(QStringLiteral("a"), QStringLiteral("B"), false), -1);
}
