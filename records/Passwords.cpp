/*
 * Stores and checks the program's passwords: a boss password, an optional start password and a
 * standard one. Each password is a TPasswort that is empty, plain text, or a salted
 * PBKDF2-HMAC-SHA256 hash. Hashes are written to the settings store as
 * "pbkdf2-sha256$<iterations>$<salt>$<hash>" records. ReadPasswoerter also reads the older
 * reversible scrambled block, converts it into such a record and removes the old value. The
 * password dialog lets either the boss password or, at startup, the start password through.
 */
#include "records/Passwords.h"

#include "platform/CodePage.h"
#include "records/RegFunc.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Record text meaning "no password", kept apart from the empty string, which Record returns for
// plain text that must not be stored.
const QString kLeer = QStringLiteral("leer");
constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
// A stored work factor above this is not taken (it would hang every check).
constexpr int kMaxIterationen = 10000000;

// Name of the hash record for each kind of password; oldName gives the name of the old scrambled
// block of the same kind.
QString hashName(PasswortArt art) {
    return art == PasswortArt::Chef ? QStringLiteral("pwHash") : QStringLiteral("psHash");
}
QString oldName(PasswortArt art) {
    return art == PasswortArt::Chef ? QStringLiteral("pw") : QStringLiteral("ps");
}

// Returns false at once when the sizes differ. Otherwise it visits every byte and combines the
// differences, instead of stopping at the first one.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// XOR with a keyed stream, so running it twice with the same key restores the bytes; the last byte
// is left alone because it holds the key.
void scrambleLoop(QByteArray &buf, quint8 key) {
    int k = key;
    for (qsizetype i = buf.size() - 2; i >= 0; --i) {
        // Example: at i = 10, t = 27, so with k = 100 that byte is XORed with 127; k then becomes
        // 105 for the byte before it.
        const int t = int(i) * 27 / 10; // i * 2.7, truncated
        buf[i] = char(quint8(buf[i]) ^ quint8((k + (t % 256)) & 0xFF));
        k = (k + 5) % 247;
    }
}

void report(Prompts *prompts, const QString &text) {
    if (prompts)
        prompts->message(
            {text, QStringLiteral("Hinweis"), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

// Maps the kind to the TPasswoerter member that holds it; every kind other than Chef selects the
// start password.
TPasswort *slot(TPasswoerter &pw, PasswortArt art) {
    return art == PasswortArt::Chef ? &pw.ChefPasswort : &pw.ProgrammstartPasswort;
}

// One password from the open key: the hash record, else an old block (turned
// into a hash record), else the standard password.
void readOne(TPasswoerter &pw, SettingsStore &store, const RegKey &key, PasswortArt art,
             Prompts *prompts) {
    // Checked before anything is changed, so a leftover old block can be removed once a hash
    // record has been read.
    TPasswort &target = *slot(pw, art);
    const bool oldPresent = store.value(key.subkey(), oldName(art)).has_value();
    if (auto p = TPasswort::FromRecord(RegReadString(key, hashName(art), QString()))) {
        target = *p;
        if (oldPresent) { // left over from an interrupted change: drop the reversible form
            RegKey w;
            if (RegCreateKeyWrite(w, store, RegKeyPath()))
                RegDeleteValue(w, oldName(art));
        }
        return;
    }
    // No hash record (or an unreadable one): the old binary block is tried next, and only if that
    // is missing too does the standard password apply.
    QByteArray buf(kPasswortRecordSize, '\0');
    if (!RegReadBinary(key, oldName(art), buf.data(), kPasswortRecordSize)) {
        target = pw.StandardPasswort;
        return;
    }
    // Every stored block is taken, also a start-password block whose scrambled
    // first byte happens to be 0.
    UnscramblePasswort(buf);
    // UnscramblePasswort zeroes the last byte, so a NUL is always found and the text ends at the
    // first one; the bytes are in code page 1252.
    const QString text = CodePage::fromCp1252(buf.left(buf.indexOf('\0')));
    // An empty stored text becomes the empty password; its record is "leer", so it can still be
    // written.
    const TPasswort hashed = text.isEmpty() ? TPasswort() : TPasswort::Neu(text, pw.Iterationen);
    if (WritePasswort(store, art, hashed, nullptr)) {
        target = hashed;
    } else {
        // When the hash cannot be written, the text is kept only in memory; its record is empty,
        // so WritePasswort never stores it.
        target = TPasswort::Klartext(text);
        report(prompts, QStringLiteral("Das gespeicherte Passwort konnte nicht in die geschützte "
                                       "Form umgestellt werden."));
    }
}

} // namespace

QString StandardPasswortText() {
    return QStringLiteral("kolm");
}

// PBKDF2 with HMAC-SHA256, keyed by the password. Each 32-byte block i is the XOR of U1…Uc, where
// U1 = HMAC(salt ‖ i as 4 big-endian bytes) and each later U is the HMAC of the one before. Blocks
// are joined and cut to `length`; 32 bytes need one block. A length of 0 or less gives an empty
// result, and iterations of 1 or less use U1 only.
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray index(4, '\0');
        index[0] = char(block >> 24);
        index[1] = char(block >> 16);
        index[2] = char(block >> 8);
        index[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

void ScramblePasswort(QByteArray &buf) {
    // The key is drawn from 50 to 249 and stored in the last byte, so UnscramblePasswort needs no
    // key of its own.
    ScramblePasswort(buf, quint8(QRandomGenerator::global()->bounded(50, 250)));
}

void ScramblePasswort(QByteArray &buf, quint8 key) {
    if (buf.isEmpty())
        return;
    buf[buf.size() - 1] = char(key);
    scrambleLoop(buf, key);
}

// Reads the key from the last byte, runs the same XOR loop, then zeroes the key byte so the text
// is NUL-terminated.
void UnscramblePasswort(QByteArray &buf) {
    if (buf.isEmpty())
        return;
    scrambleLoop(buf, quint8(buf[buf.size() - 1]));
    buf[buf.size() - 1] = '\0';
}

// Builds an old-style block with a fixed key. The text is cut to leave room for the key byte, and
// a NUL follows it only when it is shorter than that room. For "abc" the block holds a, b, c, 0,
// then filler, then the key.
QByteArray OldPasswortRecord(const QString &text, quint8 key) {
    QByteArray buf(kPasswortRecordSize, char(202));
    const QByteArray t = CodePage::toCp1252(text).left(kPasswortRecordSize - 1);
    std::copy(t.begin(), t.end(), buf.begin());
    if (t.size() < kPasswortRecordSize - 1)
        buf[t.size()] = '\0';
    ScramblePasswort(buf, key);
    return buf;
}

TPasswort TPasswort::Klartext(const QString &text) {
    TPasswort p;
    if (!text.isEmpty()) {
        p.m_kind = Kind::Text;
        p.m_text = text;
    }
    return p;
}

TPasswort TPasswort::Neu(const QString &text, int iterations) {
    TPasswort p;
    if (text.isEmpty())
        return p;
    p.m_kind = Kind::Hash;
    // The work factor is clamped to 1…kMaxIterationen, the same range FromRecord accepts, so every
    // hash made here can be read back.
    p.m_iterations = qBound(1, iterations, kMaxIterationen);
    p.m_salt.resize(kSaltSize);
    // The 16-byte salt comes from the system random source, so the same text gives a different
    // record each time.
    QRandomGenerator::system()->generate(p.m_salt.begin(), p.m_salt.end());
    p.m_hash = Pbkdf2Sha256(text.toUtf8(), p.m_salt, p.m_iterations, kHashSize);
    return p;
}

// Accepts "leer" or exactly four '$'-separated parts. Any other scheme, an iteration count out of
// range, bad Base64, an empty salt or a hash that is not 32 bytes gives nullopt, and the caller
// falls back.
std::optional<TPasswort> TPasswort::FromRecord(const QString &record) {
    if (record == kLeer)
        return TPasswort();
    const QStringList parts = record.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterationen)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashSize)
        return std::nullopt;
    TPasswort p;
    p.m_kind = Kind::Hash;
    p.m_iterations = iterations;
    p.m_salt = salt.decoded;
    p.m_hash = hash.decoded;
    return p;
}

bool TPasswort::Matches(const QString &typed) const {
    switch (m_kind) {
    case Kind::Leer:
        return typed.isEmpty();
    case Kind::Text:
        return typed == m_text;
    case Kind::Hash:
        // Derives with the stored salt and iteration count to the stored hash length, then
        // compares with sameBytes.
        return sameBytes(Pbkdf2Sha256(typed.toUtf8(), m_salt, m_iterations, int(m_hash.size())),
                         m_hash);
    }
    return false;
}

// Plain text gives an empty record, which WritePasswort refuses, so the reversible form is never
// written.
QString TPasswort::Record() const {
    switch (m_kind) {
    case Kind::Leer:
        return kLeer;
    case Kind::Text:
        return QString();
    case Kind::Hash:
        return kScheme + u'$' + QString::number(m_iterations) + u'$' +
               QString::fromLatin1(m_salt.toBase64()) + u'$' +
               QString::fromLatin1(m_hash.toBase64());
    }
    return QString();
}

void ReadPasswoerter(TPasswoerter &pw, SettingsStore &store, Prompts *prompts) {
    RegKey key;
    if (!RegOpenKeyRead(key, store, RegKeyPath()))
        return;
    // Replaces the standard password only with a valid, non-empty record. This runs before
    // readOne, because readOne falls back to pw.StandardPasswort.
    if (auto standard =
            TPasswort::FromRecord(RegReadString(key, QStringLiteral("StdPwHash"), QString()));
        standard && !standard->IsEmpty())
        pw.StandardPasswort = *standard;
    readOne(pw, store, key, PasswortArt::Chef, prompts);
    readOne(pw, store, key, PasswortArt::Programmstart, prompts);
    RegCloseKey(key);
}

bool WritePasswort(SettingsStore &store, PasswortArt art, const TPasswort &value,
                   Prompts *prompts) {
    const QString record = value.Record();
    RegKey key;
    // An empty record (plain text) fails here before the store is opened. The old block is removed
    // only after the hash record was written.
    bool ok = !record.isEmpty() && RegCreateKeyWrite(key, store, RegKeyPath()) &&
              RegWriteString(key, hashName(art), record);
    if (ok && store.value(key.subkey(), oldName(art)))
        RegDeleteValue(key, oldName(art)); // a leftover is dropped at the next start
    RegCloseKey(key);
    if (!ok)
        report(prompts, QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
    return ok;
}

// Writes several passwords as a group. If one fails, every value they touch, hash records and old
// blocks alike, is put back as it was.
bool WritePasswoerter(SettingsStore &store, const QList<QPair<PasswortArt, TPasswort>> &values,
                      Prompts *prompts) {
    // What the store holds now, to put back when a later write fails.
    struct Held {
        QString name;
        std::optional<RegValue> value;
    };
    QList<Held> before;
    const QString sub = QString(); // the program's key
    for (const auto &v : values)
        for (const QString &n : {hashName(v.first), oldName(v.first)})
            before.append({n, store.keyExists(sub) ? store.value(sub, n) : std::nullopt});
    bool ok = true;
    for (const auto &v : values)
        if (!WritePasswort(store, v.first, v.second, nullptr)) {
            ok = false;
            break;
        }
    if (!ok) {
        for (const Held &h : before) {
            if (h.value)
                store.setValue(sub, h.name, *h.value);
            else
                store.removeValue(sub, h.name);
        }
        report(prompts, QStringLiteral("Das Passwort konnte nicht gespeichert werden."));
    }
    return ok;
}

// Sets the in-memory password before writing, so it applies for this run even if saving fails; the
// return value tells whether it was stored.
bool SetPasswort(TPasswoerter &pw, SettingsStore &store, PasswortArt art, const QString &text,
                 Prompts *prompts) {
    const TPasswort value = TPasswort::Neu(text, pw.Iterationen);
    *slot(pw, art) = value;
    return WritePasswort(store, art, value, prompts);
}

QString PasswortCaption(bool isProgrammstart) {
    return isProgrammstart ? QStringLiteral("Programmstart") : QStringLiteral("Chef-Passwort");
}

QString PasswortPrompt(bool isProgrammstart) {
    return isProgrammstart
               ? QStringLiteral(
                     "Geben Sie das Passwort ein, um mit diesem Programm arbeiten zu können:")
               : QStringLiteral(
                     "Geben Sie das Passwort ein, um die beabsichtigten Aktionen durchzuführen:");
}

// The boss password is accepted everywhere; the start password is accepted only at program start.
bool PasswortPasst(const TPasswoerter &pw, const QString &typed, bool isProgrammstart) {
    if (isProgrammstart && pw.ProgrammstartPasswort.Matches(typed))
        return true;
    return pw.ChefPasswort.Matches(typed);
}

bool AskPasswort(const TPasswoerter &pw, Prompts &prompts, bool isProgrammstart) {
    const TPasswort &relevant = isProgrammstart ? pw.ProgrammstartPasswort : pw.ChefPasswort;
    // No password of the needed kind means no prompt at all, even if the boss password is set.
    if (relevant.IsEmpty())
        return true;
    // Asks again after each wrong entry; only a correct password (true) or a cancelled dialog
    // (false) ends the loop.
    for (;;) {
        const auto typed =
            prompts.password(PasswortCaption(isProgrammstart), PasswortPrompt(isProgrammstart));
        if (!typed)
            return false;
        if (PasswortPasst(pw, *typed, isProgrammstart))
            return true;
        prompts.message({QStringLiteral("falsches Passwort!"), QStringLiteral("Hinweis"),
                         MsgIcon::None, MsgButtons::Ok, MsgButton::None});
    }
}

// The passwords must be read before asking, because AskPasswort only checks what is already in
// `pw`.
bool StartPasswortCheck(TPasswoerter &pw, SettingsStore &store, Prompts &prompts) {
    ReadPasswoerter(pw, store, &prompts);
    return AskPasswort(pw, prompts, true);
}
