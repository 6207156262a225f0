/*
 * Year-end operations on the globals, with the texts and questions built for them. Promotion is
 * guarded by VersetzungErlaubt and records its own date for that guard. Moving, deleting and
 * withdrawing act directly on the person list and the book list and mark the data as modified. A
 * single deletion first counts the loan list's rows with ZaehleLoeschZeilen, then builds its
 * question from those counts.
 */
#include "app/YearEnd.h"

#include "platform/TextRules.h"

namespace {
// The u"" literals are UTF-16, so the umlauts do not depend on how narrow string literals are
// encoded.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
} // namespace

bool VersetzungErlaubt(TDateTime letzteVersetzung, const QDate &heute, bool versetzungImmer) {
    if (versetzungImmer)
        return true;
    const QDate letzte = DateTimeToDate(letzteVersetzung);
    // Example: a last promotion in year Y−1 and today in June of Y gives true, and today in May of
    // Y gives false. A promotion already made in Y refuses every further one in that year.
    return letzte.year() < heute.year() && heute.month() >= 6;
}

namespace YearEndTexts {
const QString kSchutz = S(u"Versetzungen können nur einmal im Jahr durchgeführt werden.\rDies muss "
                          u"im Zeitraum August bis Dezember geschehen.");
const QString kSchutzCaption = S(u"Schutz vor versehentlicher Versetzung:");
const QString kVersetztHinweis =
    S(u"Sie haben alle Schüler versetzt. Beachten Sie, dass bei einzelnen Schülern jetzt die "
      u"Klasse korrigiert werden muss, sei es wegen Nichtversetzung oder Wechsel in eine "
      u"Parallelklasse.\r\rDiese Korrekturen können auch durch Schüler-Import aus einer "
      u"aktualisierten Datenbank erfolgen.");
const QString kNach14Frage =
    S(u"Diese Aktion betrifft alle Personen, bei denen die Klassenbezeichnung einem Jahrgang "
      u"zugeordnet werden kann.\rSie kann nur durch Verwendung der letzten Backup-Datei rückgängig "
      u"gemacht werden!\rMöchten Sie fortfahren?");

// Example: jgEnde 10 names the classes "5 bis 10".
QString VersetzenFrage(int jgEnde) {
    return S(u"Alle Schüler der Klassen ") + QString::number(5) + S(u" bis ") +
           QString::number(jgEnde) +
           S(u" werden in die nächste Klasse bzw.\rJahrgangsstufe versetzt,\r\rEinverstanden?\r\r"
             u"(Diese Aktion ist nur für den Fall gedacht, dass Sie die\rSchüler am "
             u"Schuljahresbeginn nicht durch erneuten Import\rin die neuen Klassen bringen "
             u"können!)");
}

// Example: jgEnde 10 gives "nach Klasse 11".
QString Nach14Hinweis(int jgEnde) {
    return S(u"Zweck der Versetzung nach Klasse ") + QString::number(jgEnde + 1) +
           S(u" ist, vor allem die Abgänger in diese Klasse zu bringen. Allen anderen Schülern der "
             u"Klassen ") +
           QString::number(5) + S(u" bis ") + QString::number(jgEnde) +
           S(u" können Sie durch anschließenden Import die neue aktuelle Klasse zuweisen.");
}
} // namespace YearEndTexts

void VersetzeAlle(TGlobals &g) {
    for (const auto &s : g.Schuelerliste)
        s->Versetzen(g);
    // Recording today makes the guard refuse another run in this calendar year, unless
    // versetzungImmer is set.
    g.LetzteVersetzung = g.Heute();
    g.Modified = true;
}

int AlleInAbgaengerKlasse(TGlobals &g) {
    const QString klasse = QString::number(g.JgEnde + 1);
    int n = 0;
    for (const auto &s : g.Schuelerliste)
        if (g.JahrgangOfKlasse(s->Klasse) < 100) {
            s->Klasse = klasse;
            ++n;
        }
    g.Modified = true;
    return n;
}

void MustereAusleihenAus(TGlobals &g, int nummer) {
    QList<TExemplar *> loans;
    g.Buchliste.CollectAusleihen(loans, nummer);
    QList<TBuchSatz *> sets;
    for (TExemplar *e : loans) {
        e->Schueler = kAusgeschieden; // withdrawn, still not in stock
        // Each affected set is collected once, so each copy list is sorted only once, after all
        // changes.
        if (e->BuchSatz && !sets.contains(e->BuchSatz))
            sets.append(e->BuchSatz);
    }
    for (TBuchSatz *b : sets)
        b->Exemplare.SortExemplare();
}

int LoescheAbgaenger(TGlobals &g, LoeschOption option) {
    const int abgaenger = g.JgEnde + 1;
    int deleted = 0;
    int i = 0;
    while (i < g.Schuelerliste.Count()) {
        TSchueler *s = g.Schuelerliste[i];
        // Only the exact grade JgEnde + 1 counts as leavers.
        if (g.JahrgangOfKlasse(s->Klasse) != abgaenger) {
            ++i;
            continue;
        }
        QList<TExemplar *> loans;
        g.Buchliste.CollectAusleihen(loans, s->SignedNummer());
        // For a person with loans: NichtLoeschen keeps the person, LoeschenUndAusmustern withdraws
        // the copies first, and LoeschenBuecherBleiben deletes without touching the copies.
        // Without loans, the option makes no difference.
        if (!loans.isEmpty()) {
            if (option == LoeschOption::NichtLoeschen) {
                ++i;
                continue;
            }
            if (option == LoeschOption::LoeschenUndAusmustern)
                MustereAusleihenAus(g, s->SignedNummer());
        }
        DeleteSchueler(g, s); // freed; the next person moves to index i
        ++deleted;
    }
    g.Modified = true;
    return deleted;
}

PersonLoeschZeilen ZaehleLoeschZeilen(const std::vector<ListRow> &rows) {
    PersonLoeschZeilen z;
    z.r = int(rows.size());
    for (const ListRow &r : rows) {
        const QString c = r.texts.value(0);
        // Rows not starting with a space are loans. Among rows starting with a space, only those
        // with the kind-"A" prefix add to b and set aFlag. Example: one loan, one kind-"A" entry
        // and one other special entry give r 3 and b 2.
        if (!c.startsWith(u' ')) {
            ++z.b;
        } else if (c.startsWith(S(u" \u00AE A"))) {
            ++z.b;
            z.aFlag = true;
        }
    }
    return z;
}

PersonLoeschFrage MakePersonLoeschFrage(const TGlobals &g, const TSchueler &p,
                                        const QString &nummerText, const PersonLoeschZeilen &z) {
    PersonLoeschFrage f;
    const QString block = S(u"\r\r") + p.GetName() + S(u"\rKlasse ") + p.Klasse +
                          S(u"\rSchülernummer: ") + nummerText + S(u"\r\r");
    f.abgaenger = g.JahrgangOfKlasse(p.Klasse) == g.JgEnde + 1;
    // With no rows, the plain question is asked with a question icon.
    if (z.r == 0) {
        f.text = S(u"Möchten Sie") + block + S(u"löschen?");
        f.icon = MsgIcon::Question;
        return f;
    }
    f.icon = MsgIcon::Warning;
    QString t;
    if (z.b == 1)
        t = S(u"1 Buch abgegeben");
    else if (z.b > 1)
        t = TextRules::formatInt(S(u"%d Bücher abgegeben"), z.b);
    // Rows beyond b are special entries to delete. Example: r 3 and b 1 give "müssen noch 1 Buch
    // abgegeben und 2 Sondereinträge gelöscht", and r 1 with b 0 gives "muss noch 1 Sondereintrag
    // gelöscht".
    if (z.r > z.b) {
        if (z.b > 0)
            t += S(u" und ");
        t += z.r - z.b == 1 ? S(u"1 Sondereintrag")
                            : QString::number(z.r - z.b) + S(u" Sondereinträge");
        t += S(u" gelöscht");
    }
    t = (z.r == 1 ? S(u"muss") : S(u"müssen")) + S(u" noch ") + t;
    // A leaver is deleted anyway, while anyone else is only moved to the leavers' class.
    if (f.abgaenger)
        f.text = S(u"Es ") + t + S(u" werden!\rWenn Sie fortfahren, wird ") + block +
                 S(u"gelöscht (Sie müssen entscheiden, ob \rausgeliehene Bücher ausgemustert "
                   u"werden).\r\rEinverstanden?");
    else
        f.text = S(u"Es ") + t + S(u" werden!\rWenn Sie fortfahren, wird ") + block +
                 S(u"deshalb nicht gelöscht sondern nach '") + QString::number(g.JgEnde + 1) +
                 S(u"' verschoben (Abgängergruppe).\r\r") + S(u"Möchten Sie dies tun?");
    return f;
}

void InAbgaengerKlasse(TGlobals &g, TSchueler &p) {
    // The old remark stays below the new history line, separated by "\r\n".
    QString line = S(u"Aus Klasse ") + p.Klasse + S(u", ") +
                   g.CurrentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (!p.Bemerkung.isEmpty())
        line += S(u"\r\n") + p.Bemerkung;
    p.Bemerkung = line;
    p.Klasse = QString::number(g.JgEnde + 1);
    g.Modified = true;
}
