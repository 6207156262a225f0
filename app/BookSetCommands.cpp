/*
 * Holds the widget-free rules behind the book-set dialogs: checking and padding signatures and
 * copy numbers, creating a set, and adding, withdrawing, re-inducting and deleting copies. It also
 * builds the copy-properties texts and the German question texts. Number fields are read by
 * NumberOf, which skips non-digits and caps at kHuge, so range checks and end or count texts stay
 * within 64 bits. AddExemplare and the functions that withdraw, delete or re-induct copies end
 * with SortExemplare, and a new signature re-sorts Buchliste. The single-copy helpers Ausmustern
 * and Einmustern leave sorting to their callers.
 */
#include "app/BookSetCommands.h"

#include "platform/TextRules.h"

#include <QSet>

namespace BookSet {
namespace {
// Turns a u"" literal into a QString for the message and caption texts.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
QString ShortDate(TDateTime t) {
    return DateTimeToDate(t).toString(QStringLiteral("dd.MM.yyyy"));
}
// 10^18: a number field's value never goes beyond it, so sums stay in 64 bits.
constexpr qint64 kHuge = 1000000000000000000LL;
} // namespace

// --- a new book set ---

bool SignaturKeyAccepted(QChar ch, int caret) {
    // Backspace passes at any caret, so a wrong character can always be removed.
    if (ch == u'\b')
        return true;
    const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
    // A signature starts with two letters. Carets 0 and 1 take letters and later positions only
    // digits: 'D', 'E', '1' at carets 0, 1, 2 are accepted, while 'X' at caret 2 is dropped.
    if (letter)
        return caret <= 1;
    if (ch >= u'0' && ch <= u'9')
        return caret >= 2;
    return false;
}

QString NormalizeSignatur(const TGlobals &g, const QString &text) {
    // Text that is not a valid signature, or that is already SigLen long or longer, comes back
    // unchanged; only a short valid signature is padded.
    if (!IsValidSignatur(text) || text.size() >= g.SigLen)
        return text;
    // Keeps the two letters and reformats the digit part with SigFormat, so 'DE12' becomes 'DE'
    // followed by formatInt(SigFormat, 12).
    return text.left(2) + TextRules::formatInt(g.SigFormat, NumberOf(text.mid(2)));
}

QString NormalizeNummer(const TGlobals &g, const QString &text) {
    // Empty text stays empty, so the range checks still see a missing number; a number that is
    // already NrLen long is kept as typed.
    if (text.isEmpty() || text.size() == g.NrLen)
        return text;
    return TextRules::formatInt(g.NrFormat, NumberOf(text));
}

bool RangeValid(const QString &von, const QString &bis) {
    // Compares the values, not the texts, so '9' comes before '10'.
    return !von.isEmpty() && !bis.isEmpty() && NumberOf(von) <= NumberOf(bis);
}

bool BuchHinzuOkEnabled(const QString &signatur, const QString &von, const QString &bis,
                        const QString &titel, bool existsShown) {
    // Ok also stays off while existsShown is true.
    return RangeValid(von, bis) && NumberOf(von) >= 1 && IsValidSignatur(signatur) &&
           !existsShown && !titel.trimmed().isEmpty();
}

QString KommentarVorschlag(const TGlobals &g, int choice) {
    if (choice == 0)
        return QStringLiteral("neu");
    if (choice == 1)
        return ShortDate(g.Heute());
    return QString();
}

// The signature is padded before it is checked and stored, so 'DE12' is tested and saved in its
// padded form. If the padded length still differs from SigLen, nothing is allocated.
TBuchSatz *CreateBuchSatz(TGlobals &g, const NewSetData &d) {
    const QString sig = NormalizeSignatur(g, d.signatur);
    if (!IsValidSignatur(sig) || sig.size() != g.SigLen || g.Buchliste.FindBySignatur(sig))
        return nullptr;
    auto set = std::make_unique<TBuchSatz>(d.titel, d.autor.trimmed(), d.verlag.trimmed(), sig,
                                           d.preis.trimmed(), d.bemerkung);
    // The loan-count argument of each new copy: 0 starts counting, and -1 is the value
    // MakeExemplarTexts shows as 'unbekannt'.
    const int counter = d.zaehlen ? 0 : -1;
    // Only the day part of today is kept.
    const TDateTime heute = std::trunc(g.Heute());
    const QString kommentar = d.kommentar.trimmed();
    // Numbers start at 1 even when von is 0 or negative, and they stop at MaxNummer. With NrLen 3,
    // von 0 and bis 1200 create copies 1..999.
    for (int n = std::max(1, d.von); n <= d.bis && n <= MaxNummer(g); ++n)
        set->AddExemplar(
            std::make_unique<TExemplar>(n, 0, kommentar, 0, heute, counter, true, nullptr));
    // Buchliste is re-sorted after each add, so the new set takes its place in order.
    TBuchSatz *b = g.Buchliste.Add(std::move(set));
    g.SortBuchliste();
    return b;
}

// --- more copies ---

int MaxNummer(const TGlobals &g) {
    // An NrLen of 4 or more allows four digits and anything shorter three, so NrLen 3 gives 999.
    return g.NrLen >= 4 ? 9999 : 999;
}

qint64 NumberOf(const QString &digits) {
    qint64 v = 0;
    // Non-digit characters are skipped: '12a3' reads as 123, and empty text reads as 0.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            continue;
        // Stops before v * 10 could pass 10^18. Eighteen digits still read normally, but a
        // nineteenth digit returns kHuge.
        if (v >= kHuge / 10)
            return kHuge;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QString ExErgEndText(const TGlobals &g, const QString &start, const QString &count) {
    if (start.isEmpty() || count.isEmpty())
        return QString();
    // A start of '5' with a count of '3' gives 5 + 3 - 1 = 7, formatted with NrFormat. A count of
    // 0 gives start - 1.
    return TextRules::formatInt(g.NrFormat, NumberOf(start) + NumberOf(count) - 1);
}

QString ExErgCountText(const QString &start, const QString &end) {
    if (start.isEmpty() || end.isEmpty())
        return QString();
    // A reversed range gives 0 instead of a negative count: start 10 and end 8 give '0'.
    return QString::number(std::max<qint64>(0, NumberOf(end) - NumberOf(start) + 1));
}

bool ExErgOkEnabled(const QString &start, const QString &end, const QString &count) {
    // end > 0 rejects an end made only of zeros or non-digits; the full range rules are left to
    // ExErgCheck.
    return !start.isEmpty() && !end.isEmpty() && !count.isEmpty() && NumberOf(end) > 0;
}

std::optional<QString> ExErgCheck(const TGlobals &g, const TBuchSatz *set, int minStart,
                                  const QString &start, const QString &end) {
    // The refusal message shows minStart - 1 as the largest existing copy number.
    const qint64 von = NumberOf(start), bis = NumberOf(end);
    // A start below minStart passes only as a replacement for one missing copy: start and end must
    // be equal and that number absent from the set. With minStart 21, 5..5 passes when there is no
    // copy 5, but 5..6 is refused.
    if (!start.isEmpty() && !end.isEmpty() && von < minStart && von >= 1) {
        const bool single = von == bis && !(set && set->FindExemplar(int(von)));
        if (!single)
            return S(u"Die bisherige größte Exemplarnummer ist ") + QString::number(minStart - 1) +
                   S(u"\rWenn Sie ein Exemplar mit einer kleineren einfügen wollen,\r") +
                   S(u"ersetzen Sie offenbar ein ausgemustertes Exemplar. Sie müssen dann\r") +
                   S(u"eine noch nicht existierende Startnummer wählen und können nur 1\r") +
                   S(u"Exemplar zur Zeit ergänzen!");
    }
    // Empty fields, a reversed range and a start below 1 all get the same correction message.
    if (start.isEmpty() || end.isEmpty() || von > bis || von < 1)
        return S(u"Bitte korrigieren Sie den Bereich der Exemplarnummern!\r(Die kleinste "
                 u"Startnummer ist ") +
               QString::number(minStart) +
               S(u", die Endnummer darf nicht kleiner sein,\rdie Eingaben für die Nummern dürfen "
                 u"nicht leer bleiben.)");
    // The upper limit is checked last: with NrLen 3, an end of 1000 fails here with 'höchstens
    // 999'.
    if (bis > MaxNummer(g))
        return S(u"Die Endnummer darf höchstens ") + QString::number(MaxNummer(g)) +
               S(u" sein,\rExemplarnummern haben höchstens ") + QString::number(g.NrLen) +
               S(u" Ziffern.");
    return std::nullopt;
}

// Each new copy gets loan counter 0, so its loans are counted. The result is the number added: von
// 0 and bis 3 add copies 1..3 and return 3.
int AddExemplare(TBuchSatz &set, int von, int bis, const QString &kommentar, TDateTime heute) {
    int n = 0;
    const QString k = kommentar.trimmed();
    for (int nr = std::max(1, von); nr <= bis; ++nr, ++n)
        set.AddExemplar(
            std::make_unique<TExemplar>(nr, 0, k, 0, std::trunc(heute), 0, true, nullptr));
    set.Exemplare.SortExemplare();
    return n;
}

// --- copy properties ---

ExemplarTexts MakeExemplarTexts(const TGlobals &g, const TExemplar &e) {
    ExemplarTexts t;
    // The set pointer may be null; then the caption has an empty signature and S1..M1 stay empty.
    const TBuchSatz *b = e.BuchSatz;
    t.caption = S(u"Eigenschaften von ") + (b ? b->Signatur : QString()) + S(u" - ") +
                g.FormatExemplarNr(e.Nummer);
    if (b) {
        t.S1 = b->Titel;
        t.S2 = b->Autor;
        t.S3 = b->Verlag;
        t.S4 = b->Preis;
        t.M1 = b->Bemerkung;
    }
    // The state label is hidden only for a withdrawn copy, whose borrower is kAusgeschieden.
    t.lStateVisible = e.Schueler != kAusgeschieden;
    // Only positive borrower numbers are looked up; 0 and kAusgeschieden give no person.
    const TSchueler *p = e.Schueler > 0 ? g.Schuelerliste.FindByNummer(e.Schueler) : nullptr;
    if (p) {
        // A found person is shown only when the loan count is not 0, which includes the unknown
        // count of -1.
        if (e.AnzahlAusleihen != 0) {
            t.ST1 = p->GetNameKomma();
            t.ST2 = p->Klasse;
            t.LSnr = g.FormatSchuelerNr(p->Nummer);
        }
    } else {
        // Without a person, the name field reads 'ausgemustert' or 'unbekannt', unless the copy is
        // in stock and was never lent (count below 1).
        if (!(e.Zurueck && e.AnzahlAusleihen < 1))
            t.ST1 = e.Schueler == kAusgeschieden ? S(u"ausgemustert") : S(u"unbekannt");
        t.LSnr = QString::number(e.Schueler);
    }
    // once means never lent, or lent a single time and still out. If the return date also lies on
    // another day than the lending date and the copy is not withdrawn, the return date is labelled
    // 'Eingerichtet:'.
    const bool once = e.AnzahlAusleihen == 0 || (e.AnzahlAusleihen == 1 && !e.Zurueck);
    const bool eingerichtet = once && e.Rueckgabedatum != 0 &&
                              DateDay(e.Rueckgabedatum) != DateDay(e.Ausleihdatum) &&
                              !e.IsAusgeschieden();
    t.Label3 = eingerichtet ? S(u"Eingerichtet:") : S(u"Rückgabedatum:");
    t.LRD = e.Rueckgabedatum == 0 ? S(u"unbekannt") : ShortDate(e.Rueckgabedatum);
    t.LAD = e.Ausleihdatum == 0 ? S(u"unbekannt") : ShortDate(e.Ausleihdatum);
    t.LAA = e.AnzahlAusleihen == -1 ? S(u"unbekannt") : QString::number(e.AnzahlAusleihen);
    // LState follows Zurueck. An out copy reads 'Ausgeliehen an'; a copy in stock with a name in
    // ST1 names who returned it; a copy in stock without a name is simply available.
    if (!e.Zurueck)
        t.LState = S(u"Ausgeliehen an");
    else
        t.LState =
            t.ST1.isEmpty() ? S(u"Das Buch ist verfügbar.") : S(u"Verfügbar, zurückgegeben von:");
    t.Edit1 = e.Kommentar;
    return t;
}

bool ApplyKommentar(TExemplar &e, const QString &text) {
    const QString k = text.trimmed();
    // A text that equals the current comment after trimming is no change, so added blanks alone
    // return false.
    if (k == e.Kommentar)
        return false;
    e.Kommentar = k;
    return true;
}

// --- withdrawing, re-inducting, deleting ---

void Ausmustern(TExemplar &e, TDateTime heute) {
    // Only a copy in stock gets today as its date; a lent copy keeps its lending date. Afterwards
    // Zurueck is false, which marks the copy as out of stock.
    if (e.Zurueck)
        e.Ausleihdatum = std::trunc(heute);
    e.Schueler = kAusgeschieden;
    e.Zurueck = false;
}

void Einmustern(TExemplar &e, TDateTime heute) {
    e.Zurueck = true;
    // Schueler stays kAusgeschieden, which the copy list shows as 'war ausgemustert'.
    e.Rueckgabedatum = std::trunc(heute);
}

QList<quint16> DeleteSondereintraegeOfExemplar(TGlobals &g, const TExemplar &e) {
    QList<TSoEintrag *> list;
    // Collects all entries first and deletes them afterwards; each id is read before
    // DeleteEintrag, which may free the entry.
    g.Sonderliste.CollectForExemplar(list, &e, g.Buchliste);
    QList<quint16> ids;
    for (TSoEintrag *s : list) {
        ids.append(s->Id);
        g.Sonderliste.DeleteEintrag(s);
    }
    return ids;
}

CopyChange AusmusternExemplare(TGlobals &g, TBuchSatz &set, const QList<int> &nummern,
                               bool deleteEntries, TDateTime heute) {
    CopyChange c;
    // Numbers not found in the set are skipped and not counted, so changed can be smaller than
    // nummern.size().
    for (int n : nummern) {
        TExemplar *e = set.FindExemplar(n);
        if (!e)
            continue;
        Ausmustern(*e, heute);
        if (deleteEntries)
            c.removedEntries += DeleteSondereintraegeOfExemplar(g, *e);
        ++c.changed;
    }
    set.Exemplare.SortExemplare();
    return c;
}

CopyChange LoescheExemplare(TGlobals &g, TBuchSatz &set, const QList<int> &nummern,
                            bool deleteEntries) {
    CopyChange c;
    const QSet<int> wanted(nummern.begin(), nummern.end());
    // Entries are removed before any copy, while FindExemplar can still reach each one.
    if (deleteEntries)
        for (int n : nummern)
            if (const TExemplar *e = set.FindExemplar(n))
                c.removedEntries += DeleteSondereintraegeOfExemplar(g, *e);
    // Walks backwards, so Extract(i) does not shift the rows still to be visited.
    for (int i = set.Exemplare.Count() - 1; i >= 0; --i)
        if (wanted.contains(set.Exemplare[i]->Nummer)) {
            set.Exemplare.Extract(i); // freed here
            ++c.changed;
        }
    set.Exemplare.SortExemplare();
    return c;
}

bool EinmusternExemplar(TBuchSatz &set, int nummer, TDateTime heute) {
    TExemplar *e = set.FindExemplar(nummer);
    // Only a withdrawn copy can be re-inducted; an unknown number or a copy in use returns false
    // with nothing changed.
    if (!e || e->Schueler != kAusgeschieden)
        return false;
    Einmustern(*e, heute);
    set.Exemplare.SortExemplare();
    return true;
}

void AusmusternBuchSatz(TBuchSatz &set, TDateTime heute) {
    for (const auto &e : set.Exemplare)
        Ausmustern(*e, heute);
    // A remark that is already present is kept; only an empty one gets the dated note.
    if (set.Bemerkung.isEmpty())
        set.Bemerkung = S(u"ausgemustert am ") + ShortDate(heute);
    set.Exemplare.SortExemplare();
}

void LoescheBuchSatz(TGlobals &g, const QString &signatur) {
    // An unknown signature changes nothing.
    if (TBuchSatz *b = g.Buchliste.FindBySignatur(signatur))
        g.Buchliste.Remove(b); // freed here with its copies
}

// --- question texts ---

QString AusmustWhat(int selected) {
    // 0 or 1 gives 'das markierte Exemplar', and 3 gives 'die 3 markierten Exemplare'.
    return selected > 1 ? S(u"die ") + QString::number(selected) + S(u" markierten Exemplare")
                        : S(u"das markierte Exemplar");
}

QString LoeschFrage(int selected, bool hasEntries) {
    return S(u"Möchten Sie wirklich ") + AusmustWhat(selected) + S(u" LÖSCHEN?") +
           (hasEntries ? S(u"\r\r(Sondereinträge zum Exemplar werden gelöscht.)") : QString());
}

QString AusmustFrage(int selected, bool hasEntries) {
    return S(u"Sie beabsichtigen, ") + AusmustWhat(selected) + S(u" auszumustern.") +
           (hasEntries ? S(u"\r\rMöchten Sie beim Ausmustern alle Sondereinträge zum betroffenen "
                           u"Exemplar löschen?")
                       : QString());
}

QString BuchsatzLoeschFrage(const TBuchSatz &set, bool hasEntries) {
    return S(u"Möchten Sie den Buchsatz\r\r") + set.Titel + S(u"\r\r(Signatur ") + set.Signatur +
           S(u") wirklich löschen?") +
           (hasEntries
                ? S(u"\r\r(Alle Sondereinträge zu diesem Buchsatz werden ebenfalls gelöscht.)")
                : QString());
}

QString BuchsatzAusmustFrage(const TBuchSatz &set) {
    return S(u"Möchten Sie den Buchsatz\r\r") + set.Titel + S(u"\r\r(Signatur ") + set.Signatur +
           S(u") komplett ausmustern?");
}

QString EinzelAusmustFrage(bool hasEntries, bool fromCopyList) {
    QString t = hasEntries ? S(u"Zu diesem Exemplar gibt es Sondereinträge.\rMöchten Sie diese "
                               u"beim Ausmustern löschen?")
                           : S(u"Das gewählte Exemplar wird ausgemustert.");
    if (fromCopyList)
        t += S(u"\r\r(siehe auch Kontextmenü der Buchsatzliste und\rSchalter 'Buchsatz "
               u"bearbeiten')");
    return t;
}

QString EinzelAusmustCaption(const TGlobals &g, const TExemplar &e) {
    return S(u"Exemplar ") + (e.BuchSatz ? e.BuchSatz->Signatur : QString()) + u'-' +
           g.FormatExemplarNr(e.Nummer) + S(u" ausmustern:");
}

// --- accepting the book-set dialog ---

AcceptResult AcceptBuchSatz(TGlobals &g, TBuchSatz &set, const BuchSatzFelder &f) {
    // Every check runs before any field is written, so a refused input leaves the set as it was.
    AcceptResult r;
    const QString titel = f.titel.trimmed();
    if (titel.isEmpty()) {
        r.error = AcceptError::TitelLeer;
        r.message = S(u"Der Buchtitel darf nicht leer sein.");
        return r;
    }
    // The signature field counts only when changes are allowed, the file is writable, the field
    // was edited and it differs from the current signature; otherwise it is ignored without an
    // error.
    const bool sigChange =
        g.SigAendZulassen && !g.ReadOnlyFile && f.signaturModified && f.signatur != set.Signatur;
    if (sigChange) {
        // SigLen 8, for example, needs two letters followed by six digits, as the message says.
        const bool wellFormed = f.signatur.size() == g.SigLen && IsValidSignatur(f.signatur);
        if (!wellFormed) {
            r.error = AcceptError::SignaturFormat;
            r.message = S(u"Geben Sie die geänderte Signatur bitte mit ") +
                        QString::number(g.SigLen) + S(u" Zeichen\r(2 Buchstaben vor ") +
                        QString::number(g.SigLen - 2) + S(u" Ziffern) ein!");
            return r;
        }
        // The set's own signature cannot match here, because sigChange requires the new one to
        // differ from it.
        if (g.Buchliste.FindBySignatur(f.signatur)) {
            r.error = AcceptError::SignaturExistiert;
            r.message = S(u"Ein Buchsatz mit der Signatur ") + f.signatur +
                        S(u" existiert bereits,\rIhre Signaturänderung wird nicht akzeptiert,\r"
                          u"Ihre Eingabe wurde auf die bisherige Signatur zurück gesetzt.");
            return r;
        }
    }
    // geaendert reports only title and signature changes; author, publisher, price and remark are
    // written without setting it.
    if (set.Titel != titel)
        r.geaendert = true;
    set.Titel = titel;
    if (sigChange) {
        set.Signatur = f.signatur;
        // Buchliste is re-sorted because the set's signature changed.
        g.SortBuchliste();
        r.geaendert = true;
        r.signaturChanged = true;
    }
    set.Autor = f.autor.trimmed();
    set.Verlag = f.verlag.trimmed();
    set.Preis = f.preis.trimmed();
    set.Bemerkung = f.bemerkung;
    set.Exemplare.SortExemplare();
    return r;
}

} // namespace BookSet
