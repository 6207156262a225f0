/*
 * Reads, writes, classifies and orders special entries, each tied to a book copy and to one or two
 * borrowers, and keeps them in an owning list. An entry is read and written field by field in the
 * same fixed order, and the list as a count followed by its entries. Entries point at each other
 * through Id and Partner, so deleting one clears its partner's link, and new entries take the
 * smallest unused Id. The lookup by borrower needs the list in borrower order, as SortBySchueler
 * leaves it, and reorders what it finds for display.
 */
#include "records/USonder.h"

#include "records/UBuch.h"

TSoEintrag::TSoEintrag(const QString &signatur, quint16 exemplar, quint16 id, quint16 partner,
                       TDateTime datum, quint16 schueler, quint16 schueler2, const QString &text,
                       quint8 zustand, quint8 art)
    : Signatur(signatur), Exemplar(exemplar), Id(id), Partner(partner), Datum(datum),
      Schueler2(schueler2), Schueler(schueler), Text(text), Zustand(zustand), Art(art) {}

TSoEintrag::TSoEintrag(TDatenStream &s, int v) {
    // One Take checks the five fixed bytes of Art, Id and Partner at once and throws
    // EStreamReadError when the stream is short. The fields after it must stay in the order
    // SaveToStream writes them.
    const char *p = s.Take(5);
    Art = quint8(p[0]);
    Id = qFromLittleEndian<quint16>(p + 1);
    Partner = qFromLittleEndian<quint16>(p + 3);
    Text = s.ReadString();
    Signatur = s.ReadString();
    Exemplar = s.ReadWord();
    Datum = s.ReadDate(v);
    Schueler = s.ReadWord();
    Schueler2 = s.ReadWord();
    Zustand = s.ReadByte();
}

// The date is always written as a 16-bit day word, so a double date read from a version below 5
// loses its time of day here.
void TSoEintrag::SaveToStream(TDatenStream &s) const {
    s.WriteByte(Art);
    s.WriteWord(Id);
    s.WriteWord(Partner);
    s.WriteString(Text);
    s.WriteString(Signatur);
    s.WriteWord(Exemplar);
    s.WriteDate(Datum);
    s.WriteWord(Schueler);
    s.WriteWord(Schueler2);
    s.WriteByte(Zustand);
}

TExemplar *TSoEintrag::GetExemplar(const TBuchliste &buchliste) const {
    TBuchSatz *b = buchliste.FindBySignatur(Signatur);
    // nullptr when no book has the signature.
    return b ? b->FindExemplar(Exemplar) : nullptr;
}

// The checks run in a fixed order: Zustand 2 first, then a missing second borrower, then Partner.
// For any Art above 1 each result is 128 above its counterpart for Art 0 and 1, for example 8
// becomes 136, except that Zustand 1 without a partner gives 138.
quint16 TSoEintrag::GetKategorie() const {
    if (Art <= 1) {
        if (Zustand == 2)
            return 256;
        if (Schueler2 == kKeinSchueler2)
            return 1;
        if (Art == 0)
            return Partner != 0 ? 20 : 16;
        return Partner != 0 ? 12 : 8;
    }
    if (Zustand == 2)
        return 384;
    if (Schueler2 == kKeinSchueler2)
        return 129;
    if (Art == 2)
        return Partner != 0 ? 148 : 144;
    if (Partner != 0)
        return 140;
    return Zustand == 1 ? 138 : 136;
}

// Any art outside 0 to 2 gives 'R'.
QChar SoArtChar(int art) {
    switch (art) {
    case 0:
        return u'a';
    case 1:
        return u'A';
    case 2:
        return u'r';
    default:
        return u'R';
    }
}

QChar SoArtCharCount(int &counter, int art) {
    // Only Art 1 is counted; Art 3 also has bit 0 set but is not counted.
    if (art == 1)
        ++counter;
    return SoArtChar(art);
}

int CompareSoById(const TSoEintrag *a, const TSoEintrag *b) { return CompareInt(a->Id, b->Id); }

int CompareSoBySchueler(const TSoEintrag *a, const TSoEintrag *b) {
    // Signed order puts a stored 65535 first, as -1. Ties fall back to Id, so the order is total.
    int r = CompareInt(a->SignedSchueler(), b->SignedSchueler());
    return r != 0 ? r : CompareSoById(a, b);
}

// Entries with bit 0 come first, then entries without bit 1 before those with it, then by Id: Art
// 1, 3, 0, 2.
int CompareSoForAnzeige(const TSoEintrag *a, const TSoEintrag *b) {
    const bool ma = a->Art & 1, mb = b->Art & 1;
    if (ma != mb)
        return ma ? -1 : 1;
    const bool ra = a->Art & 2, rb = b->Art & 2;
    if (ra != rb)
        return ra ? 1 : -1;
    return CompareSoById(a, b);
}

TSoListe::TSoListe(TDatenStream &s, int v) {
    const qint32 n = s.ReadInteger();
    // The 18 bytes are the smallest entry: two empty strings and a word date. Old double dates are
    // only longer. A damaged count is rejected before Reserve can allocate for it.
    CheckRecordCount(s, n, 1 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 1);
    Reserve(n);
    for (qint32 i = 0; i < n; ++i)
        Add(std::make_unique<TSoEintrag>(s, v));
}

TSoEintrag *TSoListe::FindById(quint16 id) const {
    for (const auto &e : m_items)
        if (e->Id == id)
            return e.get();
    return nullptr;
}

void TSoListe::DeleteEintrag(TSoEintrag *e) {
    if (e->Partner != 0)
        if (TSoEintrag *p = FindById(e->Partner))
            p->Partner = 0;
    // The entry is only freed when it is in this list; otherwise Remove finds nothing and the
    // entry stays as it was.
    Remove(e); // freed here
}

// Works on a sorted copy of the ids, so the list keeps its order. Id 0 is skipped. With ids {1, 2,
// 4}, next goes from 1 to 2 to 3, and 4 > 3 ends the loop, so the result is 3. The 32-bit counter
// lets a taken 65535 reach 65536, which gives 0.
quint16 TSoListe::NextFreeId() const {
    std::vector<quint16> ids;
    ids.reserve(m_items.size());
    for (const auto &e : m_items)
        ids.push_back(e->Id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    quint32 next = 1;
    for (quint16 id : ids) {
        if (id == 0)
            continue;
        if (id > next)
            break;
        next = quint32(id) + 1;
    }
    return next > 65535 ? 0 : quint16(next);
}

bool TSoListe::CollectForExemplar(QList<TSoEintrag *> &list, const TExemplar *e,
                                  const TBuchliste &buchliste) const {
    // The result also counts entries the list held before the call.
    if (!e)
        return !list.isEmpty();
    for (const auto &s : m_items)
        if (s->GetExemplar(buchliste) == e)
            list.append(s.get());
    return !list.isEmpty();
}

// The list must be sorted by SignedSchueler. The number is read as signed 16-bit like
// SignedSchueler, so 65535 matches -1. The binary search keeps Items(lo) below n, so start ends at
// the first entry that is not below n. If all entries are below n, start lands on the last entry
// and the loop takes nothing. With all false only Art 1 entries are taken. The final stable sort
// also reorders entries that were in the list before the call.
bool TSoListe::CollectForSchueler(QList<TSoEintrag *> &list, int schueler, bool all) const {
    const int count = Count();
    const int n = int(qint16(quint16(schueler)));
    if (count > 0 && Items(0)->SignedSchueler() <= n) {
        int start = 0;
        if (Items(0)->SignedSchueler() != n) {
            int lo = 0, hi = count - 1;
            while (hi - lo >= 2) {
                const int mid = (lo + hi) / 2;
                if (Items(mid)->SignedSchueler() < n)
                    lo = mid;
                else
                    hi = mid;
            }
            start = hi;
        }
        for (int i = start; i < count && Items(i)->SignedSchueler() == n; ++i)
            if (all || Items(i)->Art == 1)
                list.append(Items(i));
    }
    if (list.isEmpty())
        return false;
    std::stable_sort(list.begin(), list.end(), [](const TSoEintrag *a, const TSoEintrag *b) {
        return CompareSoForAnzeige(a, b) < 0;
    });
    return true;
}

// Compares the signature of the copy's own book, without a lookup in the book list.
bool ExemplarHasSondereintrag(const TSoListe &liste, const TExemplar *e) {
    if (!e || !e->BuchSatz)
        return false;
    for (const auto &s : liste)
        if (s->Exemplar == e->Nummer && s->Signatur == e->BuchSatz->Signatur)
            return true;
    return false;
}
