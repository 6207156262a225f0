/*
 * Handles the special entries of the lending desk: creating them when a lending or return
 * conflicts with the recorded state, linking pairs of them as partners, printing and deleting
 * them, and preparing the texts for the conflict, return, detail and overview dialogs. Entries
 * live in g.Sonderliste and are referred to by 16-bit id. Creation goes through
 * SondereintragIdsFrei and then AddSondereintrag, followed by SortBySchueler. The dialog logic
 * classes look their entries up again by id on each call and return plain text structs for a view
 * to display. Every deletion goes through removeEntries, which clears partner links and notifies
 * the host before the entries are freed.
 */
#include "lending/SpecialEntries.h"

#include "lending/DeskHost.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"
#include "records/LibraryInUse.h"
#include "reports/UDruckenSonder.h"

#include <memory>
#include <vector>

using TextRules::formatInt;

namespace {
QString fmtDate(TDateTime t, const QString &pattern) {
    return DateTimeToDate(t).toString(pattern);
}

QString shortNameOf(const TSoEintrag &e) {
    return QString(SoArtChar(e.Art)) + QString::number(e.Id);
}

// Truncates through qint16 to a 16-bit pattern, so -1 is stored as 65535 and 70000 as 4464.
quint16 asWord(int n) {
    return quint16(qint16(n));
}
} // namespace

void PlayHinweisTon(const TGlobals &g, Sound &sound) {
    if (g.PCSpeakerTon)
        sound.tone(500, 200);
    else
        sound.beep();
}

// Example: with 65534 entries, needed 1 passes because 65534 <= 65534, while needed 2 fails and
// shows the error.
bool SondereintragIdsFrei(DeskServices &s, int needed) {
    // Ids are 1..65535 and unique, so this many entries always leave `needed` free.
    if (s.g.Sonderliste.Count() <= 65535 - needed)
        return true;
    s.prompts.message({QStringLiteral("Es können keine weiteren Sondereinträge angelegt werden, "
                                      "alle Eintragsnummern sind vergeben.\rBitte löschen Sie "
                                      "erledigte Sondereinträge."),
                       QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
    return false;
}

TSoEintrag *AddSondereintrag(TGlobals &g, const QString &signatur, int exemplar, int schueler,
                             int schueler2, const QString &text, int zustand, int art) {
    const quint16 id = g.Sonderliste.NextFreeId();
    if (id == 0) // every id is taken
        return nullptr;
    // Both person numbers pass through asWord, so negative values are kept as their 16-bit
    // pattern; the entry is dated today.
    return g.Sonderliste.Add(std::make_unique<TSoEintrag>(
        signatur, quint16(exemplar), id, 0, g.Heute(), asWord(schueler), asWord(schueler2), text,
        quint8(zustand), quint8(art)));
}

bool AskDoppelteAusleihe(DeskServices &s, const TExemplar &e, const TSchueler &person,
                         const QString &kommentar, quint16 &eintrag) {
    const QString text =
        QStringLiteral("Nach aktuellem Stand hat ") + person.GetName() +
        QStringLiteral(" genau diese Exemplar bereits erhalten!\r") +
        QStringLiteral("Sie können daher auf die erneute Ausleihe verzichten oder einen "
                       "Ausleihe-Sondereintrag einrichten.") +
        QStringLiteral("\r\rMöchten Sie einen Sondereintrag einrichten?");
    // Any answer other than Yes, including closing the box, returns without creating an entry.
    if (s.prompts.ask(text, QStringLiteral("Doppelte Ausleihe?"), MsgButtons::YesNo,
                      MsgButton::No) != MsgButton::Yes)
        return false;
    if (!SondereintragIdsFrei(s))
        return false;
    // The same person goes into both person fields, because that person is already recorded as
    // holding this copy; the entry gets Zustand 0 and Art 1.
    TSoEintrag *n = AddSondereintrag(s.g, e.BuchSatz->Signatur, e.Nummer, person.Nummer,
                                     person.Nummer, kommentar, 0, 1);
    if (!n)
        return false;
    eintrag = n->Id;
    // Re-sorting after every addition keeps the list ordered by person; the new id was already
    // copied to the caller.
    s.g.Sonderliste.SortBySchueler();
    return true;
}

bool AskRueckgabeEintrag(DeskServices &s, const TExemplar &e, const TSchueler &person,
                         const QString &kommentar, quint16 &eintrag) {
    const QString text =
        QStringLiteral("Dieses Exemplar nach ist aktuellem Stand nicht ausgeliehen!\r"
                       "Soll trotzdem ein Rückgabevermerk eingetragen werden?");
    if (s.prompts.ask(text, QStringLiteral("Rückgabe-Eintrag erzeugen?"), MsgButtons::YesNo,
                      MsgButton::No) != MsgButton::Yes)
        return false;
    if (!SondereintragIdsFrei(s))
        return false;
    // The second person is the copy's recorded holder, and Zustand is 1 when the copy is recorded
    // as returned; the entry gets Art 3.
    TSoEintrag *n = AddSondereintrag(s.g, e.BuchSatz->Signatur, e.Nummer, person.Nummer, e.Schueler,
                                     kommentar, e.Zurueck ? 1 : 0, 3);
    if (!n)
        return false;
    eintrag = n->Id;
    s.g.Sonderliste.SortBySchueler();
    return true;
}

int AskFehlendesExemplar(DeskServices &s, TBuchSatz &b, QString &nummerText,
                         const TSchueler &person, const QString &kommentar, quint16 &eintrag,
                         bool isAusleihe) {
    const QString w = isAusleihe ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe");
    const int n = nummerText.toInt();
    const int h = b.MaxExemplarNummer();
    // Copy numbers are 16-bit in the file: a larger one would add tens of
    // thousands of copies and come back under another number.
    bool nummerOk = false;
    const qint64 nummer = nummerText.toLongLong(&nummerOk);
    // Empty text skips this check and n stays 0. A non-number, or a value above 65535 such as
    // "70000", is refused, and the caller's text is cleared.
    if (!nummerText.isEmpty() && (!nummerOk || nummer > 65535)) {
        s.prompts.message({QStringLiteral("Die Exemplarnummer ") + nummerText +
                               QStringLiteral(" ist zu groß."),
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        nummerText.clear();
        return DeskResult::Cancel;
    }
    // Shared by the No answer to the too-large question and the Yes answer to the missing-copy
    // question. It returns Cancel when no id is free, stores kKeinSchueler2 as the second person,
    // and uses Zustand 2 with Art 1 for lending or 3 for a return.
    auto create = [&] {
        TSoEintrag *e = SondereintragIdsFrei(s)
                            ? AddSondereintrag(s.g, b.Signatur, n, person.Nummer, kKeinSchueler2,
                                               kommentar, 2, isAusleihe ? 1 : 3)
                            : nullptr;
        if (!e)
            return DeskResult::Cancel;
        eintrag = e->Id;
        s.g.Sonderliste.SortBySchueler();
        return DeskResult::Entry;
    };
    // Example: with copies up to 12 and input 15, Yes adds copies 13, 14 and 15 and returns Added
    // without creating an entry; the caller's text is kept.
    if (n > h) {
        const QString text = QStringLiteral("Möchten Sie dem Buchsatz ") + b.Signatur +
                             QStringLiteral(" Exemplare hinzufügen?\r\r") +
                             QStringLiteral("JA: Exemplare ") + QString::number(h + 1) +
                             QStringLiteral(" bis ") + nummerText + QStringLiteral(" ergänzen\r") +
                             QStringLiteral("NEIN: ") + w +
                             QStringLiteral("-Sondereintrag erzeugen\r") +
                             QStringLiteral("ABBRECHEN: Eingabe verwerfen");
        const MsgButton a = s.prompts.ask(text, QStringLiteral("Zu große Exemplarnummer!"),
                                          MsgButtons::YesNoCancel, MsgButton::Cancel);
        if (a == MsgButton::Yes) {
            const TDateTime heute = s.g.Heute();
            for (int nr = h + 1; nr <= n; ++nr)
                b.AddExemplar(
                    std::make_unique<TExemplar>(nr, 0, QString(), 0, heute, 0, true, nullptr));
            // The copies are sorted once, after all additions; saveTemp and Modified then record
            // the changed book set.
            b.Exemplare.SortExemplare();
            s.host.saveTemp(b);
            s.g.Modified = true;
            return DeskResult::Added;
        }
        if (a == MsgButton::No)
            return create();
        nummerText.clear();
        return DeskResult::Cancel;
    }
    const QString text =
        QStringLiteral("Das angebenen Exemplar existiert nicht.\rMöchten Sie für diese "
                       "Exemplarnummer einen ") +
        w + QStringLiteral("-Sondereintrag erzeugen?");
    if (s.prompts.ask(text, QStringLiteral("Ungültige Exemplarnummer"), MsgButtons::YesNo,
                      MsgButton::No) == MsgButton::Yes)
        return create();
    nummerText.clear();
    // Returns Discard here, whereas a cancelled too-large question returns Cancel, so callers can
    // tell declining apart from cancelling.
    return DeskResult::Discard;
}

void NotifySondereintragAdded(DeskServices &s, quint16 eintrag) {
    // The temporary data is saved and the page is shown or hidden before any print question. The
    // question is asked only when SondereintragDrucken is on and the id still exists.
    s.host.saveSonderTemp();
    s.host.setSonderPageVisible(!s.g.Sonderliste.IsEmpty());
    s.g.Modified = true;
    if (!s.g.SondereintragDrucken)
        return;
    const TSoEintrag *e = s.g.Sonderliste.FindById(eintrag);
    if (!e)
        return;
    if (s.prompts.ask(DruckenFrageText(s.g, *e), QStringLiteral("Drucken?"), MsgButtons::YesNo,
                      MsgButton::No, MsgIcon::Question) == MsgButton::Yes)
        DruckeSondereintrag(s, eintrag);
}

QString DruckenFrageText(const TGlobals &g, const TSoEintrag &e) {
    // A real second person exists only when Schueler2 is below kKeinSchueler2.
    const bool vorhanden = e.Schueler2 < kKeinSchueler2;
    QString richtung, problem;
    // Art 0 and 1 describe a lending and higher values a return; the problem text is chosen from
    // Zustand and whether a second person exists.
    if (e.Art <= 1) {
        richtung = QStringLiteral("entliehen an");
        if (e.Zustand != 2 && vorhanden)
            problem = QString::fromUtf16(u"ist nicht verfügbar");
        else if (e.Zustand == 2)
            problem = QStringLiteral("existiert nicht");
        else
            problem = QStringLiteral("ist ausgemustert");
    } else {
        richtung = QString::fromUtf16(u"zurück von");
        if (e.Zustand == 1)
            problem = QStringLiteral("ist nicht ausgeliehen");
        else if (e.Zustand == 0 && vorhanden)
            problem = QString::fromUtf16(u"ist von anderem Schüler entliehen");
        else if (e.Zustand == 2)
            problem = QStringLiteral("existiert nicht");
        else
            problem = QStringLiteral("ist ausgemustert");
    }
    const TSchueler *p = g.Schuelerliste.FindByNummer(e.Schueler);
    // The copy number is padded to three digits, so signature "M5" with copy 7 reads "M5-007"; a
    // person missing from Schuelerliste is shown as "Unbekannt".
    return QStringLiteral("Soll der Sachverhalt des soeben erzeugten Sondereintrags\r(") +
           e.Signatur + u'-' + formatInt(QStringLiteral("%.3d"), e.Exemplar) + u' ' + richtung +
           u' ' + (p ? p->GetName() : QStringLiteral("Unbekannt")) +
           QStringLiteral(",\rProblem: Buch ") + problem + QStringLiteral(")\rausgedruckt werden?");
}

namespace {
// The host's printer, ready for a job; "Druckerproblem" when there is none.
ReportEnv *BereiterDrucker(DeskServices &s) {
    ReportEnv *env = s.host.reportEnv();
    if (!env) {
        s.prompts.info(QStringLiteral("Druckerproblem"));
        return nullptr;
    }
    // With no report environment the message is shown here; otherwise DruckerBereit decides
    // whether a job can start.
    return DruckerBereit(*env) ? env : nullptr;
}
} // namespace

void DruckeSondereintrag(DeskServices &s, quint16 id) {
    ReportEnv *env = BereiterDrucker(s);
    if (!env)
        return;
    // An id that is no longer in Sonderliste prints nothing and shows no message.
    if (const TSoEintrag *e = s.g.Sonderliste.FindById(id))
        PrintSondereintrag(*env, *e);
}

void DruckeSondereintraege(DeskServices &s, const QList<quint16> &ids) {
    ReportEnv *env = BereiterDrucker(s);
    if (!env)
        return;
    PrintSondereintraege(*env, ids);
}

QString GewaehlterDruckerHinweis(DeskServices &s) {
    ReportEnv *env = s.host.reportEnv();
    // With no report environment only the prefix is returned.
    return QString::fromUtf16(u"Gewählter Drucker: ") +
           (env ? env->target.currentPrinter() : QString());
}

ExemplarColumns FillExemplarColumns(const TGlobals &g, const TSchueler &person,
                                    const TBuchSatz *b) {
    ExemplarColumns c;
    if (!b)
        return c;
    QStringList copies;
    // Collects the copies of this book set that the person still holds and has not returned.
    for (const auto &e : b->Exemplare)
        if (!e->Zurueck && e->Schueler == person.Nummer)
            copies << g.FormatExemplarNr(e->Nummer);
    c.exemplare = copies.join(QStringLiteral(", "));
    QList<TSoEintrag *> entries;
    g.Sonderliste.CollectForSchueler(entries, person.Nummer, true);
    // Adds only main entries (odd Art) for the same signature, written as R or A plus a two-digit
    // id; Art 3 with id 7 gives "R07".
    for (const TSoEintrag *e : entries)
        if ((e->Art & 1) && e->Signatur == b->Signatur)
            c.sonder += QStringLiteral(", ") + ((e->Art & 2) ? u'R' : u'A') +
                        formatInt(QStringLiteral("%.2d"), e->Id);
    // Every piece starts with ", ", so the first two characters are cut off: ", A07, R12" becomes
    // "A07, R12".
    if (!c.sonder.isEmpty())
        c.sonder.remove(0, 2);
    return c;
}

// ---------------------------------------------------------------- FIrrtum

IrrtumLogic::IrrtumLogic(DeskServices &s, int schueler, const QString &signatur, int exemplar,
                         bool isAusleihe, const QString &kommentar)
    : IsAusleihe(isAusleihe), Edit1(kommentar), s(s), m_schueler(schueler), m_signatur(signatur),
      m_exemplar(exemplar) {}

// Person and copy are looked up from the stored numbers on every call, so they reflect the current
// data and can be null.
TSchueler *IrrtumLogic::Schueler() const {
    return s.g.Schuelerliste.FindByNummer(m_schueler);
}

TExemplar *IrrtumLogic::Exemplar() const {
    TBuchSatz *b = s.g.Buchliste.FindBySignatur(m_signatur);
    return b ? b->FindExemplar(m_exemplar) : nullptr;
}

TSchueler *IrrtumLogic::Entleiher() const {
    TExemplar *e = Exemplar();
    // A copy whose Schueler is kAusgeschieden has no holder.
    if (!e || e->Schueler == kAusgeschieden)
        return nullptr;
    return s.g.Schuelerliste.FindByNummer(e->Schueler);
}

IrrtumLogic::Texts IrrtumLogic::FormActivate() {
    Texts t;
    TSchueler *p = Schueler();
    TExemplar *e = Exemplar();
    // If either the person or the copy is missing, an empty Texts is returned.
    if (!p || !e)
        return t;
    const QString name = p->GetName();
    t.Edit1 = Edit1;
    t.Label2 = p->GetNameKomma();
    t.L6 = QStringLiteral("Klasse: ") + p->Klasse;
    t.Label4 = e->BuchSatz->Signatur + QStringLiteral(" - ") +
               formatInt(QStringLiteral("%.3d"), e->Nummer);
    t.Label5 = e->BuchSatz->Titel;
    t.Label7 = e->Kommentar;
    // The lending date label is shown only when the copy has a nonzero Ausleihdatum.
    t.Label13Visible = e->Ausleihdatum != 0;
    t.Label14 =
        t.Label13Visible ? fmtDate(e->Ausleihdatum, QStringLiteral("dd.MM.yyyy")) : QString();
    const QString sig = e->BuchSatz->Signatur;
    if (IsAusleihe) {
        t.caption = QStringLiteral("Ausleihe-Konflikt ...");
        t.Label3 = QStringLiteral("Folgendes Buch soll ausgeliehen werden:");
        t.Label1 = QStringLiteral("an");
        t.Button1 = QStringLiteral("&Umbuchen");
        t.Button2 = QStringLiteral("Ausleihe über &Sondereintrag");
        t.Label12 = QStringLiteral("Klicken Sie diesen Schalter, wenn ") + name +
                    QStringLiteral(
                        " das Buch trotz des Problems erhält; diese Ausleihe des Exemplars von ") +
                    sig + QStringLiteral(" wird als 'Sondereintrag' vermerkt!");
    } else {
        t.caption = QStringLiteral("Rückgabe-Konflikt ...");
        t.Label3 = QStringLiteral("Folgendes Buch soll zurückgegeben werden:");
        t.Label1 = QStringLiteral("von");
        t.Button1 = QStringLiteral("&Reguläre Rückgabe");
        t.Button2 = QStringLiteral("Rückgabe über &Sondereintrag");
        t.Label12 = QStringLiteral("Klicken Sie diesen Schalter, wenn bei ") + name +
                    QStringLiteral(" die nicht ausführbare Rückgabe des Exemplars von ") + sig +
                    QStringLiteral(" als 'Sondereintrag' vermerkt werden soll!");
    }
    if (e->Schueler != kAusgeschieden) {
        TSchueler *h = Entleiher();
        t.Label9 = QStringLiteral("Dieses Buch ist nach aktuellem Datenstand ausgeliehen von");
        t.L1 = s.g.FormatSchuelerNr(e->Schueler);
        t.L1L2Visible = true;
        // A holder number with no matching person is shown as "Unbekannt" with an empty class.
        t.L2 = h ? h->GetNameKomma() : QStringLiteral("Unbekannt");
        t.L5 = h ? QStringLiteral("Klasse: ") + h->Klasse : QString();
        const QString holder = h ? h->GetName() : QStringLiteral("Unbekannt");
        if (IsAusleihe)
            t.Label11 = QStringLiteral("Wählen Sie diese Option, wenn die Ausleihe bei ") + holder +
                        QStringLiteral(" aufgehoben werden soll, um das Buch statt dessen an ") +
                        name + QStringLiteral(" zu übergeben!");
        else
            t.Label11 = QStringLiteral("Wählen Sie diese Option, wenn die Ausleihe bei ") + holder +
                        QStringLiteral(" aufgehoben werden soll, ohne bei ") + name +
                        QStringLiteral(" einen Rückgabe-Eintrag zu erzeugen!");
        // When lending, the first button is hidden if the requesting person already holds the
        // copy; when returning, it is always shown.
        t.Button1Visible = !IsAusleihe || e->Schueler != p->Nummer;
    } else {
        t.Label9 = QStringLiteral("Dieses Buch ist als 'ausgemustert' registriert!");
        t.L1L2Visible = false;
        t.Label11 =
            QStringLiteral("Wählen Sie diese Möglichkeit, wenn sich das ausgemusterte Exemplar "
                           "offensichtlich wieder angefunden hat.");
        if (!IsAusleihe)
            t.Label11 += QStringLiteral(" Es wird kein Rückgabe-Eintrag bei ") + name +
                         QStringLiteral(" erzeugt.");
        t.Button1Visible = true;
    }
    return t;
}

// Returns 0 on any failure or cancellation and DeskResult::Entry after the entries are created;
// the main entry's id is stored in Eintrag.
int IrrtumLogic::Button2Click(const QString &edit1Text) {
    TSchueler *p = Schueler();
    TExemplar *e = Exemplar();
    if (!p || !e)
        return 0;
    TSchueler *holder = Entleiher();
    bool zurueck = false;
    // The extra question is asked only for a return of a copy that is recorded as lent and not
    // returned. Cancel or closing the box returns 0 before anything is created.
    if (!IsAusleihe && !e->Zurueck && e->Schueler != kAusgeschieden) {
        QString text = QStringLiteral("Bei ") + p->GetName();
        if (holder)
            text += QStringLiteral(" und ") + holder->GetName();
        text += QStringLiteral(" wird ein Sondereintrag erzeugt.\r\r") +
                QStringLiteral("Soll außerdem das Exemplar als wieder verfügbar in den Bestand "
                               "übernommen werden?");
        const MsgButton a = s.prompts.ask(text, QStringLiteral("Rückgabe auch ausführen?"),
                                          MsgButtons::YesNoCancel, MsgButton::Yes);
        if (a != MsgButton::Yes && a != MsgButton::No)
            return 0;
        zurueck = a == MsgButton::Yes;
    }
    const int zustand = e->Zurueck ? 1 : 0;
    // A partner entry is needed when the copy's holder is another person. Example: person 12
    // returning a copy held by 34 creates one entry for 12 and one for 34, so two ids must be
    // free.
    const bool zweiEintraege = e->Schueler != kAusgeschieden && holder && holder->Nummer != p->Nummer;
    if (!SondereintragIdsFrei(s, zweiEintraege ? 2 : 1))
        return 0;
    // The main entry gets odd Art (1 or 3) and the partner even Art (0 or 2), which is what the
    // Art & 1 tests elsewhere rely on.
    TSoEintrag *main = AddSondereintrag(s.g, e->BuchSatz->Signatur, e->Nummer, p->Nummer,
                                        e->Schueler, edit1Text, zustand, IsAusleihe ? 1 : 3);
    if (!main)
        return 0;
    Eintrag = main->Id;
    if (zweiEintraege) {
        TSoEintrag *sec = AddSondereintrag(s.g, e->BuchSatz->Signatur, e->Nummer, holder->Nummer,
                                           p->Nummer, edit1Text, zustand, IsAusleihe ? 0 : 2);
        // The link is set in both directions, so either entry leads to the other.
        main->Partner = sec->Id;
        sec->Partner = main->Id;
    }
    if (zurueck) {
        // The copy is returned only after both entries exist, and only if the user answered Yes
        // above.
        e->Zurueckgeben(s.g.Heute());
        s.host.saveTemp(*e->BuchSatz);
        s.g.Modified = true;
    }
    s.g.Sonderliste.SortBySchueler();
    return DeskResult::Entry;
}

// ---------------------------------------------------------------- FSonderRueck

SonderRueckLogic::Texts SonderRueckLogic::FormActivate() const {
    Texts t;
    t.Label3 = QStringLiteral(
        "Für das zurückgegebene Exemplar existiert mindestens ein Sondereintrag.\r"
        "Löschen Sie hier die Sondereinträge, die durch die Rückgabe erledigt sind.");
    t.Label5 =
        QStringLiteral("Klicken Sie auf einen Eintrag, um seine weiteren Details anzuzeigen.\r"
                       "Setzen Sie Häkchen, um nur einzelne Einträge zu löschen.");
    // The book labels come from the first id still in Sonderliste. If that entry's copy cannot be
    // found, the labels stay empty even when later entries have a copy.
    for (quint16 id : Eintraege) {
        if (TSoEintrag *e = s.g.Sonderliste.FindById(id)) {
            if (TExemplar *x = e->GetExemplar(s.g.Buchliste)) {
                t.Label1 =
                    x->BuchSatz->Signatur + QStringLiteral("-") + s.g.FormatExemplarNr(x->Nummer);
                t.Label6 = x->BuchSatz->Titel;
            }
            break;
        }
    }
    return t;
}

QList<SonderRueckLogic::Row> SonderRueckLogic::FillList() const {
    QList<Row> rows;
    for (quint16 id : Eintraege) {
        TSoEintrag *e = s.g.Sonderliste.FindById(id);
        if (!e)
            continue;
        Row r;
        r.id = id;
        r.nr = QString::number(e->Id);
        const quint16 k = e->GetKategorie();
        QString suffix;
        // The category bits are tested in this order, so value 1 (ausgemustert) wins over 256
        // (nichtexistent), and Haupteintrag needs both 4 and 8.
        if (k & 1)
            suffix = QStringLiteral(" (ausgemustert)");
        else if (k & 256)
            suffix = QStringLiteral(" (nichtexistent)");
        else if ((k & 4) && (k & 8))
            suffix = QStringLiteral("-Haupteintrag");
        else if (k & 16)
            suffix = QStringLiteral("-Nebeneintrag");
        r.typ = ((k & 128) ? QStringLiteral("Rückgabe") : QStringLiteral("Ausleihe")) + suffix;
        // Any type without a parenthesised suffix gets ": Doppelausleihe" appended, including the
        // Haupteintrag and Nebeneintrag forms, for example "Rückgabe-Haupteintrag:
        // Doppelausleihe".
        if (!r.typ.contains(u'('))
            r.typ += QStringLiteral(": Doppelausleihe");
        if (TSchueler *p = s.g.Schuelerliste.FindByNummer(e->Schueler)) {
            r.person = p->GetName();
            r.klasse = p->Klasse;
        }
        rows.append(r);
    }
    return rows;
}

SonderRueckLogic::Details SonderRueckLogic::LVSelectItem(std::optional<quint16> id) const {
    Details d;
    TSoEintrag *e = id ? s.g.Sonderliste.FindById(*id) : nullptr;
    if (!e)
        return d;
    d.Label11 = fmtDate(e->Datum, QStringLiteral("dd.MM.yyyy"));
    // Checked in this order: Zustand 2, then no second person, then Zustand 1; anything else is
    // shown as lent.
    if (e->Zustand == 2)
        d.Label12 = QStringLiteral("existiert nicht");
    else if (e->Schueler2 == kKeinSchueler2)
        d.Label12 = QStringLiteral("ausgemustert");
    else if (e->Zustand == 1)
        d.Label12 = QStringLiteral("verfügbar");
    else {
        // For main entries (odd Art) the holder is the second person; otherwise it is the entry's
        // own person.
        const int holderNr = (e->Art & 1) ? e->Schueler2 : e->Schueler;
        TSchueler *h = s.g.Schuelerliste.FindByNummer(holderNr);
        d.Label12 = QStringLiteral("ausgeliehen an ") +
                    (h ? h->GetNameKlasse(s.g) : QStringLiteral("unbekannt"));
    }
    // The partner label is shown only when the linked id still resolves to an entry.
    TSoEintrag *partner = e->Partner ? s.g.Sonderliste.FindById(e->Partner) : nullptr;
    if (partner) {
        d.Label10Visible = true;
        TSchueler *pp = s.g.Schuelerliste.FindByNummer(partner->Schueler);
        d.Label13 = pp ? pp->GetNameKlasse(s.g) : QStringLiteral("unbekannt");
    }
    return d;
}

namespace {
// Takes the entries out of Sonderliste (clearing the links of partners that
// stay), tells every list, and only then frees them.
void removeEntries(DeskServices &s, const QList<quint16> &ids) {
    std::vector<std::unique_ptr<TSoEintrag>> removed;
    QList<quint16> removedIds;
    for (quint16 id : ids) {
        TSoEintrag *e = s.g.Sonderliste.FindById(id);
        if (!e)
            continue;
        // Partner is read before Remove takes the entry out of the list. The partner's link is
        // cleared only if it points back at this id, and a partner that is also in ids is removed
        // when its turn comes.
        const quint16 partner = e->Partner;
        removedIds.append(id);
        removed.push_back(s.g.Sonderliste.Remove(e));
        if (partner != 0)
            if (TSoEintrag *p = s.g.Sonderliste.FindById(partner))
                if (p->Partner == id)
                    p->Partner = 0;
    }
    // The host is notified only when at least one entry was actually removed.
    if (!removedIds.isEmpty())
        s.host.sondereintraegeRemoved(removedIds);
    // `removed` frees the entries here, after no list refers to them any more.
}
} // namespace

void SonderRueckLogic::DeleteEntries(const QList<quint16> &ids) {
    removeEntries(s, ids);
}

void ShowSonderRueckForExemplar(DeskServices &s, const TExemplar &e) {
    QList<TSoEintrag *> list;
    // Nothing is shown when CollectForExemplar returns false.
    if (!s.g.Sonderliste.CollectForExemplar(list, &e, s.g.Buchliste))
        return;
    QList<quint16> ids;
    for (TSoEintrag *x : list)
        ids.append(x->Id);
    // logic is a local object, so it lives only for the duration of showSonderRueck.
    SonderRueckLogic logic(s, ids);
    s.host.showSonderRueck(logic);
}

// Returns Cancel when the entry is missing, the library is in use, the file is read-only or the
// user cancels. Returns Entry when the entry, and its partner if chosen, were deleted. Returns
// Discard when only an entry that had a partner was deleted.
int AskDeleteSondereintrag(DeskServices &s, quint16 id, quint16 *formerPartner) {
    TSoEintrag *e = s.g.Sonderliste.FindById(id);
    if (!e)
        return DeskResult::Cancel;
    if (s.g.LibraryInUse) {
        s.prompts.info(LibraryInUseText(), QStringLiteral("Hinweis"), MsgIcon::Information);
        return DeskResult::Cancel;
    }
    if (s.g.ReadOnlyFile) {
        s.prompts.info(
            QStringLiteral(
                "Sie haben eine Datei zur Ansicht geöffnet, dies ist nicht die "
                "Standard-Buchdatei.\rDeshalb können Sie Änderungen an diesen Daten nicht "
                "vornehmen. (Siehe Menü Datei.)"),
            QStringLiteral("Hinweis"), MsgIcon::Information);
        return DeskResult::Cancel;
    }
    s.sound.beep();
    // Everything needed later is read now, before any entry is freed.
    const QString shortName = shortNameOf(*e);
    const int person = e->Schueler;
    TSoEintrag *partner = e->Partner ? s.g.Sonderliste.FindById(e->Partner) : nullptr;
    const quint16 partnerId = partner ? partner->Id : 0;
    const int partnerPerson = partner ? partner->Schueler : -1;
    // formerPartner receives the partner id even when the user then keeps the partner or cancels.
    if (formerPartner)
        *formerPartner = partnerId;
    TSchueler *sel = s.host.selectedPerson();
    const int selected = sel ? sel->Nummer : -1;

    QList<quint16> ids{id};
    int result;
    // The lending list is refilled only when the person selected in the host owns a deleted entry;
    // -1 stands for no selection.
    bool refill = selected == person;
    if (partner) {
        const QString text = QStringLiteral("Dieser Sondereintrag ist mit dem Sondereintrag ") +
                             shortNameOf(*partner) + QStringLiteral(" verknüpft.\r") +
                             QStringLiteral("Soll der verknüpfte Eintrag mit gelöscht werden?");
        const MsgButton a = s.prompts.ask(
            text, QStringLiteral("Sondereintrag ") + shortName + QStringLiteral(" löschen:"),
            MsgButtons::YesNoCancel, MsgButton::None, MsgIcon::Question);
        if (a == MsgButton::Yes) {
            ids.append(partnerId);
            refill = refill || selected == partnerPerson;
            result = DeskResult::Entry;
        } else if (a == MsgButton::No) {
            result = DeskResult::Discard;
        } else {
            return DeskResult::Cancel;
        }
    } else {
        if (s.prompts.ask(QStringLiteral("Soll dieser Sondereintrag wirklich gelöscht werden?"),
                          QStringLiteral("Sondereintrag löschen:"), MsgButtons::YesNo,
                          MsgButton::No, MsgIcon::Question) != MsgButton::Yes)
            return DeskResult::Cancel;
        result = DeskResult::Entry;
    }
    // Every confirmed deletion removes the entries and then saves with backups.
    removeEntries(s, ids);
    if (refill)
        s.host.fillAusleiheList();
    s.host.saveWithBackups();
    return result;
}

// ---------------------------------------------------------------- FSoEintr

QString SoEintrLogic::shortName() const {
    // Returns an empty name when the entry no longer exists.
    TSoEintrag *e = s.g.Sonderliste.FindById(Eintrag);
    return e ? shortNameOf(*e) : QString();
}

SoEintrLogic::Texts SoEintrLogic::FormActivate() const {
    Texts t;
    TSoEintrag *e = s.g.Sonderliste.FindById(Eintrag);
    if (!e)
        return t;
    const TGlobals &g = s.g;
    TSchueler *person = g.Schuelerliste.FindByNummer(e->Schueler);
    // The second person is looked up only when Schueler2 is set.
    TSchueler *second =
        e->Schueler2 != kKeinSchueler2 ? g.Schuelerliste.FindByNummer(e->Schueler2) : nullptr;
    TSoEintrag *partner = e->Partner ? g.Sonderliste.FindById(e->Partner) : nullptr;
    TBuchSatz *b = g.Buchliste.FindBySignatur(e->Signatur);
    TExemplar *x = b ? b->FindExemplar(e->Exemplar) : nullptr;
    const bool lending = e->Art <= 1;

    t.caption = (lending ? QStringLiteral("Ausleihe-") : QStringLiteral("Rückgabe-")) +
                QStringLiteral("Sondereintrag ") + shortNameOf(*e);
    if (person)
        t.caption += QStringLiteral(" (für ") + person->GetName() + u')';
    t.Label19Visible = e->Partner != 0;
    t.Label20 = partner ? shortNameOf(*partner) : QString();
    t.mainEntry = e->Art & 1;
    // False when there is no second person and Zustand is not 1, or for Art 3 with Zustand 1.
    // Example: Art 1 with Schueler2 set and Zustand 0 gives true.
    t.twoParties =
        !((e->Schueler2 == kKeinSchueler2 && e->Zustand != 1) || (e->Art == 3 && e->Zustand == 1));

    const QString personName = person ? person->GetName() : QStringLiteral("Unbekannt");
    const QString personNr = g.FormatSchuelerNr(e->SignedSchueler());
    const QString personKl = person ? person->Klasse : QString();
    // A main entry puts its own person in the upper fields and its comment in St6; other entries
    // put that person in the lower fields and show the copy's comment.
    if (t.mainEntry) {
        t.StaticText1 = personName;
        t.Label3 = personNr;
        t.Label7 = personKl;
        // Schueler2 is shown through qint16, so a stored 65535 appears as -1.
        t.Label15 = g.FormatSchuelerNr(int(qint16(e->Schueler2)));
        t.St6 = e->Text;
    } else {
        t.StaticText5 = personName;
        t.Label15 = personNr;
        t.Label17 = personKl;
        if (x)
            t.ST7 = x->Kommentar;
    }
    t.StaticText2 = e->Signatur;
    t.StaticText3 = formatInt(QStringLiteral("%.3d"), e->Exemplar);
    t.StaticText4 = b ? b->Titel : QStringLiteral("Die Signatur ist ungültig");
    t.Label9 = fmtDate(e->Datum, QStringLiteral("dd.MM.yyyy"));

    QString end;
    if (!t.twoParties) {
        t.St6Visible = true;
        end = e->Zustand == 2 ? QStringLiteral("nicht existierte!")
                              : (e->Zustand == 1 ? QStringLiteral("nicht ausgeliehen war!")
                                                 : QStringLiteral("ausgemustert war."));
        t.Label12Right = false;
    } else {
        t.Label12Right = true;
        end = QStringLiteral("ausgeliehen war an -->");
        const QString secondName = second ? second->GetName() : QStringLiteral("Unbekannt");
        const QString secondKl = second ? second->Klasse : QString();
        if (t.mainEntry) {
            t.St6Visible = true;
            t.Label18Visible = true;
            if (partner && x)
                t.ST7 = x->Kommentar;
            t.StaticText5 = secondName;
            t.Label17 = secondKl;
        } else {
            // For an entry that is not the main one, the second person goes in the upper panel and
            // the text shown is the partner's comment.
            t.Panel1Visible = true;
            t.StaticText1 = secondName;
            t.Label7 = secondKl;
            t.Label3 = g.FormatSchuelerNr(int(qint16(e->Schueler2)));
            t.St6Visible = partner != nullptr;
            t.Label18Visible = partner != nullptr;
            t.St6 = partner ? partner->Text : QString();
        }
    }
    t.Label12 = (lending ? QStringLiteral("erhalten, obwohl es nach damaligem Stand ")
                         : QStringLiteral("zurückgegeben, obwohl es nach damaligem Stand ")) +
                end;
    // The copy's lending date is shown for lending entries and for returns with Zustand 0.
    if (x && (lending || e->Zustand == 0))
        t.Label23 =
            QStringLiteral("Ausleihdatum: ") + fmtDate(x->Ausleihdatum, QStringLiteral("dd.MM.yy"));
    return t;
}

void SoEintrLogic::SetComment(const QString &text) {
    TSoEintrag *e = s.g.Sonderliste.FindById(Eintrag);
    if (!e)
        return;
    // The comment is copied to the partner as well, so linked entries keep the same text.
    e->Text = text;
    if (e->Partner)
        if (TSoEintrag *p = s.g.Sonderliste.FindById(e->Partner))
            p->Text = text;
    s.g.Modified = true;
}

// ---------------------------------------------------------------- FSoAnz

QList<quint16> SoAnzFillList(const TGlobals &g, const SoAnzFilter &f) {
    QList<quint16> ids;
    for (const auto &e : g.Sonderliste) {
        // A zero in schueler, datum or exemplar, or an empty signatur, means that field is not
        // filtered.
        if (f.schueler != 0 && e->Schueler != f.schueler)
            continue;
        if (!f.signatur.isEmpty() && e->Signatur != f.signatur)
            continue;
        // kinds is a bitmask indexed by Art; an Art above 3 is always excluded.
        if (e->Art > 3 || !(f.kinds & (1u << e->Art)))
            continue;
        // Dates are compared by day only, so the time of day is ignored.
        if (f.datum != 0 && DateDay(e->Datum) != DateDay(f.datum))
            continue;
        if (f.exemplar != 0 && e->Exemplar != f.exemplar)
            continue;
        ids.append(e->Id);
    }
    return ids;
}

SoAnzRow SoAnzRowFor(const TGlobals &g, const TSoEintrag &e) {
    SoAnzRow r;
    r.id = e.Id;
    r.typ = QStringLiteral("® ") + SoArtChar(e.Art);
    r.nr = formatInt(QStringLiteral("%.3d"), e.Id);
    r.datum = fmtDate(e.Datum, QStringLiteral("dd.MM.yy"));
    // NrFormat is applied together with the leading dash, so the copy number is formatted the way
    // the program is configured to show it.
    r.exemplar = e.Signatur + formatInt(QStringLiteral("-") + g.NrFormat, e.Exemplar);
    r.ftnr = g.FormatSchuelerNr(e.SignedSchueler());
    if (TSchueler *p = g.Schuelerliste.FindByNummer(e.Schueler)) {
        r.person = p->GetNameKomma();
        r.klasse = p->Klasse;
    } else {
        // A person missing from Schuelerliste is shown as "unbekannt" with class "?".
        r.person = QStringLiteral("unbekannt");
        r.klasse = QStringLiteral("?");
    }
    return r;
}

// Returns a negative, zero or positive value. Columns 0, 1 and 4 return directly; for every other
// column a tie, or an unknown column, falls back to id order.
int CompareSoAnzItems(const TGlobals &g, const TSoEintrag &a, const TSoEintrag &b, int column) {
    int r = 0;
    switch (column) {
    case 0:
        return CompareSoForAnzeige(&a, &b);
    case 1:
        return CompareSoById(&a, &b);
    case 2:
        r = CompareInt(DateDay(a.Datum), DateDay(b.Datum));
        break;
    case 3:
        // Signature first, then the copy number as a number (200 before 1000).
        r = a.Signatur.compare(b.Signatur) < 0 ? -1 : (a.Signatur == b.Signatur ? 0 : 1);
        if (r == 0)
            r = CompareInt(a.Exemplar, b.Exemplar);
        break;
    case 4:
        return CompareInt(a.SignedSchueler(), b.SignedSchueler());
    case 5:
    case 6: {
        // Rows without a known person come after all others.
        TSchueler *pa = g.Schuelerliste.FindByNummer(a.Schueler);
        TSchueler *pb = g.Schuelerliste.FindByNummer(b.Schueler);
        if (pa && pb) {
            // The class column compares class first and then name; the person column compares by
            // name only. Both then fall back to the signed person number.
            if (column == 6)
                r = g.CompareKlassen(pa->Klasse, pb->Klasse);
            if (r == 0)
                r = CompareSchuelerByName(pa, pb);
        } else if (pa || pb) {
            r = pa ? -1 : 1;
        }
        if (r == 0)
            r = CompareInt(a.SignedSchueler(), b.SignedSchueler());
        break;
    }
    default:
        break;
    }
    return r != 0 ? r : CompareSoById(&a, &b);
}

void SoAnzSort(const TGlobals &g, QList<quint16> &ids, int column) {
    // stable_sort keeps the current order for ties; an id missing from Sonderliste compares as not
    // less in either direction.
    std::stable_sort(ids.begin(), ids.end(), [&](quint16 x, quint16 y) {
        const TSoEintrag *a = g.Sonderliste.FindById(x);
        const TSoEintrag *b = g.Sonderliste.FindById(y);
        if (!a || !b)
            return false;
        return CompareSoAnzItems(g, *a, *b, column) < 0;
    });
}

SoAnzFilter SoAnzFilterFromEdits(const TGlobals &g, const QString &typ, const QString &nr,
                                 const QString &datum, const QString &exm) {
    SoAnzFilter f;
    bool ok = false;
    const int n = nr.trimmed().toInt(&ok);
    // An empty or unparsable number leaves schueler at 0, which means no person filter.
    f.schueler = ok ? quint16(n) : 0;
    unsigned kinds = 0;
    if (typ.contains(u'a'))
        kinds |= 1u << 0;
    if (typ.contains(u'A'))
        kinds |= 1u << 1;
    if (typ.contains(u'r'))
        kinds |= 1u << 2;
    if (typ.contains(u'R'))
        kinds |= 1u << 3;
    // The letters a, A, r and R select Art 0 to 3. "aR" gives bits 0 and 3, value 9; with none of
    // the letters, all four kinds (0xF) pass.
    f.kinds = kinds ? kinds : 0xF;
    QDate d;
    // The four-digit year pattern is tried first, so "1.2.1930" parses as 1930.
    for (const char *pattern : {"d.M.yyyy", "d.M.yy"}) {
        d = QDate::fromString(datum.trimmed(), QLatin1String(pattern));
        if (d.isValid())
            break;
    }
    // A two-digit year lands in the 1900s, so years before 1950 are moved on a century: "1.2.30"
    // becomes 2030 and "1.2.75" stays 1975. The section length check leaves typed four-digit years
    // alone.
    if (d.isValid() && d.year() < 1950 && datum.trimmed().section(u'.', 2).size() == 2)
        d = d.addYears(100);
    f.datum = d.isValid() ? DateToDateTime(d) : 0;
    // The first SigLen characters form the signature, and the rest is the copy number with one
    // dash removed. With SigLen 4, "MA05-12" gives "MA05" and 12; an unparsable rest gives 0,
    // meaning no copy filter.
    f.signatur = exm.left(g.SigLen);
    QString rest = exm.mid(g.SigLen);
    const qsizetype dash = rest.indexOf(u'-');
    if (dash >= 0)
        rest.remove(dash, 1);
    f.exemplar = rest.toInt(&ok);
    if (!ok)
        f.exemplar = 0;
    return f;
}
