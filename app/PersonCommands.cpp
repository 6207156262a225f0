/*
 * Holds the person logic behind the borrower dialogs, free of widgets. SchErgLogic is driven in a
 * fixed order: the caller sets editNummer, Activate fills the fields and proposes a number,
 * FieldChanged and RemoveIdClick follow the edits, BOkClick decides whether Ok may close, and
 * Store writes the record into TGlobals. The merge functions pair records whose has-ID state
 * differs and move loans and special entries to the surviving number before the other record is
 * removed. The search helpers filter and sort rows for the search dialogs and find a typed number
 * among them.
 */
#include "app/PersonCommands.h"

#include <algorithm>
#include <numeric>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The counter as a signed number: -1 while it is unset (65535).
int ZaehlerWert(const TGlobals &g) {
    // The 16-bit counter read as signed: 65535 becomes -1, 120 stays 120.
    return int(qint16(g.NummerZaehler));
}

int MinNummer(const TGlobals &g) {
    // MinSch read the same way and raised to 1, so 0 or a negative value never becomes a proposal.
    return std::max(int(qint16(g.MinSch)), 1);
}
} // namespace

std::optional<int> ParseSchuelerNummer(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Clamping after every digit keeps v at most 327689, so no text length can overflow int:
        // "99999" goes 9, 99, 999, 9999, then 32768, and stays there for any further digit.
        v = std::min(v * 10 + (c.unicode() - u'0'), kMaxSchuelerNummer + 1);
    }
    return v;
}

int FreieSchuelerNummer(const TGlobals &g, const QList<TExemplar *> &verwaist, int from) {
    // A linear scan upward from max(from, 1). A number counts as free only when no person holds it
    // and no orphan loan in `verwaist` uses it.
    for (int n = std::max(from, 1); n <= kMaxSchuelerNummer; ++n)
        if (!g.Schuelerliste.FindByNummer(n) && TGlobals::NummerUnbenutzt(n, verwaist))
            return n;
    return 0;
}

// --- TFSchErg ---

const QString SchErgLogic::kUnvollstaendig =
    S(u"Die Eingaben sind unvollständig.\r(Name, Schülernummer)");
const QString SchErgLogic::kSB1 =
    S(u"Wenn Sie einen ganzen Satz von Schülern neu eingeben müssen,\rsollten Sie von der "
      u"Möglichkeit des Schülerimports Gebrauch machen.\r\r(Menüpunkt 'Bearbeiten/Schüler "
      u"hinzufügen/Aus Datei importieren')");
const QString SchErgLogic::kKeineNummerFrei =
    S(u"Es ist keine Schülernummer bis 32767 mehr frei.\rEs kann keine weitere Person "
      u"hinzugefügt werden.");
const QString SchErgLogic::kNullUngueltig =
    S(u"Die Schülernummer ist ungültig. Wählen Sie eine Nummer von 1 bis 32767!");

SchErgLogic::SchErgLogic(TGlobals &g, Prompts &prompts, std::function<bool()> askPassword)
    : g(g), prompts(prompts), askPassword(std::move(askPassword)) {}

// Shows kKeineNummerFrei itself when nothing is free, so callers only have to stop.
std::optional<int> SchErgLogic::proposal(int from) {
    const int n = FreieSchuelerNummer(g, m_verwaist, from);
    if (n == 0) {
        prompts.info(kKeineNummerFrei);
        return std::nullopt;
    }
    return n;
}

bool SchErgLogic::Activate() {
    // The length limit applies only when the counter is off; with the counter on, the number field
    // is read-only in add mode anyway.
    nummerMaxLength = g.NummerZaehlerAus ? g.SNL : 0;
    zaehlerErschoepft = false;
    idEntfernen = false;
    sb1Visible = !editMode();
    lIdVisible = editMode();
    fieldsReadOnly = g.ReadOnlyFile;
    okEnabled = false;
    // Edit mode loads the fields from the stored person; it returns false when that number is no
    // longer in the list.
    if (editMode()) {
        caption = g.ReadOnlyFile ? S(u"Datei zur Ansicht: Schülerdaten ansehen")
                                 : S(u"Schülerdaten bearbeiten");
        nummerReadOnly = true;
        const TSchueler *s = g.Schuelerliste.FindByNummer(*editNummer);
        if (!s)
            return false;
        vorname = s->Vorname;
        zusatz = s->Zusatz;
        nachname = s->Nachname;
        klasse = s->Klasse;
        nummer = QString::number(s->Nummer);
        // An ID of 0 means none and leaves the label text empty, which also keeps RemoveIdClick
        // from acting.
        idText = s->SchuelerID == 0 ? QString() : S(u"ID: ") + QString::number(s->SchuelerID);
        memo = s->Bemerkung;
        return true;
    }
    caption = S(u"Schüler hinzufügen");
    m_verwaist.clear();
    // Orphan loans are collected fresh at each opening, since the numbers they use count as taken.
    g.CollectVerwaisteAusleihen(m_verwaist);
    nummerReadOnly = !g.NummerZaehlerAus;
    const int z = ZaehlerWert(g);
    // There are three cases. Reuse mode or an unset counter (-1) proposes the lowest free number
    // from MinNummer. A counter of 120 proposes 121. A counter at 32767 warns and falls back to
    // the lowest free number.
    if (g.NummerZaehlerAus || z < 0) {
        // Reuse mode, or a counter that was never set: the lowest free number.
        const auto n = proposal(MinNummer(g));
        if (!n)
            return false;
        nummer = g.FormatSchuelerNr(*n);
    } else if (z < kMaxSchuelerNummer) {
        nummer = g.FormatSchuelerNr(z + 1);
    } else {
        prompts.info(S(u"Die höchste mögliche Schülernummer wurde bereits vergeben,\res muss "
                       u"jetzt eine alte freigewordene wiederverwendet werden."));
        const auto n = proposal(MinNummer(g));
        if (!n)
            return false;
        nummer = g.FormatSchuelerNr(*n);
        // Marks the counter as used up, so BOkClick then accepts numbers at or below it.
        zaehlerErschoepft = true;
    }
    return true;
}

void SchErgLogic::FieldChanged() {
    // This only ever switches Ok on; clearing a field does not switch it off again, so BOkClick
    // checks once more.
    if (!nachname.isEmpty() && !nummer.isEmpty())
        okEnabled = true;
}

SchErgLogic::OkResult SchErgLogic::BOkClick() {
    // A surname of blanks only counts as empty here, although FieldChanged would have enabled Ok
    // for it.
    if (nummer.isEmpty() || nachname.trimmed().isEmpty()) {
        prompts.info(kUnvollstaendig);
        return OkResult::Stay;
    }
    if (editMode())
        return OkResult::Close; // the number is fixed and not checked again
    // The checks run in this order: too large (the parser's 32768), then empty, non-digit text or
    // 0, then a number another person holds, then the counter rule, then orphan loans.
    const std::optional<int> n = ParseSchuelerNummer(nummer);
    if (n && *n > kMaxSchuelerNummer) {
        prompts.info(S(u"Die Schülernummer ist ungültig. Wählen Sie eine kleinere als ") +
                     QString::number(kMaxSchuelerNummer + 1) + u'!');
        return OkResult::StayFocusNumm;
    }
    if (!n || *n == 0) {
        prompts.info(kNullUngueltig);
        return OkResult::StayFocusNumm;
    }
    if (const TSchueler *p = g.Schuelerliste.FindByNummer(*n)) {
        prompts.info(S(u"Die Schülernummer ") + QString::number(p->Nummer) + S(u" ist bereits für ") +
                     p->GetName() + S(u" vergeben.") +
                     S(u"\rEs wird Ihnen die nächstgrößere vorgeschlagen, die verfügbar ist!"));
        // The orphan list is rebuilt before the next free number above the taken one is proposed.
        // If none is left, proposal reports it and the field keeps its text.
        m_verwaist.clear();
        g.CollectVerwaisteAusleihen(m_verwaist);
        if (const auto next = proposal(*n + 1))
            nummer = g.FormatSchuelerNr(*next);
        return OkResult::StayFocusNumm;
    }
    if (TGlobals::NummerUnbenutzt(*n, m_verwaist)) {
        const int z = ZaehlerWert(g);
        // With the counter on and not used up, numbers up to the counter are refused: with counter
        // 120 and 50 typed, the message asks for 121.
        if (!g.NummerZaehlerAus && !zaehlerErschoepft && *n <= z) {
            prompts.info(S(u"Die Einstellungen sehen vor, dass keine bisher verwendete "
                           u"Schülernummer wiederverwendet werden darf.Wählen Sie als "
                           u"Schülernummer bitte ") +
                         QString::number(z + 1) + u'!');
            return OkResult::Stay;
        }
        return OkResult::Close;
    }
    // Orphan loans use this number. It is refused outright unless NummerSperreAus is set, and even
    // then it is allowed only after a Yes and the administrator password.
    if (!g.NummerSperreAus) {
        prompts.info(S(u"Für die angegebene Schülernummer gibt es zwar noch keinen Schüler, aber "
                       u"es sind auf diese Nummer Bücher ausgeliehen.\rWählen Sie eine andere "
                       u"Schülernummer."));
        return OkResult::StayFocusNumm;
    }
    const MsgButton a = prompts.ask(
        S(u"Für die angegebene Schülernummer ist bereits mindestens 1 Buch ausgeliehen, obwohl in "
          u"der Schülerliste kein Schüler mit dieser Nummer existiert (siehe Menü "
          u"Extras/Prüfen).\rMöchten Sie diese Nummer dennoch verwenden?\r\r(Dies ist Ihnen mit "
          u"großen Bedenken nur aus einem Grund gestattet:\rSie können so einen versehentlich "
          u"gelöschten Schüler, der noch Bücher ausgeliehen hat, leicht wieder neu eingeben.\rSie "
          u"benötigen für diese Aktion das Chef-Passwort, wenn ein solches deklariert ist!)"),
        S(u"VORSICHT!"), MsgButtons::YesNo, MsgButton::No, MsgIcon::Warning);
    if (a != MsgButton::Yes)
        return OkResult::Stay;
    // Without an askPassword callback, or when it refuses, the dialog stays open with the focus on
    // the number.
    if (askPassword && askPassword())
        return OkResult::Close;
    return OkResult::StayFocusNumm;
}

void SchErgLogic::RemoveIdClick() {
    // Acts only on an existing, writable record that shows an ID.
    if (!editMode() || fieldsReadOnly || idText.isEmpty())
        return;
    const MsgButton a = prompts.ask(
        S(u"Möchten Sie die Schüler-ID löschen?\r\r(Dies kann nur in ganz seltenen Fällen sinnvoll "
          u"sein!)\r\rKlicken Sie zum Löschen  der ID auf 'Ja' und dann auf OK."),
        S(u"Löschen der Schüler-ID ist möglich ..."), MsgButtons::YesNo, MsgButton::No,
        MsgIcon::Question);
    if (a != MsgButton::Yes)
        return;
    // The record keeps its ID until the dialog is confirmed.
    idEntfernen = true;
    idText.clear();
    okEnabled = true;
}

void SchErgLogic::SB1Click() {
    prompts.info(kSB1);
}

// A view-only file stores nothing. In add mode the number is parsed again from the field, and
// anything outside 1..32767 stores nothing and returns 0.
int SchErgLogic::Store() {
    if (g.ReadOnlyFile)
        return 0;
    int nr = 0;
    if (editMode()) {
        TSchueler *s = g.Schuelerliste.FindByNummer(*editNummer);
        if (!s)
            return 0;
        s->Bemerkung = memo;
        s->Vorname = vorname.trimmed();
        s->Zusatz = zusatz.trimmed();
        s->Nachname = nachname.trimmed();
        s->Klasse = klasse.trimmed();
        SplitNamensZusatz(s->Zusatz, s->Nachname);
        // The ID is cleared only here, on Ok, and only when RemoveIdClick was answered Yes.
        if (idEntfernen)
            s->SchuelerID = 0;
        nr = s->Nummer;
    } else {
        const std::optional<int> n = ParseSchuelerNummer(nummer);
        if (!n || *n < 1 || *n > kMaxSchuelerNummer)
            return 0;
        auto s = std::make_unique<TSchueler>(vorname.trimmed(), zusatz.trimmed(),
                                             nachname.trimmed(), klasse.trimmed(), quint16(*n));
        s->Bemerkung = memo;
        SplitNamensZusatz(s->Zusatz, s->Nachname);
        g.Schuelerliste.Add(std::move(s));
        // The counter only rises: it takes n when n is above its signed value. An unset counter
        // (-1) therefore takes the first number stored, and a lower number chosen in reuse mode
        // leaves the counter alone.
        if (*n > ZaehlerWert(g))
            g.NummerZaehler = quint16(*n);
        nr = *n;
    }
    // The list is put back in number order after both adding and editing.
    g.Schuelerliste.SortByNummer();
    g.Modified = true;
    return nr;
}

// --- TFDoppel ---

int CompareSchuelerColumn(const TGlobals &g, const TSchueler *a, const TSchueler *b, int column) {
    switch (column) {
    case 1:
        return CompareSchuelerByKlasse(g, a, b);
    case 2:
        return CompareSchuelerByNummer(a, b);
    case 3: {
        // Column 3 sorts by ID and falls back to the name for equal IDs, such as several records
        // with ID 0.
        const int r = CompareInt(a->SchuelerID, b->SchuelerID);
        return r != 0 ? r : CompareSchuelerByName(a, b);
    }
    default:
        return CompareSchuelerByName(a, b);
    }
}

std::vector<ListRow> DoppelRows(const TGlobals &g, const TSchueler &person, int column) {
    const bool hatId = person.SchuelerID > 0;
    // Only people whose has-ID state differs from `person` qualify, so `person` itself never
    // appears in its own list.
    std::vector<const TSchueler *> partner;
    for (const auto &s : g.Schuelerliste)
        if ((s->SchuelerID > 0) != hatId)
            partner.push_back(s.get());
    // The sort is stable, so records that compare equal keep their list order.
    std::stable_sort(partner.begin(), partner.end(), [&](const TSchueler *a, const TSchueler *b) {
        return CompareSchuelerColumn(g, a, b, column) < 0;
    });
    std::vector<ListRow> rows;
    rows.reserve(partner.size());
    for (const TSchueler *s : partner) {
        ListRow r;
        r.texts = QStringList{s->GetNameKomma(), s->Klasse, g.FormatSchuelerNr(s->Nummer),
                              QString::number(s->SchuelerID)};
        r.key.kind = ListRowKey::Schueler;
        r.key.schueler = s->Nummer;
        rows.push_back(std::move(r));
    }
    return rows;
}

void RenumberAusleihen(TGlobals &g, int alt, int neu) {
    for (const auto &b : g.Buchliste) {
        bool changed = false;
        for (const auto &e : b->Exemplare)
            if (quint16(e->Schueler) == quint16(alt)) {
                e->Schueler = int(qint16(quint16(neu)));
                changed = true;
            }
        // The loan lookup relies on the copy order.
        if (changed)
            b->Exemplare.SortExemplare();
    }
}

void RenumberSondereintraege(TGlobals &g, int alt, int neu) {
    for (const auto &e : g.Sonderliste) {
        if (e->Schueler2 == quint16(alt))
            e->Schueler2 = quint16(neu);
        if (e->Schueler == quint16(alt))
            e->Schueler = quint16(neu);
    }
    // Re-sorted after renumbering, because either person field may have changed.
    g.Sonderliste.SortBySchueler();
}

int MergeSchueler(TGlobals &g, int person, int partner, bool cb1, bool cb2) {
    TSchueler *a = g.Schuelerliste.FindByNummer(person);
    TSchueler *b = g.Schuelerliste.FindByNummer(partner);
    // Nothing is merged unless both numbers exist, differ, and exactly one of the two has an ID.
    if (!a || !b || a == b || (a->SchuelerID > 0) == (b->SchuelerID > 0))
        return 0;
    // w is the record with ID, o the one without.
    TSchueler *w = a->SchuelerID > 0 ? a : b;
    TSchueler *o = w == a ? b : a;
    auto takeNames = [](TSchueler *to, const TSchueler *from) {
        to->Klasse = from->Klasse;
        to->Vorname = from->Vorname;
        to->Zusatz = from->Zusatz;
        to->Nachname = from->Nachname;
    };
    TSchueler *survivor = w, *gone = o;
    // With cb2 the record with ID survives with its number; without cb1 it takes the other
    // record's name and class. Without cb2 the record without ID survives, receives the ID, and
    // with cb1 takes name and class from the record with ID.
    if (cb2) {
        if (!cb1)
            takeNames(w, o);
    } else {
        o->SchuelerID = w->SchuelerID;
        if (cb1)
            takeNames(o, w);
        survivor = o;
        gone = w;
    }
    // Loans and special entries move to the survivor's number before the other record is removed.
    RenumberAusleihen(g, gone->Nummer, survivor->Nummer);
    RenumberSondereintraege(g, gone->Nummer, survivor->Nummer);
    // The number is read before Remove, which frees `gone`.
    const int nr = survivor->Nummer;
    g.Schuelerliste.Remove(gone); // freed here
    g.Modified = true;
    return nr;
}

QString DoppelLabel2(bool personHatId) {
    return personHatId
               ? S(u"ein Duplikat eines anderen Eintrags in der Schülerliste ist, der noch keine ID "
                   u"besitzt, können Sie diese beiden zusammenführen. Wählen Sie das Doppel in der "
                   u"Liste aus:")
               : S(u"ein Duplikat eines anderen Eintrags in der Schülerliste ist, der bereits eine "
                   u"ID besitzt, können Sie diese beiden zusammenführen. Wählen Sie das Doppel in "
                   u"der Liste aus:");
}

// --- searches ---

QStringList SplitSearchWords(const QString &text) {
    return text.simplified().toLower().split(u' ', Qt::SkipEmptyParts);
}

bool BuchSatzPasst(const TBuchSatz &b, const QString &sigPrefix, const QStringList &titelWords,
                   const QStringList &bemerkungWords) {
    // When no criteria are given, every set is listed.
    if (sigPrefix.isEmpty() && titelWords.isEmpty() && bemerkungWords.isEmpty())
        return true;
    auto allIn = [](const QStringList &words, const QString &text) {
        return std::all_of(words.begin(), words.end(),
                           [&](const QString &w) { return text.contains(w); });
    };
    // The criteria are alternatives, so a match in any non-empty one is enough. Words are expected
    // already lower-cased, as SplitSearchWords gives them; only the texts are lowered here.
    if (!sigPrefix.isEmpty() && b.Signatur.toLower().startsWith(sigPrefix.toLower()))
        return true;
    // Title and author are joined without a gap, so each word may sit in either part or span the
    // join.
    if (!titelWords.isEmpty() && allIn(titelWords, (b.Titel + b.Autor).toLower()))
        return true;
    return !bemerkungWords.isEmpty() && allIn(bemerkungWords, b.Bemerkung.toLower());
}

std::vector<ListRow> SchuelerSuchRows(const TGlobals &g, const QString &namePrefix) {
    const QString prefix = namePrefix.toLower();
    std::vector<const TSchueler *> found;
    // An empty prefix lists every person.
    for (const auto &s : g.Schuelerliste)
        if (prefix.isEmpty() || s->Nachname.toLower().startsWith(prefix))
            found.push_back(s.get());
    std::stable_sort(found.begin(), found.end(), [](const TSchueler *a, const TSchueler *b) {
        return CompareSchuelerByName(a, b) < 0;
    });
    std::vector<ListRow> rows;
    rows.reserve(found.size());
    for (const TSchueler *s : found) {
        ListRow r;
        r.texts = QStringList{g.FormatSchuelerNr(s->Nummer), s->GetNameKomma(), s->Klasse};
        r.key.kind = ListRowKey::Schueler;
        r.key.schueler = s->Nummer;
        rows.push_back(std::move(r));
    }
    return rows;
}

int RowOfSchuelerNummer(const std::vector<ListRow> &rows, const QString &typed) {
    // Non-digit input, including inner blanks, and numbers above 32767 give -1 at once.
    const std::optional<int> n = ParseSchuelerNummer(typed.trimmed());
    if (!n || *n > kMaxSchuelerNummer)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        bool ok = false;
        // The caption is compared as a number, not as text, so its formatting does not have to
        // match what was typed.
        const int v = rows[i].texts.value(0).toInt(&ok);
        if (ok && v == *n)
            return int(i);
    }
    return -1;
}
