#pragma once
// The administrator password ("Chef-Passwort") and the program-start password.
//
// Passwords are kept in the settings only as salted, slow hashes
// (PBKDF2-HMAC-SHA256, a random 16-byte salt per password): the text values
// "pwHash" (administrator) and "psHash" (program start), each either
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// or "leer" for an empty password (no question). Older versions kept the
// passwords reversibly scrambled in the 11-byte blocks "pw" and "ps"; such a
// block is read once, replaced by its hash and removed. The old form is never
// written.
//
// The standard password, used while no password is stored, is "kolm". It is a
// setting as well: a hash record in "StdPwHash" replaces it.
//
// Comparison is exact (case-sensitive). An empty password means no question.

#include "platform/Prompts.h"
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

constexpr int kPasswortIterationen = 100000;
constexpr int kPasswortRecordSize = 11;

// "kolm": the password in force while none is stored.
QString StandardPasswortText();

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

// The old 11-byte password block: bytes 0..9 the text (Windows-1252, zero
// terminated), byte 10 the key. Scrambling picks a random key from 50 to 249;
// unscrambling reverses it and sets the last byte to 0.
void ScramblePasswort(QByteArray &buf);
void ScramblePasswort(QByteArray &buf, quint8 key);
void UnscramblePasswort(QByteArray &buf);
// An old block holding `text` (filled with 202, as the old writer did), scrambled.
QByteArray OldPasswortRecord(const QString &text, quint8 key);

// One password as the program holds it.
class TPasswort {
public:
    TPasswort() = default; // the empty password
    // Kept as text in memory only (the standard password "kolm").
    static TPasswort Klartext(const QString &text);
    // Hashed with a fresh random salt.
    static TPasswort Neu(const QString &text, int iterations = kPasswortIterationen);
    // From the stored text form; nullopt when it is not a valid record.
    static std::optional<TPasswort> FromRecord(const QString &record);

    bool IsEmpty() const { return m_kind == Kind::Leer; }
    bool Matches(const QString &typed) const;
    // The stored text form (only for hashed and empty passwords; a text-only
    // password gives an empty string).
    QString Record() const;
    bool IsHashed() const { return m_kind == Kind::Hash; }

private:
    enum class Kind { Leer, Text, Hash };
    Kind m_kind = Kind::Leer;
    QString m_text;
    QByteArray m_salt, m_hash;
    int m_iterations = 0;
};

struct TPasswoerter {
    TPasswort ChefPasswort = TPasswort::Klartext(StandardPasswortText());
    TPasswort ProgrammstartPasswort = TPasswort::Klartext(StandardPasswortText());
    TPasswort StandardPasswort = TPasswort::Klartext(StandardPasswortText());
    // Work factor of new hashes (tests use a small one).
    int Iterationen = kPasswortIterationen;
};

enum class PasswortArt { Chef, Programmstart };

// Reads both passwords when the program's key exists (else both stay at the
// standard password). An old scrambled block is turned into a hash record and
// removed; a failure to store the hash is reported through `prompts` (when
// given) and leaves the old block in place.
void ReadPasswoerter(TPasswoerter &pw, SettingsStore &store, Prompts *prompts);

// Stores one password as a hash record (the empty password as "leer") and
// removes an old block of the same password. A failure is reported through
// `prompts` (when given) with "Das Passwort konnte nicht gespeichert werden."
bool WritePasswort(SettingsStore &store, PasswortArt art, const TPasswort &value, Prompts *prompts);

// Stores several passwords together: either every one is stored, or the
// store is left as it was (a write that fails after others succeeded takes
// those back). A failure is reported once, as with WritePasswort.
bool WritePasswoerter(SettingsStore &store, const QList<QPair<PasswortArt, TPasswort>> &values,
                      Prompts *prompts);

// Sets a password in memory and stores it (hashed with pw.Iterationen).
// The password holds for this run even when storing fails (which is reported).
bool SetPasswort(TPasswoerter &pw, SettingsStore &store, PasswortArt art, const QString &text,
                 Prompts *prompts);

// The texts of the password question.
QString PasswortCaption(bool isProgrammstart);
QString PasswortPrompt(bool isProgrammstart);

// Whether a typed password lets the user go on: at program start the start
// password or the administrator password, else the administrator password.
bool PasswortPasst(const TPasswoerter &pw, const QString &typed, bool isProgrammstart);

// Asks for the password when the relevant one is not empty, repeating after
// "falsches Passwort!" until it is right or the question is cancelled.
bool AskPasswort(const TPasswoerter &pw, Prompts &prompts, bool isProgrammstart);

// The start of the program: reads the passwords and asks for the start password.
// False: the program ends at once.
bool StartPasswortCheck(TPasswoerter &pw, SettingsStore &store, Prompts &prompts);
