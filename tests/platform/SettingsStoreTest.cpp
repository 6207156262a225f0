/*
 * Exercises a file-backed settings store that keeps typed values (text, 32-bit numbers, raw bytes)
 * under a top key with an empty name and under named subkeys. Tests write through one
 * QSettingsStore and read back through a fresh one on the same path, so they check what the file
 * keeps, not only what memory holds. They also cover telling a missing key apart from a missing
 * value, owner-only permissions on the file and on folders it creates, and malformed entries
 * reading as absent. Names the format cannot hold are rejected, and whole files are kept in a
 * folder beside the settings.
 */
#include "platform/QSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A string value is stored as its UTF-8 bytes.
RegValue sz(const QString &s) {
    return {RegType::String, s.toUtf8()};
}
RegValue dw(quint32 v) {
    // Four bytes, least significant first: 0x02D0E8D0 becomes D0 E8 D0 02.
    QByteArray d(4, '\0');
    for (int i = 0; i < 4; ++i)
        d[i] = char((v >> (8 * i)) & 0xFF);
    return {RegType::DWord, d};
}
RegValue bin(const QByteArray &b) {
    return {RegType::Binary, b};
}

struct StoreFile : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("LQT.conf")); }
};

TEST_F(StoreFile, ValuesKeepTypeAndSizeAcrossReopen) {
    QByteArray design(72, '\0');
    // i*37 wraps into char, so the 72 bytes mix zero, low and high values instead of a plain ramp.
    for (int i = 0; i < 72; ++i)
        design[i] = char(i * 37);
    // Empty values, separators, type-tag look-alikes, line breaks, non-Latin characters, DWORD
    // extremes and zero-length binary must all come back unchanged.
    const std::vector<std::pair<QString, RegValue>> values = {
        {QStringLiteral("empty"), sz(QString())},
        {QStringLiteral("plain"), sz(QStringLiteral("Biblioth.bd"))},
        {QStringLiteral("comma"), sz(QStringLiteral("a,b, c"))},
        {QStringLiteral("specials"),
         sz(QStringLiteral(" ; = \" # [x] @Variant(1) sz:hex:00 \\ / "))},
        {QStringLiteral("umlauts"), sz(QStringLiteral("Größe € „x“\nzweite Zeile\ttab"))},
        {QStringLiteral("Leh-Kl"), sz(QStringLiteral("Le"))},
        {QStringLiteral("zero"), dw(0)},
        {QStringLiteral("bool256"), dw(256)},
        {QStringLiteral("max"), dw(0xFFFFFFFFu)},
        {QStringLiteral("ColA"), dw(0x02D0E8D0u)},
        {QStringLiteral("emptyBin"), bin(QByteArray())},
        {QStringLiteral("oneByte"), bin(QByteArray(1, '\0'))},
        {QStringLiteral("design"), bin(design)},
        {QStringLiteral("#0"), dw(3)},
    };
    {
        QSettingsStore s(path());
        ASSERT_TRUE(s.createKey());
        for (const auto &[name, v] : values)
            ASSERT_TRUE(s.setValue(QString(), name, v)) << name.toStdString();
        // The same store also writes into a subkey, to check that keys stay apart.
        ASSERT_TRUE(s.setValue(QStringLiteral("ImportS"), QStringLiteral("s0"),
                               sz(QStringLiteral("Name"))));
    }
    QSettingsStore again(path());
    for (const auto &[name, v] : values) {
        const auto got = again.value(QString(), name);
        ASSERT_TRUE(got.has_value()) << name.toStdString();
        EXPECT_EQ(int(got->type), int(v.type)) << name.toStdString();
        EXPECT_EQ(got->data, v.data) << name.toStdString();
    }
    // The subkey value comes back intact after reopening.
    EXPECT_EQ(again.value(QStringLiteral("ImportS"), QStringLiteral("s0")),
              sz(QStringLiteral("Name")));
    // Same name in the other key is another value.
    EXPECT_FALSE(again.value(QStringLiteral("ImportS"), QStringLiteral("plain")).has_value());
}

TEST_F(StoreFile, KeyAbsentIsToldApartFromValueAbsent) {
    QSettingsStore s(path());
    EXPECT_FALSE(s.keyExists());
    EXPECT_FALSE(s.value(QString(), QStringLiteral("KLV")).has_value());
    // Checking a key or a value must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading must not create the file";

    ASSERT_TRUE(s.createKey());
    EXPECT_TRUE(s.keyExists());
    EXPECT_FALSE(s.keyExists(QStringLiteral("ImportS")));
    EXPECT_FALSE(s.value(QString(), QStringLiteral("KLV")).has_value());

    ASSERT_TRUE(s.setValue(QStringLiteral("ImportS"), QStringLiteral("ASCII"), dw(1)));
    EXPECT_TRUE(s.keyExists(QStringLiteral("ImportS")));

    // A key that only has a subkey exists as well.
    QTemporaryDir other;
    QSettingsStore sub(other.filePath(QStringLiteral("LQT.conf")));
    // Creates only a subkey; the top key must count as existing because of it.
    ASSERT_TRUE(sub.createKey(QStringLiteral("ImportS")));
    EXPECT_TRUE(sub.keyExists());

    // An empty key survives a reopen.
    QSettingsStore again(path());
    // createKey alone, with no value written, still leaves a key that a new store sees.
    EXPECT_TRUE(again.keyExists());
    EXPECT_TRUE(again.keyExists(QStringLiteral("ImportS")));
}

TEST_F(StoreFile, RemoveValue) {
    QSettingsStore s(path());
    ASSERT_TRUE(s.setValue(QString(), QStringLiteral("pw"), bin(QByteArray(11, 'x'))));
    EXPECT_TRUE(s.removeValue(QString(), QStringLiteral("pw")));
    // A second remove has nothing left to remove and returns false.
    EXPECT_FALSE(s.removeValue(QString(), QStringLiteral("pw")));
    EXPECT_FALSE(QSettingsStore(path()).value(QString(), QStringLiteral("pw")).has_value());
    // Removing the last value leaves the key itself in place.
    EXPECT_TRUE(s.keyExists());
}

TEST_F(StoreFile, FileAndCreatedFolderAreOwnerOnly) {
    const QString nested = dir.filePath(QStringLiteral("a/Quendelhaus/LQT.conf"));
    QSettingsStore s(nested);
    ASSERT_TRUE(s.setValue(QString(), QStringLiteral("BkC"), dw(5)));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(nested) & all, owner);
    // A created folder gets owner read, write and execute, 0700; the file gets 0600.
    EXPECT_EQ(QFile::permissions(QFileInfo(nested).absolutePath()) & all,
              owner | QFileDevice::ExeOwner);
    // Still owner-only after a later write replaced the file.
    ASSERT_TRUE(s.setValue(QString(), QStringLiteral("BkH"), dw(3)));
    // A later write that replaces the file must keep it owner-only.
    EXPECT_EQ(QFile::permissions(nested) & all, owner);
}

TEST_F(StoreFile, UnwritablePlaceFails) {
    // A regular file where a folder is needed: creating the key and writing fail, and reading
    // finds no key.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettingsStore s(dir.filePath(QStringLiteral("blocker/LQT.conf")));
    EXPECT_FALSE(s.createKey());
    EXPECT_FALSE(s.setValue(QString(), QStringLiteral("BkC"), dw(5)));
    EXPECT_FALSE(s.keyExists());
}

TEST_F(StoreFile, MalformedEntriesReadAsMissing) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // good has eight hex digits; shortDword has two, badHex an odd count, notHex non-hex digits,
    // and untagged no type prefix.
    f.write("[LQT]\n"
            "good=dword:0000000a\n"
            "shortDword=dword:0a\n"
            "badHex=hex:abc\n"
            "notHex=hex:zz\n"
            "untagged=hello\n");
    f.close();
    QSettingsStore s(path());
    EXPECT_TRUE(s.keyExists());
    EXPECT_EQ(s.value(QString(), QStringLiteral("good")), dw(10));
    // Each broken entry reads as absent instead of being guessed at.
    for (const char *n : {"shortDword", "badHex", "notHex", "untagged"})
        EXPECT_FALSE(s.value(QString(), QString::fromLatin1(n)).has_value()) << n;
}

// The files the installation keeps for itself lie beside the settings,
// readable by their owner only, and survive a new store on the same file;
// a name that could leave the folder is refused.
TEST_F(StoreFile, OwnFilesBesideTheSettings) {
    {
        QSettingsStore s(path());
        EXPECT_FALSE(s.ownFile(QStringLiteral("Verlauf_1.verlauf")).has_value());
        ASSERT_TRUE(s.setOwnFile(QStringLiteral("Verlauf_1.verlauf"), "erst"));
        ASSERT_TRUE(s.setOwnFile(QStringLiteral("Verlauf_1.verlauf"), "dann"));
        // Names with separators, a parent step, an empty name or a leading dot are refused.
        for (const char *bad : {"../x", "a/b", "", ".verlauf", "a\\b"})
            EXPECT_FALSE(s.setOwnFile(QString::fromLatin1(bad), "x")) << bad;
    }
    QSettingsStore again(path());
    EXPECT_EQ(again.ownFile(QStringLiteral("Verlauf_1.verlauf")), QByteArray("dann"));
    // Own files live in a folder named LQT-Dateien beside the settings file.
    const QString folder = QFileInfo(path()).absolutePath() + QStringLiteral("/LQT-Dateien");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Verlauf_1.verlauf"});
    // In Qt's permission flags, 0x0070 are the group bits and 0x0007 the others' bits; the mask
    // finds neither set.
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/Verlauf_1.verlauf")) & 0x0077, 0);
}

TEST(SettingsStoreCodec, RejectsWhatTheFileCannotHold) {
    QTemporaryDir dir;
    QSettingsStore s(dir.filePath(QStringLiteral("LQT.conf")));
    EXPECT_FALSE(
        s.setValue(QString(), QStringLiteral("n"), RegValue{RegType::DWord, QByteArray(3, '\0')}));
    EXPECT_FALSE(s.setValue(QString(), QStringLiteral("a/b"), dw(1)));
    EXPECT_FALSE(s.setValue(QString(), QStringLiteral(".key"), dw(1)));
    // "dword:" plus eight lowercase hex digits, most significant first, although dw holds the
    // bytes least significant first.
    EXPECT_EQ(QSettingsStore::encode(dw(0x02D0E8D0u)), QStringLiteral("dword:02d0e8d0"));
    // "hex:" plus two lowercase digits per byte, in stored order.
    EXPECT_EQ(QSettingsStore::encode(bin(QByteArray("\x01\xff", 2))), QStringLiteral("hex:01ff"));
}

} // namespace
