/*
 * Tests the registry-style reading and writing helpers against an in-memory settings store. A
 * writable key and a read-only key are opened on the program's own key path. Each test writes
 * through one and reads through the other, and some check the raw stored type and bytes in the
 * store. Missing, too long or wrongly typed values must give the caller's default, and writes on a
 * read-only key, or while the store fails writes, must return false.
 */
#include "records/RegFunc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both keys refer to the same store, so writes through w are visible through r at once.
struct RegFuncTest : ::testing::Test {
    MemorySettingsStore store;
    RegKey w, r;
    void SetUp() override {
        ASSERT_TRUE(RegCreateKeyWrite(w, store, RegKeyPath()));
        ASSERT_TRUE(RegOpenKeyRead(r, store, RegKeyPath()));
    }
};

// Opening for reading fails while the key does not exist. The unopened key then reads as the
// default and refuses writes.
TEST(RegFuncOpen, ReadOpenNeedsAnExistingKeyBelowTheProgramsKey) {
    MemorySettingsStore store;
    RegKey k;
    EXPECT_FALSE(RegOpenKeyRead(k, store, RegKeyPath()));
    EXPECT_FALSE(k.isOpen());
    EXPECT_EQ(RegReadInteger(k, QStringLiteral("BkC"), 7), 7);
    EXPECT_FALSE(RegWriteInteger(k, QStringLiteral("BkC"), 1));

    // A path below the program's key opens the named subkey only, without creating the program's
    // own key.
    ASSERT_TRUE(RegCreateKeyWrite(k, store, QStringLiteral("Software\\Quendelhaus\\LQT\\ImportS")));
    EXPECT_EQ(k.subkey(), QStringLiteral("ImportS"));
    EXPECT_TRUE(store.keyExists(QStringLiteral("ImportS")));
    EXPECT_FALSE(store.keyExists());
    // Paths outside the program's key are refused, as is one whose last part only starts with the
    // program's name.
    EXPECT_FALSE(RegCreateKeyWrite(k, store, QStringLiteral("Software\\Other")));
    EXPECT_FALSE(RegCreateKeyWrite(k, store, QStringLiteral("Software\\Quendelhaus\\LQTX")));
}

// On a missing value every reader returns its default unchanged, and a binary read leaves the
// buffer untouched.
TEST_F(RegFuncTest, MissingValuesGiveExactlyTheDefault) {
    const QString n = QStringLiteral("nix");
    EXPECT_EQ(RegReadString(r, n, QStringLiteral("Vorgabe")), QStringLiteral("Vorgabe"));
    EXPECT_EQ(RegReadInteger(r, n, -40), -40);
    EXPECT_TRUE(RegReadBool(r, n, true));
    EXPECT_FALSE(RegReadBool(r, n, false));
    EXPECT_EQ(RegReadByte(r, n, 3), 3);
    EXPECT_EQ(RegReadDouble(r, n, 1.5), 1.5);
    char buf[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(RegReadBinary(r, n, buf, 4));
    EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0);
}

// The raw store shows the chosen types: a bool is a 4-byte little-endian DWord, a byte is 1 binary
// byte, and a double is 8 binary bytes.
TEST_F(RegFuncTest, RoundTripsWithTheirStoredTypes) {
    ASSERT_TRUE(RegWriteString(w, QStringLiteral("s"), QStringLiteral("Größe")));
    ASSERT_TRUE(RegWriteInteger(w, QStringLiteral("i"), -40));
    ASSERT_TRUE(RegWriteBool(w, QStringLiteral("b"), true));
    ASSERT_TRUE(RegWriteByte(w, QStringLiteral("y"), 0xA5));
    ASSERT_TRUE(RegWriteDouble(w, QStringLiteral("d"), 1.25));
    EXPECT_EQ(RegReadString(r, QStringLiteral("s"), QString()), QStringLiteral("Größe"));
    EXPECT_EQ(RegReadInteger(r, QStringLiteral("i"), 0), -40);
    EXPECT_TRUE(RegReadBool(r, QStringLiteral("b"), false));
    EXPECT_EQ(RegReadByte(r, QStringLiteral("y"), 0), 0xA5);
    EXPECT_EQ(RegReadDouble(r, QStringLiteral("d"), 0), 1.25);

    auto v = store.value(QString(), QStringLiteral("b"));
    EXPECT_EQ(int(v->type), int(RegType::DWord));
    EXPECT_EQ(v->data, QByteArray("\x01\0\0\0", 4));
    v = store.value(QString(), QStringLiteral("y"));
    EXPECT_EQ(int(v->type), int(RegType::Binary));
    EXPECT_EQ(v->data.size(), 1);
    v = store.value(QString(), QStringLiteral("d"));
    EXPECT_EQ(int(v->type), int(RegType::Binary));
    EXPECT_EQ(v->data.size(), 8);
}

// A bool read looks only at the lowest byte: 256 has low byte 0 and reads false, and 257 has low
// byte 1 and reads true.
TEST_F(RegFuncTest, BooleanIsTheLowByte) {
    RegWriteInteger(w, QStringLiteral("b"), 256);
    EXPECT_FALSE(RegReadBool(r, QStringLiteral("b"), true));
    RegWriteInteger(w, QStringLiteral("b"), 257);
    EXPECT_TRUE(RegReadBool(r, QStringLiteral("b"), false));
}

// A value shorter than the buffer fills only its own bytes. A value longer than the buffer is
// refused, and the byte, double and integer readers return their defaults for it.
TEST_F(RegFuncTest, BinaryReadsFillOnlyTheirOwnLengthAndRefuseLargerValues) {
    ASSERT_TRUE(RegWriteByte(w, QStringLiteral("one"), 0x42));
    char buf[11];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(RegReadBinary(r, QStringLiteral("one"), buf, 11));
    EXPECT_EQ(buf[0], 0x42);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(buf[i], 'x');

    const QByteArray eleven(11, '\x07');
    ASSERT_TRUE(RegWriteBinary(w, QStringLiteral("eleven"), eleven.constData(), 11));
    char one = 'x';
    EXPECT_FALSE(RegReadBinary(r, QStringLiteral("eleven"), &one, 1));
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(RegReadByte(r, QStringLiteral("eleven"), 9), 9);
    EXPECT_EQ(RegReadDouble(r, QStringLiteral("eleven"), 2.0), 2.0);
    // An integer longer than four bytes gives the default too.
    EXPECT_EQ(RegReadInteger(r, QStringLiteral("eleven"), 5), 5);
}

// An empty string is stored as one zero byte of string type and reads back as an empty string, not
// as the default.
TEST_F(RegFuncTest, EmptyStringIsOneZeroByte) {
    ASSERT_TRUE(RegWriteString(w, QStringLiteral("DefName"), QString()));
    const auto v = store.value(QString(), QStringLiteral("DefName"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(int(v->type), int(RegType::String));
    EXPECT_EQ(RegValueBytes(*v), QByteArray(1, '\0'));
    EXPECT_EQ(RegReadString(r, QStringLiteral("DefName"), QStringLiteral("x")), QString());
}

// Reads do not check the stored type. Worked number: "A" is stored as 0x41 0x00, which replaces
// the two low bytes of the little-endian default 0x11223344, giving 0x11220041.
TEST_F(RegFuncTest, TypesAreNotCheckedOnReadAndReplacedOnWrite) {
    // A block read as text: its bytes up to the first zero (Windows-1252).
    const char block[] = {'\xC4', 'b', '\0', 'c'};
    RegWriteBinary(w, QStringLiteral("v"), block, 4);
    EXPECT_EQ(RegReadString(r, QStringLiteral("v"), QString()), QStringLiteral("Äb"));
    // A short text read as integer: its bytes with the terminator over the default.
    RegWriteString(w, QStringLiteral("v"), QStringLiteral("A"));
    EXPECT_EQ(RegReadInteger(r, QStringLiteral("v"), 0x11223344), 0x11220041);
    // A later write replaces the stored type with its own.
    RegWriteInteger(w, QStringLiteral("v"), 7);
    EXPECT_EQ(int(store.value(QString(), QStringLiteral("v"))->type), int(RegType::DWord));
}

// A read-only key refuses writes and deletes. After a delete through the writable key, the value
// reads as missing again.
TEST_F(RegFuncTest, ReadOnlyKeyRefusesWritesAndFailedWritesReturnFalse) {
    EXPECT_FALSE(RegWriteInteger(r, QStringLiteral("BkC"), 1));
    EXPECT_FALSE(RegDeleteValue(r, QStringLiteral("BkC")));
    store.failWrites = true;
    EXPECT_FALSE(RegWriteString(w, QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(RegWriteBool(w, QStringLiteral("x"), true));
    store.failWrites = false;
    RegWriteInteger(w, QStringLiteral("x"), 1);
    EXPECT_TRUE(RegDeleteValue(w, QStringLiteral("x")));
    EXPECT_EQ(RegReadInteger(r, QStringLiteral("x"), 9), 9);
}

} // namespace
