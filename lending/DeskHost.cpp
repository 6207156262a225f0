/*
 * Implements DefaultDeskHost, which keeps the person selection as a number and the loan list as
 * LoanRowRef keys in memory. It records window side effects as counters and strings that a caller
 * can inspect afterwards. The selected person is looked up again on every call, so a person who
 * has left Schuelerliste reads as no selection. fillAusleiheList rebuilds `rows` from Buchliste
 * and Sonderliste, and the loan-selection methods pick only among those rows, so it has to run
 * first. Dialogs go to optional callbacks, and without one the dialog is cancelled.
 */
#include "lending/DeskHost.h"

#include "lending/SpecialEntries.h"
#include "records/Globals.h"
#include "records/TempFiles.h"

// This looks the number up anew on each call, so it returns nullptr once that person is gone from
// Schuelerliste.
TSchueler *DefaultDeskHost::selectedPerson() const {
    return person ? g.Schuelerliste.FindByNummer(*person) : nullptr;
}

// For example, "12" selects person 12 if that person exists. Empty text, "abc", "-1", "70000" or
// an unknown number all leave nothing selected.
bool DefaultDeskHost::selectSchuelerByNummer(const QString &nummerText) {
    person.reset();
    if (!nummerText.isEmpty()) {
        bool ok = false;
        const int n = nummerText.toInt(&ok);
        if (ok && n >= 0 && n <= 65535 && g.Schuelerliste.FindByNummer(n))
            person = n;
    }
    return person.has_value();
}

void DefaultDeskHost::selectPerson(std::optional<int> nummer) {
    person.reset();
    // The number is kept only if the person exists. An unknown number has the same effect as
    // deselecting.
    if (nummer && g.Schuelerliste.FindByNummer(*nummer))
        person = nummer;
}

void DefaultDeskHost::fillAusleiheList() {
    // The counter grows on every call, even with no person selected. Rows and selection are
    // cleared first, so a stale selection never survives a refill.
    ++fillCount;
    rows.clear();
    loanSelected.clear();
    TSchueler *p = selectedPerson();
    if (!p)
        return;
    QList<TExemplar *> loans;
    g.Buchliste.CollectAusleihen(loans, p->Nummer);
    // Loans come first, then special entries, which is the order the list shows them in.
    for (TExemplar *e : loans)
        rows.append({false, e->BuchSatz->Signatur, e->Nummer, 0});
    QList<TSoEintrag *> entries;
    g.Sonderliste.CollectForSchueler(entries, p->Nummer, true);
    for (TSoEintrag *e : entries)
        rows.append({true, QString(), 0, e->Id});
}

QList<LoanRowRef> DefaultDeskHost::selectedLoanRows() const {
    QList<LoanRowRef> r;
    // The result follows list order, not the order of selection, because it walks `rows` and keeps
    // the selected ones.
    for (const auto &row : rows)
        if (loanSelected.contains(row))
            r.append(row);
    return r;
}

void DefaultDeskHost::selectLoanRow(const QString &signatur, int nummer) {
    const LoanRowRef key{false, signatur, nummer, 0};
    // A key that is not in `rows` is ignored. In single-select mode a new key replaces the
    // selection; in multi-select mode it is added once.
    if (!rows.contains(key))
        return;
    if (!loanMultiSelect)
        loanSelected.clear();
    if (!loanSelected.contains(key))
        loanSelected.append(key);
}

void DefaultDeskHost::selectLoanRows(const QList<int> &indexes) {
    loanSelected.clear();
    for (int i : indexes)
        if (i >= 0 && i < rows.size())
            loanSelected.append(rows[i]);
}

void DefaultDeskHost::sondereintraegeRemoved(const QList<quint16> &ids) {
    // Only special-entry rows can match, because `gone` checks `sonder`. Loan rows stay even if
    // their id field happens to equal a removed id.
    auto gone = [&](const LoanRowRef &r) { return r.sonder && ids.contains(r.id); };
    rows.removeIf(gone);
    loanSelected.removeIf(gone);
    removedIds.append(ids);
}

void DefaultDeskHost::saveTemp(const TBuchSatz &b) {
    // The signature is recorded even when `writeFiles` is false, so the order of writes can be
    // checked without touching DatenPfad.
    tempWrites.append(b.Signatur);
    if (writeFiles)
        SaveTemp(g, b, fileOps);
}

void DefaultDeskHost::saveSonderTemp() {
    tempWrites.append(QStringLiteral("Sondr"));
    if (writeFiles)
        SaveSonderTemp(g, fileOps);
}

int DefaultDeskHost::showIrrtum(IrrtumLogic &logic) {
    ++irrtumCount;
    // With no callback the dialog counts as cancelled.
    return onIrrtum ? onIrrtum(logic) : DeskResult::Cancel;
}

void DefaultDeskHost::showSonderRueck(SonderRueckLogic &logic) {
    ++sonderRueckCount;
    if (onSonderRueck)
        onSonderRueck(logic);
}

PendingAnswer DefaultDeskHost::askPendingInput(int tag, const QString &aktion) {
    ++pendingCount;
    return onPending ? onPending(tag, aktion) : PendingAnswer::Abbrechen;
}
