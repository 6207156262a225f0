/*
 * Builds the lines and record keys that the reports page's list boxes show: lending lists for one
 * person or a group, the borrowers of chosen book sets, the sets lent to a class, grade or group
 * with a borrower listing per set, and person and book-set lists. Every builder only reads
 * TGlobals (Schuelerliste, Buchliste, Sonderliste) and returns strings or PreviewRows. A row's
 * BerichtKey holds a number and/or signature, and PersonOf, SatzOf and ExemplarOf turn it back
 * into a record, giving nullptr when the kind differs. The sort helpers use a stable sort, so ties
 * keep the order the list came in.
 */
#include "reports/ReportPreviews.h"

#include "platform/TextRules.h"
#include "records/Globals.h"
#include "reports/UDruckenListen.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
// Pads a special entry's id to width 3 through TextRules, for SoZeile.
QString Pad3(int v) {
    return TextRules::padNumber(v, 3);
}

// Builds one special-list line: " ® ", the type character, "-", the padded id, " / ", the
// signature and a suffix. The suffix is chosen by bit value 2 of Art: Art 3 gives "-Rückgabe", and
// Art 1 gives "-Ausleihe".
QString SoZeile(const TSoEintrag &e) {
    return QStringLiteral(" ® ") + SoArtChar(e.Art) + u'-' + Pad3(e.Id) + QStringLiteral(" / ") +
           e.Signatur + ((e.Art & 2) ? QStringLiteral("-Rückgabe") : QStringLiteral("-Ausleihe"));
}

// The hint placed under each heading when the tick-box column (mitHaken) is on.
const QString kHinweis =
    QStringLiteral("Bitte diese Bücher abgeben, mitgebrachte auf der Liste ankreuzen.");

// Ties keep their prior relative order, which SortBuchliste and PersonenFuerListe inherit.
template <class T, class Less> void StableSort(QList<T> &l, Less less) {
    std::stable_sort(l.begin(), l.end(), less);
}
} // namespace

// A person key stores only the number and a set key only the signature, with nummer 0. A copy key
// stores the copy number and its set's signature, and the signature is empty when the copy has no
// BuchSatz.
BerichtKey BerichtKey::person(const TSchueler &s) {
    return {Person, s.Nummer, QString()};
}
BerichtKey BerichtKey::satz(const TBuchSatz &b) {
    return {Satz, 0, b.Signatur};
}
BerichtKey BerichtKey::exemplar(const TExemplar &e) {
    return {Exemplar, e.Nummer, e.BuchSatz ? e.BuchSatz->Signatur : QString()};
}

// Keeps row order and drops the keys, giving exactly what a list box displays.
QStringList TextsOf(const PreviewRows &rows) {
    QStringList r;
    for (const PreviewRow &row : rows)
        r.append(row.text);
    return r;
}

// A key of another kind gives nullptr without any lookup; otherwise the result is FindByNummer's.
const TSchueler *PersonOf(const TGlobals &g, const BerichtKey &k) {
    return k.kind == BerichtKey::Person ? g.Schuelerliste.FindByNummer(k.nummer) : nullptr;
}
const TBuchSatz *SatzOf(const TGlobals &g, const BerichtKey &k) {
    return k.kind == BerichtKey::Satz ? g.Buchliste.FindBySignatur(k.signatur) : nullptr;
}
// A copy is found in two steps: the set by signature, then the copy by number inside that set. If
// either step fails, the result is nullptr.
const TExemplar *ExemplarOf(const TGlobals &g, const BerichtKey &k) {
    if (k.kind != BerichtKey::Exemplar)
        return nullptr;
    const TBuchSatz *b = g.Buchliste.FindBySignatur(k.signatur);
    return b ? b->FindExemplar(k.nummer) : nullptr;
}

// --- sort orders ---

void SortSchuelerliste(const TGlobals &g, QList<const TSchueler *> &list, int mode) {
    // Mode 0 sorts by name and mode 1 by class. Any other value sorts by SignedNummer.
    StableSort(list, [&](const TSchueler *a, const TSchueler *b) {
        switch (mode) {
        case 0:
            return CompareSchuelerByName(a, b) < 0;
        case 1:
            return CompareSchuelerByKlasse(g, a, b) < 0;
        default:
            return a->SignedNummer() < b->SignedNummer();
        }
    });
}

// Every mode except 2 orders by borrower first, by class in mode 1 and otherwise by name. Mode 2
// uses only the copy number. Borrower numbers below 1 are not looked up. A copy whose borrower is
// found sorts before one whose borrower is not. Two copies with no found borrower compare their
// Schueler values as signed 16-bit numbers.
void SortAusleiherliste(const TGlobals &g, QList<const TExemplar *> &list, int mode) {
    auto cmp = [&](const TExemplar *a, const TExemplar *b) {
        if (mode != 2) {
            const TSchueler *sa =
                a->Schueler >= 1 ? g.Schuelerliste.FindByNummer(a->Schueler) : nullptr;
            const TSchueler *sb =
                b->Schueler >= 1 ? g.Schuelerliste.FindByNummer(b->Schueler) : nullptr;
            int r = 0;
            if (sa && sb)
                r = mode == 1 ? CompareSchuelerByKlasse(g, sa, sb) : CompareSchuelerByName(sa, sb);
            else if (sa || sb)
                r = sa ? -1 : 1;
            else
                r = CompareInt(qint16(a->Schueler), qint16(b->Schueler));
            // Copies with an equal borrower fall through to the copy-number comparison.
            if (r != 0)
                return r;
        }
        return CompareInt(a->Nummer, b->Nummer);
    };
    // Turns the three-way result into the strict "less" that stable_sort needs.
    StableSort(list, [&](const TExemplar *a, const TExemplar *b) { return cmp(a, b) < 0; });
}

// Only mode 1 (title, with true as compareLocale's flag) and mode 2 (author, with false) sort; any
// other mode leaves the list as it is. Equal titles or authors are ordered by CompareSignaturen.
void SortBuchliste(const TGlobals &g, QList<const TBuchSatz *> &list, int mode) {
    if (mode != 1 && mode != 2)
        return;
    StableSort(list, [&](const TBuchSatz *a, const TBuchSatz *b) {
        int r = mode == 1 ? TextRules::compareLocale(a->Titel, b->Titel, true)
                          : TextRules::compareLocale(a->Autor, b->Autor, false);
        if (r == 0)
            r = g.CompareSignaturen(a->Signatur, b->Signatur);
        return r < 0;
    });
}

// --- page 0 ---

EinzelpersonPreview BuildEinzelperson(const TGlobals &g, const TSchueler *s) {
    // A null person gives an empty preview. The lines are the lent copies ("signature-copyNr /
    // title"), then the special entries. zahl counts only the copies.
    EinzelpersonPreview p;
    if (!s)
        return p;
    p.name = s->GetName();
    p.klasse = s->Klasse;
    QList<TExemplar *> ausl;
    // Copies are collected by SignedNummer, but special entries by the plain Nummer.
    g.Buchliste.CollectAusleihen(ausl, s->SignedNummer());
    for (const TExemplar *e : ausl)
        p.lines.append(e->BuchSatz->Signatur + u'-' + g.FormatExemplarNr(e->Nummer) +
                       QStringLiteral(" / ") + e->BuchSatz->Titel);
    p.zahl = QString::number(ausl.size());
    QList<TSoEintrag *> so;
    g.Sonderliste.CollectForSchueler(so, s->Nummer, true);
    for (const TSoEintrag *e : so)
        p.lines.append(SoZeile(*e));
    return p;
}

// The "O\t" prefix adds a tick-box column before each line. The count sentence is singular only
// when zahl is exactly "1", so zahl "0" gives "0 Bücher sind ausgeliehen.".
QStringList AusleihListeEinzel(const TSchueler &s, const EinzelpersonPreview &p, bool mitHaken) {
    const QString prefix = mitHaken ? QStringLiteral("O\t") : QStringLiteral("\t");
    QStringList r{QStringLiteral("Liste der ausgeliehenen Bücher für ") + s.GetName()};
    if (mitHaken)
        r.append(kHinweis);
    for (const QString &l : p.lines)
        r.append(prefix + l);
    r.append(p.zahl +
             (p.zahl == QStringLiteral("1") ? QStringLiteral(" Buch ist")
                                            : QStringLiteral(" Bücher sind")) +
             QStringLiteral(" ausgeliehen."));
    return r;
}

// Each person gets a block: heading "name (number), class", the optional hint, copy lines
// "signature / copyNr / title", special lines, a summary and a dashed separator. When
// ohneUeberspringen is true, persons with neither copies nor special entries are left out.
QStringList AusleihListeGruppe(const TGlobals &g, const QList<const TSchueler *> &personen,
                               bool mitHaken, bool ohneUeberspringen) {
    const QString prefix = mitHaken ? QStringLiteral("O\t") : QStringLiteral("\t");
    QStringList r;
    for (const TSchueler *s : personen) {
        QList<TExemplar *> ausl;
        g.Buchliste.CollectAusleihen(ausl, s->SignedNummer());
        QList<TSoEintrag *> so;
        g.Sonderliste.CollectForSchueler(so, s->Nummer, true);
        if (ausl.isEmpty() && so.isEmpty() && ohneUeberspringen)
            continue;
        r.append(s->GetName() + QStringLiteral(" (") + QString::number(s->Nummer) +
                 QStringLiteral("), ") + s->Klasse);
        if (mitHaken)
            r.append(kHinweis);
        for (const TExemplar *e : ausl)
            r.append(prefix + e->BuchSatz->Signatur + QStringLiteral(" / ") +
                     g.FormatExemplarNr(e->Nummer) + QStringLiteral(" / ") + e->BuchSatz->Titel);
        // The count is the copies plus the special entries whose Art is exactly 1. Two copies,
        // plus entries of Art 1 and 3, give 3.
        int n = int(ausl.size());
        for (const TSoEintrag *e : so) {
            r.append(prefix + SoZeile(*e));
            if (e->Art == 1)
                ++n;
        }
        // This branch is reached only when ohneUeberspringen is false.
        if (ausl.isEmpty() && so.isEmpty())
            r.append(QStringLiteral("\t- keine Ausleihe registriert"));
        else
            r.append(QString::number(n) + QStringLiteral(" Bücher sind ausgeliehen"));
        r.append(QStringLiteral("-------------"));
    }
    return r;
}

// rgIndex 1 lists classes, 2 grades and 3 special classes; any other value gives an empty list.
QStringList GruppenChoices(const TGlobals &g, int rgIndex) {
    QStringList r;
    if (rgIndex == 1) {
        g.FillKlassenList(r, true);
    } else if (rgIndex == 2) {
        g.FillJahrgangList(r);
    } else if (rgIndex == 3) {
        g.FillSonderKlassenList(r);
    }
    return r;
}

// With no combo choice (c1Index < 0), both the rows and the count text stay empty. Kind 1 matches
// the exact class text. Kind 2 matches grade c1Index + 5, so choice 0 is grade 5. Kind 3 with
// "alle" takes every grade above 90; otherwise it matches the exact class. Any other rgIndex
// selects nobody.
GruppenAuswahl BuildGruppe(const TGlobals &g, int rgIndex, int c1Index, const QString &c1Text,
                           bool nachKlasse) {
    GruppenAuswahl a;
    if (c1Index < 0)
        return a;
    QList<const TSchueler *> p;
    for (const auto &s : g.Schuelerliste) {
        bool in = false;
        if (rgIndex == 1)
            in = s->Klasse == c1Text;
        else if (rgIndex == 2)
            in = g.JahrgangOfKlasse(s->Klasse) == c1Index + 5;
        else if (rgIndex == 3)
            in = c1Text == QStringLiteral("alle") ? g.JahrgangOfKlasse(s->Klasse) > 90
                                                  : s->Klasse == c1Text;
        if (in)
            p.append(s.get());
    }
    // The count is taken before sorting; sorting does not change it. Kinds other than 1 and 2
    // share the wording with singular "nur 1 Eintrag".
    const int n = int(p.size());
    if (rgIndex == 1)
        a.anzahlText = QStringLiteral("Die Klasse hat %1 Schülerinnen und Schüler.").arg(n);
    else if (rgIndex == 2)
        a.anzahlText =
            QStringLiteral("Diese Jahrgangsstufe hat %1 Schülerinnen und Schüler.").arg(n);
    else
        a.anzahlText = n == 1 ? QStringLiteral("Diese Auswahl hat nur 1 Eintrag.")
                              : QStringLiteral("Diese Auswahl hat %1 Einträge.").arg(n);
    // nachKlasse picks class order (mode 1), otherwise name order (mode 0). Each row is keyed by
    // its person.
    SortSchuelerliste(g, p, nachKlasse ? 1 : 0);
    for (const TSchueler *s : p)
        a.rows.append({s->GetNameKomma(), BerichtKey::person(*s)});
    return a;
}

// --- page 1 ---

AusleiherPreview BuildAusleiher(const TGlobals &g, const QList<const TBuchSatz *> &saetze,
                                const AusleiherFilter &f, int sortMode, bool mitAusgemustert) {
    // Author and copy count are shown only when exactly one set is chosen.
    AusleiherPreview p;
    if (saetze.size() == 1) {
        p.autor = QStringLiteral("Autor: ") + saetze.first()->Autor;
        p.anzahlen = QStringLiteral("Exemplare: %1").arg(saetze.first()->Exemplare.Count());
    }
    for (const TBuchSatz *b : saetze) {
        // A set's header row gets a default key (kind None), so the lookup helpers return nullptr
        // for it.
        p.rows.append({b->Signatur + QStringLiteral(" - ") + b->Titel, {}});
        QList<const TExemplar *> kept;
        for (const auto &ep : b->Exemplare) {
            const TExemplar *e = ep.get();
            // The scan stops at the first copy with Zurueck set, so no copy after it in the set's
            // list is considered.
            if (e->Zurueck)
                break;
            // Copies whose Schueler is kAusgeschieden are skipped unless mitAusgemustert is set.
            if (e->Schueler == kAusgeschieden && !mitAusgemustert)
                continue;
            const TSchueler *s =
                e->Schueler >= 1 ? g.Schuelerliste.FindByNummer(e->Schueler) : nullptr;
            // The filter is active only for a filter kind other than Keiner and a chosen index.
            // While it is active, copies without a found borrower, retired ones included, are
            // dropped. Sonstige with index 0 keeps grades from 90 up; any other index needs the
            // exact class.
            if (f.kind != AusleiherFilter::Keiner && f.index >= 0) {
                if (!s)
                    continue;
                const int jg = g.JahrgangOfKlasse(s->Klasse);
                if (f.kind == AusleiherFilter::Klasse && s->Klasse != f.text)
                    continue;
                if (f.kind == AusleiherFilter::Jahrgang && jg != f.index + 5)
                    continue;
                if (f.kind == AusleiherFilter::Sonstige &&
                    (f.index == 0 ? jg < 90 : s->Klasse != f.text))
                    continue;
            }
            kept.append(e);
        }
        // Each set is sorted separately, so its copy rows stay under their own header.
        SortAusleiherliste(g, kept, sortMode);
        for (const TExemplar *e : kept) {
            QString wer;
            // Retired, unknown and found borrowers all yield a tab-separated "who" part, which
            // keeps the columns aligned.
            if (e->Schueler == kAusgeschieden)
                wer = QStringLiteral("ausgemustert\t");
            else if (const TSchueler *s = g.Schuelerliste.FindByNummer(e->Schueler))
                wer = s->GetNameKomma() + QStringLiteral("\t(") + s->Klasse + u')';
            else
                wer = QStringLiteral("unbekannt\t");
            // An Ausleihdatum of 0 leaves the date empty; otherwise the date is written as
            // dd.MM.yyyy followed by a period.
            const QString datum =
                e->Ausleihdatum != 0
                    ? DateTimeToDate(e->Ausleihdatum).toString(QStringLiteral("dd.MM.yyyy")) + u'.'
                    : QString();
            p.rows.append(
                {g.FormatExemplarNr(e->Nummer) + u'\t' + wer + u'\t' + datum + u'\t' + e->Kommentar,
                 BerichtKey::exemplar(*e)});
            // Only copy rows are counted, not headers. The footer adds "e" except for exactly 1,
            // so 0 gives "Bericht über 0 Exemplare".
            ++p.exemplare;
        }
    }
    p.footer = QStringLiteral("Bericht über %1 Exemplar").arg(p.exemplare) +
               (p.exemplare == 1 ? QString() : QStringLiteral("e"));
    return p;
}

// A class text wins over a grade text, which wins over the group choice. For the group, "alle"
// becomes "Sonstige" and an empty text "(---)". With everything empty and cbsIndex < 0, the result
// is empty. Example: cbj "7" gives "von der 7. Jahrgangsstufe".
QString AusleiherUntertitel(const QString &cbk, const QString &cbj, int cbsIndex,
                            const QString &cbs) {
    QString s;
    if (cbsIndex >= 0)
        s = cbs == QStringLiteral("alle") ? QStringLiteral("Sonstige")
            : cbs.isEmpty()               ? QStringLiteral("(---)")
                                          : cbs;
    if (!cbk.isEmpty())
        s = QStringLiteral("von Klasse ") + cbk;
    else if (!cbj.isEmpty())
        s = QStringLiteral("von der ") + cbj + QStringLiteral(". Jahrgangsstufe");
    else if (cbsIndex >= 0)
        s = QStringLiteral("von der Gruppe ") + s;
    return s;
}

// --- page 2 ---

KlassenSaetze BuildKlassenSaetze(const TGlobals &g, int kind, int wahlIndex,
                                 const QString &wahlText, const QStringList &klassen) {
    // Without a choice, only kind 1 continues, since it uses the klassen list instead. Kind 2
    // matches grade wahlIndex + 5. Kinds 0, 3 and others match the exact class text.
    KlassenSaetze k;
    if (wahlIndex < 0 && kind != 1)
        return k;
    // The borrowers of the choice; then one pass over the copies finds their sets.
    QSet<int> wer;
    for (const auto &s : g.Schuelerliste) {
        const bool in = kind == 1   ? klassen.contains(s->Klasse)
                        : kind == 2 ? g.JahrgangOfKlasse(s->Klasse) == wahlIndex + 5
                                    : s->Klasse == wahlText;
        if (in)
            wer.insert(s->SignedNummer());
    }
    switch (kind) {
    case 0:
        k.headline = QStringLiteral("Ausgeliehene Buchsätze in Klasse ") + wahlText + u':';
        break;
    case 1:
        // Names the grade span 5 to JgStart - 1, the same range BuildKlassenPreview walks for kind
        // 1.
        k.headline = QStringLiteral("Buchsätze in Klassen %1 bis %2").arg(5).arg(g.JgStart - 1);
        break;
    case 2:
        k.headline = QStringLiteral("Ausgeliehene Buchsätze im Jahrgang") + wahlText + u':';
        break;
    default:
        k.headline = QStringLiteral("Ausgeliehene Buchsätze in der Gruppe ") + wahlText + u':';
        break;
    }
    // A set contributes its signature once: the inner break stops at the first lent copy held by a
    // member.
    QStringList sigs;
    for (const auto &b : g.Buchliste)
        for (const auto &e : b->Exemplare)
            if (e->IsAusgeliehen() && wer.contains(e->Schueler)) {
                sigs.append(b->Signatur);
                break;
            }
    // std::sort is not stable, so among signatures that compare equal under compareLocale, the
    // order is not fixed. The loop below keeps the first of them.
    std::sort(sigs.begin(), sigs.end(), [](const QString &a, const QString &b) {
        return TextRules::compareLocale(a, b, false) < 0;
    });
    QString last;
    for (const QString &sig : sigs) {
        if (!k.rows.isEmpty() && TextRules::compareLocale(sig, last, false) == 0)
            continue;
        last = sig;
        // A signature whose set can no longer be found adds no row.
        if (const TBuchSatz *b = g.Buchliste.FindBySignatur(sig))
            k.rows.append({sig + u'\t' + b->Titel, BerichtKey::satz(*b)});
    }
    return k;
}

// A positive art selects persons of that grade; 0 (a class) and negative values (a group) match
// the class name exactly. Persons are sorted by name. A set that no listed person holds produces
// no block at all.
void FillKlassePreview(const TGlobals &g, QStringList &out, const QString &name,
                       const QList<const TBuchSatz *> &saetze, bool trenner, int art,
                       bool mitOhne) {
    QList<const TSchueler *> p;
    for (const auto &s : g.Schuelerliste)
        if (art > 0 ? g.JahrgangOfKlasse(s->Klasse) == art : s->Klasse == name)
            p.append(s.get());
    SortSchuelerliste(g, p, 0);
    for (const TBuchSatz *b : saetze) {
        // The set's lent copies by borrower, in copy-list order.
        QHash<int, QList<const TExemplar *>> proSchueler;
        for (const auto &e : b->Exemplare)
            if (!e->Zurueck)
                proSchueler[e->Schueler].append(e.get());
        QList<QList<const TExemplar *>> kopien;
        bool any = false;
        for (const TSchueler *s : p) {
            // value() yields an empty list for a person holding no copy, so kopien stays
            // index-aligned with p.
            kopien.append(proSchueler.value(s->SignedNummer()));
            any = any || !kopien.last().isEmpty();
        }
        if (!any)
            continue;
        // The heading depends on art. A group whose name equals g.LehrerKlasse is titled
        // "Lehrkräfte".
        if (art == 0)
            out.append(QStringLiteral("Klasse ") + name);
        else if (art > 0)
            out.append(QStringLiteral("Jahrgang: ") + QString::number(art));
        else
            out.append(name == g.LehrerKlasse ? QStringLiteral("Gruppe: Lehrkräfte")
                                              : QStringLiteral("Gruppe: ") + name);
        out.append(QStringLiteral("         AUSLEIHE DES BUCHSATZES  ") + b->Signatur);
        out.append(QStringLiteral("NAME\tEXEMPLAR\tAusleihdatum/KOMMENTAR"));
        for (qsizetype i = 0; i < p.size(); ++i) {
            for (const TExemplar *e : kopien[i]) {
                QString dk;
                // The date and the comment are joined by ", " when both exist; either one alone
                // stands by itself.
                if (e->Ausleihdatum != 0)
                    dk = DateTimeToDate(e->Ausleihdatum).toString(QStringLiteral("dd.MM.yyyy"));
                if (!e->Kommentar.isEmpty())
                    dk = dk.isEmpty() ? e->Kommentar : dk + QStringLiteral(", ") + e->Kommentar;
                // Here the copy number is plain QString::number, not FormatExemplarNr.
                out.append(p[i]->GetNameKomma() + u'\t' + QString::number(e->Nummer) + u'\t' + dk);
            }
            // Persons without a copy of this set get a "---" row only when mitOhne is set.
            if (kopien[i].isEmpty() && mitOhne)
                out.append(p[i]->GetNameKomma() + QStringLiteral("\t---\t---"));
        }
        // The separator is 55 copies of one character, appended after every set block.
        if (trenner)
            out.append(QString(55, QChar(0xAF)));
    }
}

// The grade comes from the label. Each class of that grade, in FillKlassenList order, gets its own
// block with separators.
void FillJahrgangPreview(const TGlobals &g, QStringList &out, const QString &text,
                         const QList<const TBuchSatz *> &saetze, bool mitOhne) {
    const int jg = g.JahrgangOfLabel(text);
    QStringList klassen;
    g.FillKlassenList(klassen, true);
    for (const QString &k : klassen)
        if (g.JahrgangOfKlasse(k) == jg)
            FillKlassePreview(g, out, k, saetze, true, 0, mitOhne);
}

// Kind 1 walks grades 5 to JgStart - 1 and passes the grade number as the label. Kind 2 breaks a
// grade below JgStart into classes. At or above JgStart, the grade becomes one block with art =
// jg. Kind 3 is a group (art -1), and other kinds give an empty list.
QStringList BuildKlassenPreview(const TGlobals &g, int kind, int wahlIndex, const QString &wahlText,
                                const QList<const TBuchSatz *> &saetze, bool mitOhne) {
    QStringList out;
    switch (kind) {
    case 0:
        FillKlassePreview(g, out, wahlText, saetze, false, 0, mitOhne);
        break;
    case 1:
        for (int jg = 5; jg < g.JgStart; ++jg)
            FillJahrgangPreview(g, out, QString::number(jg), saetze, mitOhne);
        break;
    case 2: {
        const int jg = wahlIndex + 5;
        if (jg < g.JgStart)
            FillJahrgangPreview(g, out, wahlText, saetze, mitOhne);
        else
            FillKlassePreview(g, out, wahlText, saetze, false, jg, mitOhne);
        break;
    }
    case 3:
        FillKlassePreview(g, out, wahlText, saetze, false, -1, mitOhne);
        break;
    default:
        break;
    }
    return out;
}

// --- page 3 ---

QList<const TSchueler *> PersonenFuerListe(const TGlobals &g, const QStringList *klassen,
                                           int mode) {
    // Persons are gathered in the order of klassen, and a class listed twice adds its persons
    // twice. A null klassen takes everyone.
    QList<const TSchueler *> p;
    if (klassen) {
        for (const QString &k : *klassen)
            for (const auto &s : g.Schuelerliste)
                if (s->Klasse == k)
                    p.append(s.get());
    } else {
        for (const auto &s : g.Schuelerliste)
            p.append(s.get());
    }
    SortSchuelerliste(g, p, mode);
    return p;
}

QStringList BuildPersonenliste(const TGlobals &g, const QList<const TSchueler *> &personen,
                               bool zweiSpaltig, bool mitKlasse) {
    // Each entry is the formatted number, then the class if mitKlasse is set, then the name.
    auto text = [&](const TSchueler *s) {
        return g.FormatSchuelerNr(s->Nummer) + u'\t' + (mitKlasse ? s->Klasse + u'\t' : QString()) +
               s->GetNameKomma();
    };
    QStringList r;
    const qsizetype n = personen.size();
    if (!zweiSpaltig) {
        for (const TSchueler *s : personen)
            r.append(text(s));
        return r;
    }
    // The first half fills the left column. With n = 5, half is 3 and the rows pair (0,3), (1,4)
    // and (2).
    const qsizetype half = (n + 1) / 2;
    for (qsizetype i = 0; i < half; ++i)
        r.append(i + half < n ? text(personen[i]) + u'\t' + text(personen[i + half])
                              : text(personen[i]));
    return r;
}

// An empty fach takes every set; otherwise the signature must start with fach. Modes other than 1
// and 2 keep Buchliste order.
PreviewRows BuildBuchsatzAuswahl(const TGlobals &g, const QString &fach, int mode) {
    QList<const TBuchSatz *> s;
    for (const auto &b : g.Buchliste)
        if (fach.isEmpty() || b->Signatur.startsWith(fach))
            s.append(b.get());
    SortBuchliste(g, s, mode);
    PreviewRows r;
    for (const TBuchSatz *b : s)
        r.append({b->Signatur + u'\t' + b->Titel, BerichtKey::satz(*b)});
    return r;
}

QStringList BuildBuchsatzliste(const QList<const TBuchSatz *> &saetze, bool mitAnzahlen,
                               bool mitBemerkung, bool mitVerlagPreis) {
    QStringList r;
    for (const TBuchSatz *b : saetze) {
        // Authors of 46 or more characters are cut to 45 plus "...", so a 50-character author
        // becomes 48 characters.
        const QString autor =
            b->Autor.size() >= 46 ? b->Autor.left(45) + QStringLiteral("...") : b->Autor;
        QString t = b->Signatur + u'\t' + autor + u'\t' + b->Titel;
        // Publisher and price are added only when one of them is non-empty. Rows can therefore
        // differ in column count.
        if (mitVerlagPreis && (!b->Verlag.isEmpty() || !b->Preis.isEmpty()))
            t += u'\t' + b->Verlag + u'\t' + b->Preis;
        if (mitBemerkung && !b->Bemerkung.isEmpty())
            t += u'\t' + b->Bemerkung;
        if (mitAnzahlen)
            t += u'\t' + BestandText(*b);
        r.append(t);
    }
    return r;
}
