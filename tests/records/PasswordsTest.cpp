/*
 * Tests how passwords are derived, stored and asked for. Pbkdf2Sha256 and the old scrambled
 * 11-byte record are checked on their own, then TPasswort's text record. The fixture then drives
 * ReadPasswoerter, SetPasswort, AskPasswort and StartPasswortCheck against an in-memory settings
 * store and scripted prompts. Reading turns old scrambled records into hash records, deletes the
 * old ones, and falls back to the standard password wherever nothing readable is stored. The last
 * test repeats the migration with a real settings file and checks the file's text.
 */
#include "records/Passwords.h"

#include "platform/QSettingsStore.h"
#include "records/RegFunc.h"
#include "tests/support/FakePrompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Text of the message box shown after each wrong answer; the Ask tests expect it once per wrong
// answer.
const QString kWrong = QStringLiteral("falsches Passwort!");

// The whole request a wrong answer is expected to produce; the Ask tests compare only its buttons
// and caption with what was shown.
MessageRequest wrongBox() {
    return {kWrong, QStringLiteral("Hinweis"), MsgIcon::None, MsgButtons::Ok, MsgButton::None};
}

// Fixed expected digests for password "password" and salt "salt" at 1, 2 and 4096 iterations, each
// 32 bytes long.
TEST(Pbkdf2, KnownVectors) {
    const QByteArray pw("password"), salt("salt");
    EXPECT_EQ(Pbkdf2Sha256(pw, salt, 1, 32).toHex(),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(Pbkdf2Sha256(pw, salt, 2, 32).toHex(),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(Pbkdf2Sha256(pw, salt, 4096, 32).toHex(),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Longer than one block.
    EXPECT_EQ(Pbkdf2Sha256(pw, salt, 2, 40).left(32), Pbkdf2Sha256(pw, salt, 2, 32));
}

// An old record is 11 bytes: text first, then filler, with the key byte last.
TEST(OldPasswortRecord, ScrambleRoundTrip) {
    // Ten characters fill the text part; the 11th byte ends the text after unscrambling.
    QByteArray buf = OldPasswortRecord(QStringLiteral("Zehnzeiche"), 90);
    // The key byte stays unscrambled in the last position, so unscrambling can read it back from
    // the record itself.
    EXPECT_EQ(quint8(buf[10]), 90);
    // Unscrambling overwrites the key byte with a zero, which is why the expected buffer ends in
    // '\0'.
    UnscramblePasswort(buf);
    EXPECT_EQ(buf, QByteArray("Zehnzeiche\0", 11));

    // Different key bytes give different records that read back the same.
    QByteArray a = OldPasswortRecord(QStringLiteral("kolm"), 50);
    QByteArray b = OldPasswortRecord(QStringLiteral("kolm"), 249);
    EXPECT_NE(a, b);
    // Byte 9 is scrambled first, with the key plus 9 * 2.7 truncated; byte 0
    // last, with the key advanced nine times by 5.
    EXPECT_EQ(quint8(a[9]), 202 ^ (50 + 24));
    // Nine steps of 5 give 45, so byte 0 is 'k' XOR 95.
    EXPECT_EQ(quint8(a[0]), 'k' ^ (50 + 45));
    UnscramblePasswort(a);
    UnscramblePasswort(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.left(5), QByteArray("kolm\0", 5));

    // The record is scrambled 50 times so that the chosen key byte is checked against the 50..249
    // range on many calls, in case it differs from call to call.
    for (int i = 0; i < 50; ++i) {
        QByteArray r(11, char(202));
        r[0] = 'x';
        r[1] = '\0';
        ScramblePasswort(r);
        EXPECT_GE(quint8(r[10]), 50);
        EXPECT_LE(quint8(r[10]), 249);
    }
}

// A hash record reads "pbkdf2-sha256$<iterations>$<salt>$<hash>" and never holds the clear text.
// Matching is case-sensitive and needs the whole password.
TEST(TPasswort, HashRecordRoundTrip) {
    const TPasswort p = TPasswort::Neu(QStringLiteral("Geheim1"), 50);
    EXPECT_TRUE(p.IsHashed());
    EXPECT_FALSE(p.IsEmpty());
    EXPECT_TRUE(p.Matches(QStringLiteral("Geheim1")));
    EXPECT_FALSE(p.Matches(QStringLiteral("geheim1")));
    EXPECT_FALSE(p.Matches(QStringLiteral("Geheim")));
    EXPECT_FALSE(p.Record().contains(QStringLiteral("Geheim1")));
    EXPECT_TRUE(p.Record().startsWith(QStringLiteral("pbkdf2-sha256$50$")));

    // Parsing the record must give back an equal checker without the clear text.
    const auto q = TPasswort::FromRecord(p.Record());
    ASSERT_TRUE(q.has_value());
    EXPECT_TRUE(q->Matches(QStringLiteral("Geheim1")));
    EXPECT_FALSE(q->Matches(QStringLiteral("GEHEIM1")));
    // A fresh salt every time.
    EXPECT_NE(TPasswort::Neu(QStringLiteral("Geheim1"), 50).Record(), p.Record());

    // "leer" is the record of the empty password, and an empty text also makes an empty password.
    EXPECT_TRUE(TPasswort::FromRecord(QStringLiteral("leer"))->IsEmpty());
    EXPECT_TRUE(TPasswort::Neu(QString()).IsEmpty());
    // Records that must be refused: empty text, a bare word, zero iterations, an empty salt, a
    // hash field that does not fit, and an unknown scheme name.
    for (const char *bad : {"", "kolm", "pbkdf2-sha256$0$c2FsdA==$AAAA", "pbkdf2-sha256$10$$AAAA",
                            "pbkdf2-sha256$10$c2FsdA==$AAAA", "md5$10$c2FsdA==$AAAA"})
        EXPECT_FALSE(TPasswort::FromRecord(QString::fromLatin1(bad)).has_value()) << bad;
}

// The fixture shares one store and one set of prompts per test. SetUp lowers the iteration count
// to 10, which keeps hashing cheap and shows up as "$10$" in every record written.
struct PasswordsTest : ::testing::Test {
    MemorySettingsStore store;
    TPasswoerter pw;
    FakePrompts prompts;
    void SetUp() override { pw.Iterationen = 10; }
    void withKey() { ASSERT_TRUE(store.createKey()); }
    // Writes an old scrambled record as a binary value at the store's top level and creates the
    // key first if needed.
    void putOld(const char *name, const QString &text, quint8 key) {
        store.createKey();
        store.setValue(QString(), QString::fromLatin1(name),
                       RegValue{RegType::Binary, OldPasswortRecord(text, key)});
    }
    // Reads a raw value back, so tests can see exactly what was stored or deleted.
    std::optional<RegValue> val(const char *name) {
        return store.value(QString(), QString::fromLatin1(name));
    }
};

// With no key at all, both passwords become the standard one, "kolm".
TEST_F(PasswordsTest, StandardPasswordWithoutAnyStoredOne) {
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("kolm")));
    EXPECT_TRUE(pw.ProgrammstartPasswort.Matches(QStringLiteral("kolm")));

    withKey(); // key present, records missing: the standard password as well
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("kolm")));
    EXPECT_FALSE(pw.ChefPasswort.Matches(QStringLiteral("Kolm")));

    // The standard password is a setting of its own.
    store.setValue(
        QString(), QStringLiteral("StdPwHash"),
        RegValue{RegType::String, TPasswort::Neu(QStringLiteral("schule"), 10).Record().toUtf8()});
    // A fresh TPasswoerter shows that the stored standard password replaces "kolm" for both
    // passwords.
    TPasswoerter fresh;
    ReadPasswoerter(fresh, store, &prompts);
    EXPECT_TRUE(fresh.ChefPasswort.Matches(QStringLiteral("schule")));
    EXPECT_FALSE(fresh.ChefPasswort.Matches(QStringLiteral("kolm")));
    EXPECT_TRUE(fresh.ProgrammstartPasswort.Matches(QStringLiteral("schule")));
}

// Neither the hash record "kaputt" nor the 12-byte block is accepted. Each falls back to the
// standard password, so a damaged store never leaves the program unprotected.
TEST_F(PasswordsTest, UnreadableRecordGivesTheStandardPasswordNeverAnEmptyOne) {
    withKey();
    store.setValue(QString(), QStringLiteral("pwHash"), RegValue{RegType::String, "kaputt"});
    store.setValue(QString(), QStringLiteral("ps"), RegValue{RegType::Binary, QByteArray(12, 'x')});
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_FALSE(pw.ChefPasswort.IsEmpty());
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("kolm")));
    EXPECT_TRUE(pw.ProgrammstartPasswort.Matches(QStringLiteral("kolm")));
}

// Migration: each readable old record gives a string hash record under "<name>Hash", and the old
// value is then deleted.
TEST_F(PasswordsTest, OldRecordsAreReplacedByHashes) {
    putOld("pw", QStringLiteral("Chef"), 77);
    // The start password's scrambled first byte is 0 here (first letter equals the key);
    // it is taken like any other record.
    putOld("ps", QStringLiteral("sesam"), quint8('s' - 45));
    // 's' is 115, so the key is 70 and byte 0 becomes 115 XOR (70 + 45) = 0.
    ASSERT_EQ(val("ps")->data[0], '\0');

    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("Chef")));
    EXPECT_TRUE(pw.ProgrammstartPasswort.Matches(QStringLiteral("sesam")));
    EXPECT_FALSE(val("pw").has_value());
    EXPECT_FALSE(val("ps").has_value());
    for (const char *name : {"pwHash", "psHash"}) {
        ASSERT_TRUE(val(name).has_value()) << name;
        EXPECT_EQ(int(val(name)->type), int(RegType::String));
        EXPECT_TRUE(val(name)->data.startsWith("pbkdf2-sha256$10$"));
    }

    // The next start reads the hashes.
    TPasswoerter next;
    ReadPasswoerter(next, store, &prompts);
    EXPECT_TRUE(next.ChefPasswort.IsHashed());
    EXPECT_TRUE(next.ChefPasswort.Matches(QStringLiteral("Chef")));
    EXPECT_TRUE(next.ProgrammstartPasswort.Matches(QStringLiteral("sesam")));
}

// An old record with no text migrates to "leer". An empty start password lets AskPasswort succeed
// without asking.
TEST_F(PasswordsTest, OldEmptyRecordBecomesEmptyPassword) {
    putOld("ps", QString(), 120);
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ProgrammstartPasswort.IsEmpty());
    EXPECT_EQ(val("psHash")->data, QByteArray("leer"));
    EXPECT_TRUE(AskPasswort(pw, prompts, true)); // no question
}

// With writes failing, the one message above is expected. The old record stays readable and no
// hash is written, so nothing is lost.
TEST_F(PasswordsTest, FailedMigrationIsReportedAndKeepsTheOldRecord) {
    putOld("pw", QStringLiteral("Chef"), 77);
    store.failWrites = true;
    prompts.expectFull(
        {QStringLiteral("Das gespeicherte Passwort konnte nicht in die geschützte Form "
                        "umgestellt werden."),
         MsgButton::Ok, QStringLiteral("Hinweis"), MsgButtons::Ok, std::nullopt});
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("Chef")));
    EXPECT_TRUE(val("pw").has_value());
    EXPECT_FALSE(val("pwHash").has_value());
}

// When a hash and an old record exist together, the hash is used and the old record is deleted on
// reading.
TEST_F(PasswordsTest, HashWinsOverALeftoverOldRecordWhichIsDropped) {
    withKey();
    ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Chef, QStringLiteral("neu"), &prompts));
    putOld("pw", QStringLiteral("alt"), 60);
    TPasswoerter next;
    ReadPasswoerter(next, store, &prompts);
    EXPECT_TRUE(next.ChefPasswort.Matches(QStringLiteral("neu")));
    EXPECT_FALSE(val("pw").has_value());
}

// Setting a password also deletes any old record of the same kind. An empty password is stored as
// "leer".
TEST_F(PasswordsTest, SettingPasswordsStoresOnlyHashes) {
    putOld("pw", QStringLiteral("alt"), 60);
    ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Chef, QStringLiteral("Neu!"), &prompts));
    EXPECT_FALSE(val("pw").has_value());
    EXPECT_FALSE(val("pwHash")->data.contains("Neu!"));
    ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Programmstart, QString(), &prompts));
    EXPECT_EQ(val("psHash")->data, QByteArray("leer"));
    TPasswoerter next;
    ReadPasswoerter(next, store, &prompts);
    EXPECT_TRUE(next.ChefPasswort.Matches(QStringLiteral("Neu!")));
    EXPECT_TRUE(next.ProgrammstartPasswort.IsEmpty());
}

// A failed write returns false and shows the message. The new password still applies in memory for
// the current run.
TEST_F(PasswordsTest, FailedWriteIsReported) {
    withKey();
    store.failWrites = true;
    prompts.expectFull({QStringLiteral("Das Passwort konnte nicht gespeichert werden."),
                        MsgButton::Ok, QStringLiteral("Hinweis"), MsgButtons::Ok, std::nullopt});
    EXPECT_FALSE(SetPasswort(pw, store, PasswortArt::Chef, QStringLiteral("x"), &prompts));
    // It holds for this run all the same.
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("x")));
}

// Answers are consumed in order. A wrong one shows kWrong and asks again under the same caption,
// and a cancel (nullopt) ends with false.
TEST_F(PasswordsTest, AskRepeatsUntilRightOrCancelled) {
    pw.ChefPasswort = TPasswort::Neu(QStringLiteral("Chef"), 10);
    prompts.passwordAnswers = {QStringLiteral("chef"), QStringLiteral("Chef")};
    prompts.expect(kWrong);
    EXPECT_TRUE(AskPasswort(pw, prompts, false));
    // The false argument means a protected action, which asks under the "Chef-Passwort" caption.
    EXPECT_EQ(prompts.passwordCaptions, std::vector<QString>({QStringLiteral("Chef-Passwort"),
                                                              QStringLiteral("Chef-Passwort")}));
    EXPECT_EQ(int(prompts.shown.at(0).buttons), int(wrongBox().buttons));
    EXPECT_EQ(prompts.shown.at(0).caption, wrongBox().caption);

    prompts.passwordAnswers = {QStringLiteral("falsch"), std::nullopt};
    prompts.expect(kWrong);
    EXPECT_FALSE(AskPasswort(pw, prompts, false));
}

// With true (the start question), either the start password or the administrator password opens
// the program.
TEST_F(PasswordsTest, StartQuestionTakesTheAdministratorPasswordToo) {
    pw.ChefPasswort = TPasswort::Neu(QStringLiteral("Chef"), 10);
    pw.ProgrammstartPasswort = TPasswort::Neu(QStringLiteral("Start"), 10);
    prompts.passwordAnswers = {QStringLiteral("Chef"), QStringLiteral("Start")};
    EXPECT_TRUE(AskPasswort(pw, prompts, true));
    EXPECT_TRUE(AskPasswort(pw, prompts, true));
    EXPECT_EQ(prompts.passwordCaptions.front(), QStringLiteral("Programmstart"));
    // The start password does not open protected actions.
    prompts.passwordAnswers = {QStringLiteral("Start"), std::nullopt};
    prompts.expect(kWrong);
    EXPECT_FALSE(AskPasswort(pw, prompts, false));
}

// Empty passwords pass both checks without a single question.
TEST_F(PasswordsTest, EmptyPasswordAsksNothing) {
    pw.ChefPasswort = TPasswort();
    pw.ProgrammstartPasswort = TPasswort();
    EXPECT_TRUE(AskPasswort(pw, prompts, false));
    EXPECT_TRUE(AskPasswort(pw, prompts, true));
    EXPECT_TRUE(prompts.passwordCaptions.empty());
}

// The old start record "Tor" is read and migrated, but "kolm" still passes. Nothing holds an
// administrator password, so it is the standard one, and the start question accepts it.
TEST_F(PasswordsTest, StartCheckReadsThenAsks) {
    putOld("ps", QStringLiteral("Tor"), 200);
    prompts.passwordAnswers = {QStringLiteral("kolm")}; // the administrator's standard password
    EXPECT_TRUE(StartPasswortCheck(pw, store, prompts));
    prompts.passwordAnswers = {std::nullopt};
    EXPECT_FALSE(StartPasswortCheck(pw, store, prompts));
}

// The same migration with a real settings file: the old record is written through one store, and
// that store's lifetime ends before a second store opens the file.
TEST(PasswordsFile, MigrationLeavesNoReversibleFormOnDisk) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LQT.conf"));
    {
        QSettingsStore store(file);
        store.setValue(QString(), QStringLiteral("pw"),
                       RegValue{RegType::Binary, OldPasswortRecord(QStringLiteral("Geheim"), 99)});
    }
    QSettingsStore store(file);
    TPasswoerter pw;
    pw.Iterationen = 10;
    FakePrompts prompts;
    ReadPasswoerter(pw, store, &prompts);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("Geheim")));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // No "pw" key may remain in the file's text, so the old reversible form is gone from disk.
    EXPECT_FALSE(text.contains("pw=")) << text.constData();
    // In the file, the string value is written with an "sz:" prefix before the hash record.
    EXPECT_TRUE(text.contains("pwHash=\"sz:pbkdf2-sha256$10$")) << text.constData();

    TPasswoerter next;
    ReadPasswoerter(next, store, &prompts);
    EXPECT_TRUE(next.ChefPasswort.Matches(QStringLiteral("Geheim")));
    // No start record was ever stored, so the start password is the standard one.
    EXPECT_TRUE(next.ProgrammstartPasswort.Matches(QStringLiteral("kolm")));
}

} // namespace
