// The change of the administrator password.

#include "platform/QSettingsStore.h"
#include "records/Passwords.h"
#include "settings/ChangePwLogic.h"
#include "tests/support/FakePrompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Turns a UTF-16 literal into a QString, so prompt texts containing umlauts compare character for
// character with what the logic shows.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
// The question asked before an empty administrator password is accepted; the tests answer it with
// No in one case and Yes in another.
const QString kLeerFrage = S(u"Bei leerem Passwort erfolgt keine Passwortabfrage, Sie verzichten "
                             u"dann auf Sicherheit. Möchten Sie trotzdem fortfahren?");
// The note expected after the empty password is confirmed while a start password is still set;
// when the start password is already empty, no note is expected.
const QString kStartGeloescht =
    S(u"Weil das Chef-Passwort leer ist, wird auch das Programmstart-Passwort gelöscht.");

// Refuses every write of one value name.
class RefusingStore : public MemorySettingsStore {
public:
    // The refused name is compared on every setValue, so a test can let some values be written and
    // make a later one fail.
    explicit RefusingStore(QString refused) : refused(std::move(refused)) {}
    bool setValue(const QString &k, const QString &n, const RegValue &v) override {
        // A refused name returns false before the base store is touched, so its old value stays as
        // it was.
        return n != refused && MemorySettingsStore::setValue(k, n, v);
    }
    QString refused;
};

// Settings on disk that refuse every change (a write-protected settings file).
class WriteProtected : public SettingsStore {
public:
    // Reads pass through to the wrapped store, while creating a key, writing and removing all
    // report failure, so the disk file keeps what it held.
    explicit WriteProtected(SettingsStore &disk) : disk(disk) {}
    bool keyExists(const QString &k) const override { return disk.keyExists(k); }
    bool createKey(const QString &) override { return false; }
    std::optional<RegValue> value(const QString &k, const QString &n) const override {
        return disk.value(k, n);
    }
    bool setValue(const QString &, const QString &, const RegValue &) override { return false; }
    bool removeValue(const QString &, const QString &) override { return false; }
    SettingsStore &disk;
};

struct ChangePw : ::testing::Test {
    FakePrompts prompts;
    MemorySettingsStore store;
    TPasswoerter pw;
    // Each test starts with administrator password "chef" and start password "start", both in
    // memory and in the store; Iterationen is set before either is stored.
    void SetUp() override {
        pw.Iterationen = 2;
        ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Chef, QStringLiteral("chef"), nullptr));
        ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Programmstart, QStringLiteral("start"),
                                nullptr));
    }
    // Passes false as the first argument, which the first test shows is the Ok path; true is Enter
    // in the first field. Without a store argument it uses the fixture's store.
    ChangePwSchritt ok(const QString &a, const QString &b, SettingsStore *s = nullptr) {
        return ChangePwOk(false, a, b, pw, s ? *s : store, prompts);
    }
    // Reads the passwords back from a store into a fresh record, to check what was really written
    // rather than what is held in memory.
    TPasswoerter reread(SettingsStore &s) {
        TPasswoerter r;
        ReadPasswoerter(r, s, nullptr);
        return r;
    }
};
} // namespace

TEST_F(ChangePw, EnterInTheFirstFieldMovesOnAndAMismatchEmptiesBoth) {
    // Enter in the first field only moves focus (ZuEdit3) and shows nothing; the mismatch message
    // appears only on Ok.
    EXPECT_EQ(ChangePwOk(true, QStringLiteral("neu"), QString(), pw, store, prompts),
              ChangePwSchritt::ZuEdit3);
    EXPECT_TRUE(prompts.shown.empty());
    prompts.expect(S(u"Die eingegebenen Passwörter stimmen nicht überein."));
    EXPECT_EQ(ok(QStringLiteral("neu"), QStringLiteral("neo")), ChangePwSchritt::Leeren);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("chef")));
}

TEST_F(ChangePw, ANewPasswordIsStoredAndLeavesTheStartPasswordAlone) {
    EXPECT_EQ(ok(QStringLiteral("neu"), QStringLiteral("neu")), ChangePwSchritt::Gespeichert);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("neu")));
    const TPasswoerter r = reread(store);
    EXPECT_TRUE(r.ChefPasswort.Matches(QStringLiteral("neu")));
    EXPECT_TRUE(r.ProgrammstartPasswort.Matches(QStringLiteral("start")));
    EXPECT_FALSE(store.value(QString(), "pw").has_value()); // never the scrambled form
}

TEST_F(ChangePw, AnEmptyPasswordAsksFirstAndThenEmptiesTheStartPasswordToo) {
    prompts.expectFull({kLeerFrage, MsgButton::No, S(u"Achtung!"), MsgButtons::YesNo, std::nullopt});
    // Answering No returns to the first field and leaves the stored password untouched.
    EXPECT_EQ(ok(QString(), QString()), ChangePwSchritt::ZurueckEdit2);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("chef")));

    prompts.expect(kLeerFrage, MsgButton::Yes);
    prompts.expectFull({kStartGeloescht, MsgButton::Ok, S(u"Hinweis"), std::nullopt, std::nullopt});
    // After Yes, both passwords are emptied together, in memory and in the store.
    EXPECT_EQ(ok(QString(), QString()), ChangePwSchritt::Gespeichert);
    EXPECT_TRUE(pw.ChefPasswort.IsEmpty());
    EXPECT_TRUE(pw.ProgrammstartPasswort.IsEmpty());
    const TPasswoerter r = reread(store);
    EXPECT_TRUE(r.ChefPasswort.IsEmpty());
    EXPECT_TRUE(r.ProgrammstartPasswort.IsEmpty());
}

TEST_F(ChangePw, AnEmptyPasswordWithoutAStartPasswordShowsNoNote) {
    // The start password is emptied first, so only the question is expected and no note.
    ASSERT_TRUE(SetPasswort(pw, store, PasswortArt::Programmstart, QString(), nullptr));
    prompts.expect(kLeerFrage, MsgButton::Yes);
    EXPECT_EQ(ok(QString(), QString()), ChangePwSchritt::Gespeichert);
    EXPECT_TRUE(reread(store).ChefPasswort.IsEmpty());
}

TEST_F(ChangePw, AStoreThatRefusesWritesKeepsTheOldPasswordAfterARestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LQT.ini"));
    // A real ini file in a temporary folder, so that reopening it below reads what actually
    // reached disk.
    QSettingsStore disk(file);
    ASSERT_TRUE(SetPasswort(pw, disk, PasswortArt::Chef, QStringLiteral("chef"), nullptr));
    WriteProtected refusing(disk);
    prompts.expect(QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
    EXPECT_EQ(ok(QStringLiteral("neu"), QStringLiteral("neu"), &refusing),
              ChangePwSchritt::Fehlgeschlagen);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("chef")));
    // A second QSettingsStore on the same file acts like a program restart.
    QSettingsStore restarted(file);
    EXPECT_TRUE(reread(restarted).ChefPasswort.Matches(QStringLiteral("chef")));
    EXPECT_FALSE(reread(restarted).ChefPasswort.Matches(QStringLiteral("neu")));
}

TEST_F(ChangePw, BothPasswordsAreStoredOrNeither) {
    // Only values named psHash are refused, so the administrator password is written first and a
    // later write fails.
    RefusingStore half(QStringLiteral("psHash"));
    ASSERT_TRUE(SetPasswort(pw, half, PasswortArt::Chef, QStringLiteral("chef"), nullptr));
    half.setValue(QString(), QStringLiteral("ps"), RegValue{RegType::Binary,
                                                           OldPasswortRecord("start", 77)});
    pw.ProgrammstartPasswort = TPasswort::Klartext(QStringLiteral("start"));
    prompts.expect(kLeerFrage, MsgButton::Yes);
    prompts.expect(kStartGeloescht);
    prompts.expect(QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
    // Expected: the failed second write means neither password changes in memory, and the
    // administrator value already written is restored in the store.
    EXPECT_EQ(ok(QString(), QString(), &half), ChangePwSchritt::Fehlgeschlagen);
    EXPECT_TRUE(pw.ChefPasswort.Matches(QStringLiteral("chef")));
    EXPECT_FALSE(pw.ProgrammstartPasswort.IsEmpty());
    // The administrator password written first was taken back.
    MemorySettingsStore copy = half;
    const TPasswoerter r = reread(copy);
    EXPECT_TRUE(r.ChefPasswort.Matches(QStringLiteral("chef")));
}
