/*
 * Reads, writes and orders book sets and their copies, and finds sets by signature. A set's copies
 * are kept in the order CompareExemplare gives: copies not in stock come first, sorted by
 * borrower, and in-stock copies follow. Lending and returning re-sort the list, and
 * CountAusgeliehen, CollectAusleihen and the lender summary behind MayBeLentTo all depend on that
 * order. From version 6 on, a copy without a comment is a fixed 13-byte record, which SaveToStream
 * writes in one piece and the set reader takes in one step; any other copy is read field by field,
 * including the older layouts. The signature index and the lender summary are caches that are
 * rebuilt when the list's change count differs from the one stored with them.
 */
#include "records/UBuch.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

// A copy fills one cache line (its pool slots start on one).
static_assert(sizeof(void *) != 8 || sizeof(TExemplar) == 64);

namespace {
// Signed 16-bit view of a stored word.
int asSigned16(quint32 w) { return int(qint16(quint16(w))); }
} // namespace

TExemplar::TExemplar(int nummer, int schueler, const QString &kommentar, TDateTime ausleihdatum,
                     TDateTime rueckgabedatum, int anzahlAusleihen, bool zurueck,
                     TBuchSatz *buchSatz)
    : Kommentar(kommentar), Rueckgabedatum(rueckgabedatum), Ausleihdatum(ausleihdatum),
      BuchSatz(buchSatz), Schueler(schueler), Nummer(nummer), AnzahlAusleihen(anzahlAusleihen),
      Zurueck(zurueck) {}

// Record layout: number and borrower in bytes 0–3, the empty comment's zero length word in bytes
// 4–5, and the 7-byte tail in bytes 6–12, the same shape SaveToStream writes.
TExemplar::TExemplar(Plain record, TBuchSatz *buchSatz) : BuchSatz(buchSatz) {
    const quint16 schuelerWord = readHead(record.bytes);
    readTail(record.bytes + 6, schuelerWord); // bytes 4 and 5: the empty comment
}

quint16 TExemplar::readHead(const char *p) {
    Nummer = qFromLittleEndian<quint16>(p);
    const quint16 schuelerWord = qFromLittleEndian<quint16>(p + 2);
    // The word 65535 becomes -1 (kAusgeschieden); any word above 32767 becomes negative.
    Schueler = asSigned16(schuelerWord);
    return schuelerWord;
}

void TExemplar::readTail(const char *p, quint16 schuelerWord) {
    // Two dates, the in-stock flag and the counter: 7 bytes.
    Ausleihdatum = qFromLittleEndian<quint16>(p);
    Rueckgabedatum = qFromLittleEndian<quint16>(p + 2);
    Zurueck = p[4] != 0;
    AnzahlAusleihen = asSigned16(qFromLittleEndian<quint16>(p + 5));
    // A copy that is not in stock and not withdrawn (word below 65535) but shows no loans counts
    // as lent once; -1, "not counted", stays as it is.
    if (AnzahlAusleihen == 0 && !Zurueck && schuelerWord < 65535)
        AnzahlAusleihen = 1;
}

TExemplar::TExemplar(TDatenStream &s, TBuchSatz *buchSatz, int v) : BuchSatz(buchSatz) {
    const quint16 schuelerWord = readHead(s.Take(4));
    Kommentar = s.ReadString();
    if (v >= 6) {
        readTail(s.Take(7), schuelerWord);
        return;
    }
    const TDateTime datum = s.ReadDate(v);
    if (v >= 3) {
        Ausleihdatum = datum;
        Rueckgabedatum = s.ReadDate(v);
        Zurueck = s.ReadByte() != 0;
    } else if (Schueler != 0) {
        Ausleihdatum = datum;
        Rueckgabedatum = 0;
        Zurueck = false;
    } else {
        Rueckgabedatum = datum;
        Ausleihdatum = 0;
        Zurueck = true;
    }
    // The old 32-bit counter must not wrap into "not counted" in 16 bits.
    const qint32 n = s.ReadInteger();
    // Example: a stored 40000 becomes 32767, where asSigned16 alone would give -25536.
    AnzahlAusleihen = n > 32767 ? 32767 : asSigned16(quint32(n));
    if (AnzahlAusleihen == 0 && !Zurueck && schuelerWord < 65535)
        AnzahlAusleihen = 1;
}

namespace {
// Two dates, the in-stock flag and the counter of a copy: 7 bytes.
void putCopyTail(char *p, const TExemplar &e) {
    qToLittleEndian(TDatenStream::DateWord(e.Ausleihdatum), p);
    qToLittleEndian(TDatenStream::DateWord(e.Rueckgabedatum), p + 2);
    p[4] = e.Zurueck ? 1 : 0;
    qToLittleEndian(quint16(qint16(e.AnzahlAusleihen)), p + 5);
}
} // namespace

void TExemplar::SaveToStream(TDatenStream &s) const {
    // The zero length word at bytes 4–5 is what the set reader's fast path checks for.
    const bool noComment = Kommentar.isEmpty(); // most copies: 13 bytes in one go
    char *p = s.Room(noComment ? 13 : 4);
    qToLittleEndian(quint16(Nummer), p);
    qToLittleEndian(quint16(qint16(Schueler)), p + 2);
    if (noComment) {
        qToLittleEndian(quint16(0), p + 4);
        putCopyTail(p + 6, *this);
        return;
    }
    s.WriteString(Kommentar);
    putCopyTail(s.Room(7), *this);
}

void TExemplar::Ausleihen(int n, TDateTime heute) {
    Schueler = n;
    Zurueck = false;
    // std::trunc keeps only the whole-day part of heute.
    Ausleihdatum = std::trunc(heute);
    // The counter is 16 bits wide; it stops at its top instead of wrapping.
    if (AnzahlAusleihen >= 0 && AnzahlAusleihen < 32767)
        ++AnzahlAusleihen;
    // Re-sorting moves the copy into the lent front, in borrower order, which the collectors and
    // the lender summary rely on.
    if (BuchSatz)
        BuchSatz->Exemplare.SortExemplare();
}

void TExemplar::Zurueckgeben(TDateTime heute) {
    const TDateTime today = std::trunc(heute);
    // Schueler is left unchanged, so an in-stock copy still names its last borrower;
    // DeleteSchueler clears it.
    Zurueck = true;
    // A return on the lending day undoes the loan. Example: counter 3, last returned on day D: the
    // counter becomes 2 and both dates become D. A first loan (counter 1, no return date) gives
    // counter 0 and both dates today.
    if (DateDay(today) == DateDay(Ausleihdatum)) {
        if (AnzahlAusleihen > 0)
            --AnzahlAusleihen;
        Ausleihdatum = AnzahlAusleihen != 0 ? Rueckgabedatum : 0;
        if (Rueckgabedatum == 0) {
            Rueckgabedatum = today;
            if (AnzahlAusleihen == 0)
                Ausleihdatum = today;
        }
    } else {
        Rueckgabedatum = today;
        // A comment of exactly "neu" is dropped at the first return on a later day.
        if (Kommentar == QLatin1String("neu"))
            Kommentar.clear();
    }
    if (BuchSatz)
        BuchSatz->Exemplare.SortExemplare();
}

int CompareExemplare(const TExemplar *a, const TExemplar *b) {
    int r = 0;
    // Withdrawn copies (-1) sort first within the lent front because they have the lowest borrower
    // number; ties and in-stock copies are ordered by copy number.
    if (a->Zurueck && b->Zurueck)
        r = 0;
    else if (!a->Zurueck && !b->Zurueck)
        r = CompareInt(a->Schueler, b->Schueler);
    else
        r = a->Zurueck ? 1 : -1;
    if (r == 0)
        r = CompareInt(a->Nummer, b->Nummer);
    return r;
}

TBuchSatz::TBuchSatz(const QString &titel, const QString &autor, const QString &verlag,
                     const QString &signatur, const QString &preis, const QString &bemerkung)
    : Titel(titel), Autor(autor), Verlag(verlag), Signatur(signatur), Preis(preis),
      Bemerkung(bemerkung) {}

TBuchSatz::TBuchSatz(TDatenStream &s, int v) {
    Titel = s.ReadString();
    Autor = s.ReadString();
    Verlag = s.ReadString();
    Signatur = TextRules::upper(s.ReadString());
    const qint32 n = s.ReadInteger();
    CheckRecordCount(s, n, v >= 5 ? 13 : 16);
    Exemplare.Reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        // Most copies have no comment: their record has a fixed size.
        const char *p = v >= 6 ? s.Peek(TExemplar::kPlainRecordBytes) : nullptr;
        // When Peek yields no pointer, or the length word shows a comment, the copy is read field
        // by field.
        if (p && p[4] == 0 && p[5] == 0) {
            s.Skip(TExemplar::kPlainRecordBytes);
            Exemplare.Add(std::make_unique<TExemplar>(TExemplar::Plain{p}, this));
        } else {
            Exemplare.Add(std::make_unique<TExemplar>(s, this, v));
        }
    }
    // Copies from files before version 4 are sorted into the lending order that the other methods
    // need.
    if (v < 4)
        Exemplare.SortExemplare();
    Preis = s.ReadString();
    Bemerkung = s.ReadString();
}

void TBuchSatz::SaveToStream(TDatenStream &s) const {
    s.WriteString(Titel);
    s.WriteString(Autor);
    s.WriteString(Verlag);
    s.WriteString(Signatur);
    Exemplare.SaveToStream(s);
    s.WriteString(Preis);
    s.WriteString(Bemerkung);
}

TExemplar *TBuchSatz::AddExemplar(std::unique_ptr<TExemplar> e) {
    e->BuchSatz = this;
    return Exemplare.Add(std::move(e));
}

int TBuchSatz::MaxExemplarNummer() const {
    int m = 0;
    for (const auto &e : Exemplare)
        m = std::max(m, e->Nummer);
    return m;
}

TExemplar *TBuchSatz::FindExemplar(int nummer) const {
    for (const auto &e : Exemplare)
        if (e->Nummer == nummer)
            return e.get();
    return nullptr;
}

void TBuchSatz::CountAusgeliehen(int &ausgeschieden, int &ausgeliehen) const {
    ausgeschieden = 0;
    ausgeliehen = 0;
    for (const auto &e : Exemplare) {
        // The sort puts every copy that is not in stock ahead of this point. A copy that is out
        // with borrower 0 counts toward neither total.
        if (e->Zurueck)
            break;
        if (e->Schueler == kAusgeschieden)
            ++ausgeschieden;
        else if (e->Schueler > 0)
            ++ausgeliehen;
    }
}

void TExemplarliste::summariseLenders() const {
    // Builds a 256-bit summary of borrower numbers modulo 256. Borrower 300 sets bit 44, and
    // withdrawn (-1) sets bit 255. Borrowers can share a bit, so a set bit only means "may be
    // lent"; a clear bit rules the borrower out.
    quint64 mask[4] = {};
    for (const auto &e : m_items) {
        if (e->Zurueck)
            break;
        const unsigned bit = unsigned(e->Schueler) % 256u;
        mask[bit / 64] |= quint64(1) << (bit % 64);
    }
    std::copy(std::begin(mask), std::end(mask), std::begin(m_lenders));
    // Storing the change count marks the summary as current until the list changes again.
    m_lenderChanges = Changes();
}

void TBuchSatz::CollectAusleihen(QList<TExemplar *> &list, int n) const {
    const int count = Exemplare.Count();
    if (count == 0 || !Exemplare.MayBeLentTo(n))
        return;
    const TExemplar *first = Exemplare[0];
    // The lent front is sorted by borrower, so nothing can match when the first copy is in stock
    // or already has a higher borrower.
    if (first->Zurueck || n < first->Schueler)
        return;
    int start = 0;
    if (n != first->Schueler) {
        int lo = 0, hi = count - 1;
        // lo always stays on a lent copy with a borrower below n; the search ends with hi next to
        // it. Example: borrowers -1, 3, 5, 5, 7, then in stock, n = 5: hi moves 5→2, lo moves 0→1,
        // start is 2, and copies 2 and 3 are collected.
        while (hi - lo >= 2) {
            const int mid = (lo + hi) / 2;
            const TExemplar *e = Exemplare[mid];
            if (!e->Zurueck && n > e->Schueler)
                lo = mid;
            else
                hi = mid;
        }
        start = hi;
    }
    for (int i = start; i < count; ++i) {
        TExemplar *e = Exemplare[i];
        if (e->Zurueck || e->Schueler != n)
            break;
        list.append(e);
    }
}

TBuchliste::TBuchliste(TDatenStream &s, int v) {
    const qint32 n = s.ReadInteger();
    CheckRecordCount(s, n, 4 * 2 + 4 + 2 * 2);
    Reserve(n);
    for (qint32 i = 0; i < n; ++i)
        Add(std::make_unique<TBuchSatz>(s, v));
}

namespace {
// upper(text) == key for an upper-cased key, without building the upper-cased text
// (upper-casing maps character by character and keeps the length).
bool equalsUpper(const QString &text, const QString &key) {
    if (text.size() != key.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != key[i] && TextRules::upperChar(text[i]) != key[i])
            return false;
    return true;
}
} // namespace

TBuchSatz *TBuchliste::FindBySignatur(const QString &signatur) const {
    const int i = IndexOfSignatur(TextRules::upper(signatur));
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

int TBuchliste::IndexOfSignatur(const QString &key) const {
    if (m_signaturIndexChanges != Changes()) { // a list with sets has changed at least once
        m_signaturIndex.clear();
        m_signaturIndex.reserve(qsizetype(m_items.size()));
        for (size_t i = m_items.size(); i-- > 0;) // the first of equal ones wins
            m_signaturIndex.insert(TextRules::upper(m_items[i]->Signatur), int(i));
        m_signaturIndexChanges = Changes();
    }
    const auto hint = m_signaturIndex.constFind(key);
    if (hint == m_signaturIndex.cend())
        return -1;
    // The hint is used only when its index lies inside the list and the set there still has the
    // key.
    if (*hint < int(m_items.size()) && equalsUpper(m_items[size_t(*hint)]->Signatur, key))
        return *hint;
    // The set there no longer has this signature: search the list and make
    // the index anew at the next lookup (the list has changed at least once).
    m_signaturIndexChanges = 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (equalsUpper(m_items[i]->Signatur, key))
            return int(i);
    return -1;
}

bool TBuchliste::CollectAusleihen(QList<TExemplar *> &list, int n) const {
    for (const auto &b : m_items)
        b->CollectAusleihen(list, n);
    return !list.isEmpty();
}

int TBuchliste::ExemplarCount() const {
    int n = 0;
    for (const auto &b : m_items)
        n += b->Exemplare.Count();
    return n;
}

int CompareBuchSatz(const TGlobals &g, const TBuchSatz *a, const TBuchSatz *b) {
    const bool ea = a->Signatur.isEmpty(), eb = b->Signatur.isEmpty();
    if (!ea && !eb)
        return g.CompareSignaturen(a->Signatur, b->Signatur);
    if (ea && eb)
        return 0;
    // Sets without a signature sort before all others and compare equal among themselves.
    return ea ? -1 : 1;
}

int SignaturCharClass(QChar c) {
    if (c >= u'A' && c <= u'Z')
        return 1;
    if (c >= u'0' && c <= u'9')
        return 2;
    return 0;
}

bool IsValidSignatur(const QString &s) {
    if (s.size() <= 2)
        return false;
    // Accepts two ASCII capitals followed by one or more digits and nothing else: "AB1" passes,
    // while "AB", "ab12" and "A1B2" fail.
    if (SignaturCharClass(s[0]) != 1 || SignaturCharClass(s[1]) != 1)
        return false;
    for (qsizetype i = 2; i < s.size(); ++i)
        if (SignaturCharClass(s[i]) != 2)
            return false;
    return true;
}

bool FindBuchSatzByText(const TGlobals &g, TBuchSatz *&b, const QString &s) {
    b = nullptr;
    if (!IsValidSignatur(s))
        return false;
    bool ok = false;
    const qint32 number = s.mid(2).toInt(&ok);
    if (!ok) // more digits than a 32-bit number holds: no such set
        return false;
    // Rewrites the number in the configured width, so "AB12" and "AB0012" lead to the same key.
    const QString key = s.left(2) + TextRules::formatInt(g.SigFormat, number);
    b = g.Buchliste.FindBySignatur(key);
    return b != nullptr;
}
