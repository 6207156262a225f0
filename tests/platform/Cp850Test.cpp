/*
 * Checks the Cp850 conversion in both directions. Every byte maps to its own character and back
 * again. Every Latin-1 character from 0xA0 up lands in the upper half. Listed German letters and
 * symbols convert exactly, and characters the page lacks become '?'. All 128 upper bytes must
 * match the printed table row by row.
 */
#include "platform/Cp850.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp850, EveryByteRoundTripsThroughItsOwnCharacter) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp850::fromCp850(all);
    ASSERT_EQ(text.size(), 256);
    std::set<char16_t> seen;
    for (QChar c : text)
        seen.insert(c.unicode());
    // If all 256 code units differ, the mapping is one-to-one, so the reverse conversion can
    // restore each byte.
    EXPECT_EQ(seen.size(), 256u) << "two bytes share a character";
    EXPECT_EQ(Cp850::toCp850(text), all);
}

TEST(Cp850, HoldsAllOfLatin1AndTheKnownExtras) {
    // Only the placement is checked here: each of these 96 characters must come out as a byte of
    // 0x80 or more, never '?' or an ASCII byte.
    for (char32_t ch = 0xA0; ch <= 0xFF; ++ch)
        EXPECT_GE(Cp850::byteOf(ch), 0x80) << unsigned(ch);
    EXPECT_EQ(Cp850::byteOf(0x0192), 0x9F); // ƒ
    EXPECT_EQ(Cp850::byteOf(0x0131), 0xD5); // dotless i
    EXPECT_EQ(Cp850::byteOf(0x2017), 0xF2); // double low line
    EXPECT_EQ(Cp850::byteOf(0x2500), 0xC4); // box drawing
}

TEST(Cp850, GermanLettersAndUnknownCharacters) {
    struct Case { const char *bytes; const char16_t *text; };
    const Case cases[] = {
        {"\x81\x94\x84\x9A\x99\x8E\xE1", u"üöäÜÖÄß"},
        {"M\x81ller", u"Müller"},
        {"\x82\x8A\x87", u"éèç"},
        {"\xE6\xF8\xFD", u"µ°²"},
    };
    for (const auto &c : cases) {
        const QByteArray b(c.bytes);
        const QString t = QString::fromUtf16(c.text);
        EXPECT_EQ(Cp850::fromCp850(b), t);
        EXPECT_EQ(Cp850::toCp850(t), b);
    }
    // Each character missing from the page becomes one '?', and x passes through unchanged.
    EXPECT_EQ(Cp850::toCp850(QStringLiteral("€Łx")), QByteArray("??x"));
    // A character beyond 16 bits is held as a surrogate pair, yet it yields a single '?', not one
    // per code unit.
    EXPECT_EQ(Cp850::toCp850(QString::fromUtf16(u"\U0001F600")), QByteArray("?"));
}

TEST(Cp850, UpperHalfOfThePage) {
    // The page as printed, sixteen bytes a row.
    const char16_t *rows[] = {
        u"ÇüéâäàåçêëèïîìÄÅ", u"ÉæÆôöòûùÿÖÜø£Ø×ƒ", u"áíóúñÑªº¿®¬½¼¡«»", u"░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐",
        u"└┴┬├─┼ãÃ╚╔╩╦╠═╬¤", u"ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀", u"ÓßÔÒõÕµþÞÚÛÙýÝ¯´", u"\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0",
    };
    for (int r = 0; r < 8; ++r) {
        QByteArray bytes;
        // Row r covers bytes 0x80+16r through 0x8F+16r; for r=2 that is 0xA0 to 0xAF.
        for (int i = 0; i < 16; ++i)
            bytes.append(char(0x80 + 16 * r + i));
        const QString expected = QString::fromUtf16(rows[r]);
        // Guards the table itself: a row typed one character short or long would shift every later
        // comparison.
        ASSERT_EQ(expected.size(), 16) << "row " << r;
        EXPECT_EQ(Cp850::fromCp850(bytes), expected) << "row 0x" << std::hex << (0x80 + 16 * r);
    }
}
