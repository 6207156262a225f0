/*
 * Reads, writes, names, promotes and orders borrowers. The borrower list is kept sorted by signed
 * number so that FindByNummer can search it. The list reader checks that order while reading and
 * sorts only when it is broken, and AddSorted keeps the order for new borrowers. Numbers are
 * 16-bit words compared as signed values, so 65535 sorts as -1.
 */
#include "records/USchue.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

#include <limits>

TSchueler::TSchueler(const QString &vorname, const QString &zusatz, const QString &nachname,
                     const QString &klasse, quint16 nummer)
    : Vorname(vorname), Zusatz(zusatz), Nachname(nachname), Nummer(nummer), Klasse(klasse) {}

QString RepairKlasse(QString k) {
    // Strips leading zeros but keeps "01": "005" becomes "5", "001" becomes "01", and a lone "1"
    // becomes "01".
    while (k.startsWith(u'0') && k != QLatin1String("01"))
        k.remove(0, 1);
    if (k == QLatin1String("1"))
        k = QStringLiteral("01");
    else if (k == QLatin1String("12-"))
        k = QStringLiteral("12");
    else if (k == QLatin1String("13-"))
        k = QStringLiteral("13");
    return k;
}

TSchueler::TSchueler(TDatenStream &s, int v, bool repairKlasse) {
    Vorname = s.ReadString();
    Zusatz = s.ReadString();
    Nachname = s.ReadString();
    Nummer = s.ReadWord();
    Klasse = s.ReadString();
    if (repairKlasse)
        Klasse = RepairKlasse(Klasse);
    // SchuelerID is read from version 9 on and the remark from version 11; older records keep
    // their initial values.
    if (v > 8)
        SchuelerID = s.ReadInteger();
    if (v >= 11) {
        Bemerkung = s.ReadString();
        if (Bemerkung == QLatin1String("\r\n"))
            Bemerkung.clear();
    }
}

// Always writes the full layout, with ID and remark.
void TSchueler::SaveToStream(TDatenStream &s) const {
    s.WriteString(Vorname);
    s.WriteString(Zusatz);
    s.WriteString(Nachname);
    s.WriteWord(Nummer);
    s.WriteString(Klasse);
    s.WriteInteger(SchuelerID);
    s.WriteString(Bemerkung);
}

QString TSchueler::GetNachnameZusatz() const {
    return Zusatz.isEmpty() ? Nachname : Zusatz + u' ' + Nachname;
}

QString TSchueler::GetName() const { return Vorname + u' ' + GetNachnameZusatz(); }

QString TSchueler::GetNameKomma() const { return GetNachnameZusatz() + QStringLiteral(", ") + Vorname; }

QString TSchueler::GetNameKlasse(const TGlobals &g) const {
    QString r = GetName();
    if (!Klasse.isEmpty())
        r += Klasse == g.LehrerKlasse ? QStringLiteral(", Lehrer(in)") : QStringLiteral(", ") + Klasse;
    return r;
}

// Puts the surname before the prefix, unlike GetNameKomma, which puts the prefix first.
QString TSchueler::GetNameSortKey() const {
    QString r = Nachname;
    if (!Zusatz.isEmpty())
        r += u' ' + Zusatz;
    return r + u' ' + Vorname;
}

void TSchueler::Versetzen(const TGlobals &g) {
    const int jg = g.JahrgangOfKlasse(Klasse);
    if (jg >= g.JgEnde + 1)
        return;
    // Leaving the final year adds a dated "Aus Klasse" line in front of the remark.
    if (jg == g.JgEnde) {
        QString line = QStringLiteral("Aus Klasse ") + Klasse + QStringLiteral(", ") +
                       g.CurrentDate().toString(QStringLiteral("dd.MM.yyyy"));
        Bemerkung = Bemerkung.isEmpty() ? line : line + QStringLiteral("\r\n") + Bemerkung;
    }
    // From the year before the first, the class becomes just the next year number, and any letters
    // are dropped.
    if (jg == g.JgStart - 1) {
        Klasse = QString::number(jg + 1);
        return;
    }
    // In the final year, a class with letters is replaced by the bare year number and recorded in
    // the first name. Example: with JgEnde 10, "10b" adds "(10b)" to Vorname, and "10" is then
    // raised to "11".
    if (jg == g.JgEnde && Klasse != QString::number(g.JgEnde)) {
        Vorname += u'(' + Klasse + u')';
        Klasse = QString::number(g.JgEnde);
    }
    // The first occurrence of the year number is raised by one ("7a" becomes "8a"); if the class
    // does not contain it, the next year is put in front.
    const QString from = QString::number(jg);
    const qsizetype pos = Klasse.indexOf(from);
    if (pos >= 0)
        Klasse.replace(pos, from.size(), QString::number(jg + 1));
    else
        Klasse.prepend(QString::number(jg + 1));
}

int CompareSchuelerByNummer(const TSchueler *a, const TSchueler *b) {
    return CompareInt(a->SignedNummer(), b->SignedNummer());
}

int CompareSchuelerByName(const TSchueler *a, const TSchueler *b) {
    int r = TextRules::compareLocale(a->GetNameSortKey(), b->GetNameSortKey(), true);
    return r != 0 ? r : CompareSchuelerByNummer(a, b);
}

int CompareSchuelerByKlasse(const TGlobals &g, const TSchueler *a, const TSchueler *b) {
    int r = g.CompareKlassen(a->Klasse, b->Klasse);
    return r != 0 ? r : CompareSchuelerByName(a, b);
}

TSchuelerliste::TSchuelerliste(TDatenStream &s, int v, bool repairKlassen) {
    const qint32 n = s.ReadInteger();
    CheckRecordCount(s, n, 3 * 2 + 2 + 2);
    Reserve(n);
    // The lookup by number needs the number order. Files before version 8 did
    // not keep it, and a later file may have lost it too (or stored numbers
    // above 32767 after the others, where the signed order puts them first).
    // The order is checked while reading: a file in order is not sorted again.
    bool inOrder = true;
    int last = std::numeric_limits<qint16>::min();
    for (qint32 i = 0; i < n; ++i) {
        const int nr = Add(std::make_unique<TSchueler>(s, v, repairKlassen))->SignedNummer();
        inOrder = inOrder && last <= nr;
        last = nr;
    }
    if (!inOrder)
        SortByNummer();
}

quint16 TSchuelerliste::MaxNummer() const {
    // Returns the largest signed number as its 16-bit word; an empty list gives 65535.
    int m = -1;
    for (const auto &s : m_items)
        m = std::max(m, s->SignedNummer());
    return quint16(qint16(m));
}

TSchueler *TSchuelerliste::FindByNummer(int nummer) const {
    const int count = Count();
    if (count == 0)
        return nullptr;
    const int n = int(qint16(quint16(nummer)));
    int hi = count - 1;
    // A number at or below the first borrower's can only be the first; a number at or above the
    // last borrower's can only be the last.
    if (n <= Items(0)->SignedNummer()) {
        hi = 0;
    } else if (n < Items(count - 1)->SignedNummer()) {
        int lo = 0;
        // Example: numbers 1, 4, 9, 12. For n = 9, lo moves to 1, then mid 2 sets both lo and hi
        // to 2 and the match is found. For n = 5, the search ends with hi on 9 and returns null.
        while (hi - lo >= 2) {
            const int mid = (lo + hi) / 2;
            const int m = Items(mid)->SignedNummer();
            if (n <= m)
                hi = mid;
            if (n >= m)
                lo = mid;
        }
    }
    TSchueler *s = Items(hi);
    return s->Nummer == quint16(nummer) ? s : nullptr;
}

TSchueler *TSchuelerliste::AddSorted(std::unique_ptr<TSchueler> s) {
    int i = Count();
    // Walks back from the end, so a new borrower goes after any with an equal number.
    while (i > 0 && CompareSchuelerByNummer(Items(i - 1), s.get()) > 0)
        --i;
    return Insert(i, std::move(s));
}

void DeleteSchueler(TGlobals &g, TSchueler *s) {
    const int nr = s->SignedNummer();
    // Only returned copies that last went to this borrower are cleared.
    for (const auto &b : g.Buchliste)
        for (const auto &e : b->Exemplare)
            if (e->Zurueck && e->Schueler == nr)
                e->Schueler = 0;
    // Collect first: deleting changes the list under the walk. The entries
    // themselves, not their ids: a damaged or foreign file may repeat an id.
    QList<TSoEintrag *> own;
    for (const auto &e : g.Sonderliste)
        if (e->Schueler == s->Nummer)
            own.append(e.get());
    for (TSoEintrag *e : own)
        g.Sonderliste.DeleteEintrag(e);
    // Entries naming this borrower as second borrower are kept; only that reference is cleared.
    for (const auto &e : g.Sonderliste)
        if (e->Schueler2 == s->Nummer)
            e->Schueler2 = 0;
    g.Schuelerliste.Remove(s); // the returned owner frees the borrower
}
