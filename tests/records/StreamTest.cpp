/*
 * Tests the binary stream primitives and the owning record list. Numbers, strings and dates are
 * written through a TDatenStream and compared byte for byte. The same bytes are then read back
 * from position 0. Reads of truncated input must throw EStreamReadError. TLoadSaveList is checked
 * for its count prefix, item order and ownership, using instances that count themselves.
 */
#include "records/UTPFCV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// Each int is narrowed to char, so callers pass byte values from 0 to 255 and get exactly those
// bytes.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray r;
    for (int v : b)
        r.append(char(v));
    return r;
}

// Runs `f` against a fresh, empty stream and returns everything it wrote.
QByteArray written(const std::function<void(TDatenStream &)> &f) {
    TDatenStream s;
    f(s);
    return s.Data();
}
} // namespace

TEST(StreamPrimitives, NumbersAreLittleEndian) {
    EXPECT_EQ(written([](auto &s) { s.WriteWord(0x1234); }), bytes({0x34, 0x12}));
    EXPECT_EQ(written([](auto &s) { s.WriteWord(65535); }), bytes({0xFF, 0xFF}));
    EXPECT_EQ(written([](auto &s) { s.WriteInteger(-2); }), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(written([](auto &s) { s.WriteInteger(0x01020304); }), bytes({4, 3, 2, 1}));

    // Reads advance Position by the width they consume: 2 + 4 + 1 = 7 after the word, integer and
    // byte.
    TDatenStream r(bytes({0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x07}));
    EXPECT_EQ(r.ReadWord(), 0x1234);
    EXPECT_EQ(r.ReadInteger(), -2);
    EXPECT_EQ(r.ReadByte(), 7);
    EXPECT_EQ(r.Position(), 7);
}

TEST(StreamPrimitives, StringLengthPrefixIsCountedInEncodedBytes) {
    struct Case {
        QString text;
        QByteArray head; // the length word and the first bytes
    };
    const Case cases[] = {
        {QString(), bytes({0, 0})},
        {QString(255, u'a'), bytes({0xFF, 0x00, 'a'})},
        {QString(256, u'a'), bytes({0x00, 0x01, 'a'})},
        // One byte per character in Windows-1252, whatever UTF-16 needs.
        {QStringLiteral("ä€"), bytes({2, 0, 0xE4, 0x80})},
        {QStringLiteral("„Buch“"), bytes({6, 0, 0x84, 'B', 'u', 'c', 'h', 0x93})},
        // Characters the code page cannot hold: one "?" each, surrogate pairs too.
        {QStringLiteral("a\U0001F600b"), bytes({3, 0, 'a', '?', 'b'})},
        {QStringLiteral("Ł中"), bytes({2, 0, '?', '?'})},
    };
    for (const auto &c : cases) {
        const QByteArray out = written([&](auto &s) { s.WriteString(c.text); });
        EXPECT_TRUE(out.startsWith(c.head)) << c.text.toStdString();
        // Rebuilds the little-endian length word; bytes 0x00, 0x01 give 0 | (1 << 8) = 256.
        const int n = uchar(out[0]) | (uchar(out[1]) << 8);
        EXPECT_EQ(out.size(), 2 + n) << "length word must match the bytes that follow";
    }
}

TEST(StreamPrimitives, StringsReadBack) {
    for (const QString &text : {QString(), QString(256, u'x'), QStringLiteral("Grüße, „Müller“ – 5 €")}) {
        TDatenStream s;
        s.WriteString(text);
        s.WriteWord(0xBEEF); // the string must not swallow what follows
        // Writing and reading share one position, so the stream must be rewound before the written
        // data can be read.
        s.SetPosition(0);
        EXPECT_EQ(s.ReadString(), text);
        EXPECT_EQ(s.ReadWord(), 0xBEEF);
    }
}

TEST(StreamPrimitives, OverlongStringIsCutToTheWordLimit) {
    TDatenStream s;
    s.WriteString(QString(70000, u'z'));
    // 70000 characters exceed what a 16-bit length word can hold, so only 65535 bytes follow the
    // two-byte prefix.
    EXPECT_EQ(s.Size(), 2 + 65535);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString().size(), 65535);
}

TEST(StreamPrimitives, DatesAreWholeDayNumbers) {
    struct Case {
        TDateTime in;
        QByteArray out;
        TDateTime back;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.0, bytes({0, 0}), 0.0},
        {40000.75, bytes({0x40, 0x9C}), 40000.0}, // truncated, not rounded
        {45000.0, bytes({0xC8, 0xAF}), 45000.0},
        {65535.9, bytes({0xFF, 0xFF}), 65535.0},
        {70000.0, bytes({0xFF, 0xFF}), 65535.0}, // after 4 June 2079
        {-3.5, bytes({0, 0}), 0.0},              // before 1899
        {nan, bytes({0, 0}), 0.0},
    };
    for (const auto &c : cases) {
        TDatenStream s;
        s.WriteDate(c.in);
        EXPECT_EQ(s.Data(), c.out) << c.in;
        s.SetPosition(0);
        // Reading a date needs a file version; FileVersionCurrent selects the two-byte whole-day
        // layout written above.
        EXPECT_EQ(s.ReadDate(FileVersionCurrent), c.back);
    }
}

TEST(StreamPrimitives, OldFilesHoldDatesAsDoubles) {
    // Versions 1 to 4 store a date as an 8-byte double and later versions as a 2-byte word. The
    // position after reading shows which layout ReadDate chose.
    for (int version = 1; version <= 12; ++version) {
        TDatenStream s;
        if (version <= 4)
            s.WriteDouble(40000.5);
        else
            s.WriteWord(40000);
        // The marker byte after the date proves the reader consumed exactly the date's width and
        // no more.
        s.WriteByte(0x5A);
        s.SetPosition(0);
        const TDateTime d = s.ReadDate(version);
        EXPECT_EQ(s.Position(), version <= 4 ? 8 : 2) << "version " << version;
        EXPECT_EQ(d, version <= 4 ? 40000.5 : 40000.0);
        EXPECT_EQ(s.ReadByte(), 0x5A);
    }
}

TEST(StreamPrimitives, ReadingPastTheEndThrows) {
    struct Case {
        const char *what;
        QByteArray data;
        std::function<void(TDatenStream &)> read;
    };
    const Case cases[] = {
        {"byte", QByteArray(), [](auto &s) { s.ReadByte(); }},
        {"word", bytes({1}), [](auto &s) { s.ReadWord(); }},
        {"integer", bytes({1, 2, 3}), [](auto &s) { s.ReadInteger(); }},
        {"string text", bytes({5, 0, 'a', 'b'}), [](auto &s) { s.ReadString(); }},
        {"string length", bytes({5}), [](auto &s) { s.ReadString(); }},
        {"old date", bytes({0, 0, 0, 0, 0, 0, 0}), [](auto &s) { s.ReadDate(4); }},
        {"date", bytes({0}), [](auto &s) { s.ReadDate(5); }},
    };
    // Each case gives fewer bytes than its read needs. A "string text" case declares 5 bytes but
    // supplies 2, so both the prefix and the body are checked.
    for (const auto &c : cases) {
        TDatenStream s(c.data);
        try {
            c.read(s);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EStreamReadError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Stream-Lesefehler"));
        }
    }
}

// An old-layout double that is not finite reads back as 0.0, the same value the new layout uses
// for no date.
TEST(StreamPrimitives, DamagedOldDateBecomesNoDate) {
    TDatenStream s;
    s.WriteDouble(std::numeric_limits<double>::infinity());
    s.SetPosition(0);
    EXPECT_EQ(s.ReadDate(4), 0.0);
}

// The stream holds 4 bytes: one record of size 4 fits and one of size 5 does not. A negative count
// is rejected whatever the size.
TEST(StreamPrimitives, ImplausibleRecordCountIsAReadError) {
    TDatenStream s(bytes({0, 0, 0, 0}));
    EXPECT_NO_THROW(CheckRecordCount(s, 0, 10));
    EXPECT_NO_THROW(CheckRecordCount(s, 1, 4));
    EXPECT_THROW(CheckRecordCount(s, 1, 5), EStreamReadError);
    EXPECT_THROW(CheckRecordCount(s, -1, 1), EStreamReadError);
}

namespace {
// Each instance adjusts the shared `alive` counter in its constructor and destructor. A test can
// therefore see which objects the list destroyed.
struct Counted : TLoadSaveObject {
    explicit Counted(int &alive, quint8 tag) : alive(alive), tag(tag) { ++alive; }
    ~Counted() override { --alive; }
    void SaveToStream(TDatenStream &s) const override { s.WriteByte(tag); }
    int &alive;
    quint8 tag;
};
} // namespace

// SaveToStream writes a 4-byte count and then each item's own bytes in insertion order. Extract
// removes an item and returns ownership of it.
TEST(StreamLists, ListWritesCountThenItemsAndOwnsThem) {
    int alive = 0;
    std::unique_ptr<Counted> kept;
    {
        TLoadSaveList<Counted> list;
        EXPECT_EQ(written([&](auto &s) { list.SaveToStream(s); }), bytes({0, 0, 0, 0}));
        for (quint8 t : {7, 8, 9})
            list.Add(std::make_unique<Counted>(alive, t));
        EXPECT_EQ(written([&](auto &s) { list.SaveToStream(s); }), bytes({3, 0, 0, 0, 7, 8, 9}));
        kept = list.Extract(1); // removing hands the item over alive
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(list.Count(), 2);
    }
    EXPECT_EQ(alive, 1) << "destroying the list frees what it still holds";
    EXPECT_EQ(kept->tag, 8);
}

TEST(StreamLists, CompareIntIsThreeWay) {
    EXPECT_EQ(CompareInt(5, 3), 1);
    EXPECT_EQ(CompareInt(-1, 0), -1);
    EXPECT_EQ(CompareInt(7, 7), 0);
    // Extreme values check that the result is the sign of the comparison; subtracting max from min
    // would overflow a qint32.
    EXPECT_EQ(CompareInt(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()), -1);
}
