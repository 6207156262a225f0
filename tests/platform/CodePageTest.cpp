/*
 * Checks Windows-1252 conversion in both directions. Each byte decodes to one character and
 * encodes back unchanged. A character outside the code page becomes "?", and each code point gives
 * one byte, a surrogate pair and a lone surrogate half alike. cp1252Length matches the encoded
 * size. The last test checks the direct encoder, for every UTF-16 unit and with a byte limit,
 * against a rule built only from fromCp1252.
 */
#include "platform/CodePage.h"

#include <QHash>

#include <gtest/gtest.h>

// Decoding and re-encoding all 256 bytes gives them back unchanged, so no position is lost, the
// undefined ones included.
TEST(CodePage1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = CodePage::fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(CodePage::toCp1252(text), all);
    EXPECT_EQ(CodePage::cp1252Length(text), 256);
}

TEST(CodePage1252, CharactersAndTheirBytes) {
    struct Case {
        char32_t ch;
        int byte; // -1: not in the code page, written as "?"
    };
    const Case cases[] = {
        {U'A', 0x41},    {U'ä', 0xE4},    {U'ß', 0xDF},     {U'ÿ', 0xFF},    {0xA0, 0xA0},
        {U'€', 0x80},    {U'„', 0x84},    {U'“', 0x93},     {U'”', 0x94},    {U'‚', 0x82},
        {U'–', 0x96},    {U'—', 0x97},    {U'Š', 0x8A},     {U'Ÿ', 0x9F},    {U'™', 0x99},
        {0x81, 0x81},    {0x9D, 0x9D},    // undefined positions keep their value
        {0x80, -1},      {0x9F, -1},      // C1 controls that have a character of their own
        {U'Ł', -1},      {U'中', -1},      {U'\u2713', -1},  {U'\U0001F600', -1}, {U'\U00010400', -1},
    };
    for (const auto &c : cases) {
        const QString s = QString::fromUcs4(&c.ch, 1);
        EXPECT_EQ(CodePage::isCp1252Char(c.ch), c.byte >= 0) << std::hex << unsigned(c.ch);
        const QByteArray out = CodePage::toCp1252(s);
        // A surrogate pair such as the emoji counts as one character and gives one byte.
        ASSERT_EQ(out.size(), 1) << std::hex << unsigned(c.ch) << ": one byte per character";
        EXPECT_EQ(uchar(out[0]), c.byte >= 0 ? c.byte : '?') << std::hex << unsigned(c.ch);
        EXPECT_EQ(CodePage::cp1252Length(s), 1);
        if (c.byte >= 0) {
            EXPECT_EQ(CodePage::fromCp1252(out), s);
        }
    }
}

TEST(CodePage1252, MixedTextAndBrokenSurrogates) {
    const QString text = QStringLiteral("„Grüße“ \U0001F600 5 €");
    const QByteArray expected("\x84Gr\xFC\xDF\x65\x93 ? 5 \x80");
    EXPECT_EQ(CodePage::toCp1252(text), expected);
    EXPECT_EQ(CodePage::cp1252Length(text), expected.size());

    // A lone surrogate half is one unknown character.
    QString lone = QStringLiteral("a");
    // A high surrogate with no low half after it, placed between two ASCII letters.
    lone.append(QChar(0xD83D));
    lone.append(u'b');
    EXPECT_EQ(CodePage::toCp1252(lone), QByteArray("a?b"));
    EXPECT_EQ(CodePage::cp1252Length(lone), 3);
}

// The direct encoder against the general rule (per code point: its byte, or
// "?"), for every UTF-16 unit between ASCII text, surrogate pairs included,
// and cut at a byte limit.
TEST(CodePage1252, DirectEncoderMatchesTheGeneralRuleForEveryUnit) {
    // The reverse map is built from the decoder, so the general rule needs no byte table of its
    // own.
    QHash<char32_t, char> byteOf;
    for (int b = 0; b < 256; ++b) {
        const QString one = CodePage::fromCp1252(QByteArray(1, char(b)));
        byteOf.insert(char32_t(one[0].unicode()), char(b));
    }
    auto general = [&](const QString &s) {
        QByteArray out;
        for (char32_t ch : s.toUcs4())
            out.append(byteOf.value(ch, '?'));
        return out;
    };
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        QString s = QStringLiteral("ab");
        // Each unit sits between ASCII letters, so a lone surrogate is encoded in context, not at
        // the string's edge.
        s.append(QChar(char16_t(u)));
        s.append(u'c');
        ASSERT_EQ(CodePage::toCp1252(s), general(s)) << std::hex << unsigned(u);
    }
    // Two valid pairs, then a low half before a high half; none of these can join, so each one is
    // a single "?".
    const QString pairs = QStringLiteral("x\U0001F600\U00010400y") + QChar(0xDC00) + QChar(0xD800);
    EXPECT_EQ(CodePage::toCp1252(pairs), general(pairs));
    EXPECT_EQ(CodePage::toCp1252(pairs), QByteArray("x??y??"));

    char out[8] = {};
    // Limit 3 stops after three bytes even though the whole string encodes to six, and the count
    // written is returned.
    EXPECT_EQ(CodePage::encodeCp1252(pairs.constData(), pairs.size(), out, 3), 3);
    EXPECT_EQ(QByteArray(out, 3), QByteArray("x??"));
    EXPECT_EQ(CodePage::fromCp1252("\x80z\x9F", 3), QStringLiteral("€zŸ"));
}
