/*
 * Builds the review page on TS5 and the menu commands that jump to its tabs, and serves as the
 * page's PruefHost. The page is built with *this and calls back for the person list's order, file
 * checks, saving, refilling the person list, showing or deleting a person's copy or person, and
 * changed copies. Menu items are wired by object name, and a digit in that name picks the item on
 * the tab.
 */
#include "app/ReviewCommands.h"

#include "app/MainListViews.h"
#include "app/PersonMenu.h"
#include "app/UMain.h"
#include "reports/UPruef.h"
#include "ui_UMain.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
} // namespace

ReviewCommands::ReviewCommands(TFMain &w) : w(w) {
    Ui::TFMain *ui = w.ui();
    // An existing vertical layout of TS5 is reused; only without one is a new one made.
    auto *lay = qobject_cast<QVBoxLayout *>(ui->TS5->layout());
    if (!lay) {
        lay = new QVBoxLayout(ui->TS5);
        lay->setContentsMargins(4, 4, 4, 4);
    }
    m_page = new TFPruefPage(*w.reportEnv(), w.settingsStore(), *this, ui->TS5);
    lay->addWidget(m_page);

    // Each lambda keeps the object name taken at wiring time, whose digit chooses the item.
    for (QAction *a :
         {ui->ExSch1, ui->ExSch2, ui->ExSch3, ui->Mehrf3, ui->B_0001, ui->B_0002, ui->B_0003})
        w.wire(a, [this, n = a->objectName()] { ExSch1Click(n); });
    for (QAction *a : {ui->ExBu1, ui->ExBu2, ui->ExBu3, ui->D_001, ui->D_002, ui->D_003})
        w.wire(a, [this, n = a->objectName()] { ExBu1Click(n); });
    for (QAction *a : {ui->Ex1, ui->E001})
        w.wire(a, [this] { Ex1Click(); });
    // The orphan-loan items may come with the book-set menus; made here when not.
    const QString verwaist = S(u"... mit ungültigem Entleiher");
    // action() returns an existing action of that name, else makes one owned by the window and
    // adds it to the named menu if that menu exists. All three run Existenz1Click.
    for (QAction *a : {action(QStringLiteral("Existenz1"), S(u"Existenz der Ausleiher"),
                              QStringLiteral("Optionen1")),
                       action(QStringLiteral("ungltig"), verwaist, QStringLiteral("ExExempl")),
                       action(QStringLiteral("E002"), verwaist, QStringLiteral("DruExEx"))})
        w.wire(a, [this] { Existenz1Click(); });
}

QAction *ReviewCommands::action(const QString &name, const QString &text, const QString &menu) {
    if (auto *a = w.findChild<QAction *>(name))
        return a;
    auto *a = new QAction(text, &w);
    a->setObjectName(name);
    if (auto *m = w.findChild<QMenu *>(menu))
        m->addAction(a);
    return a;
}

void ReviewCommands::PageEnter() {
    m_page->PageEnter();
}

void ReviewCommands::PageLeave() {
    m_page->PageLeave();
}

void ReviewCommands::DataChanged() {
    m_page->DataChanged();
}

bool ReviewCommands::showPage() {
    return w.showPageForCommand(w.ui()->TS5);
}

void ReviewCommands::ExSch1Click(const QString &name) {
    if (!showPage())
        return;
    // The digit at index 5, e.g. "Mehrf3" or "B_0003" give 3; names of five characters or fewer
    // count as 1. Item 3 also sorts column 1 and focuses CB100 instead of the item.
    const int d = name.size() > 5 ? name.at(5).digitValue() : 1;
    m_page->selectTab(Pruef::Personen);
    m_page->chooseItem(d - 1);
    if (d == 3) {
        m_page->lvprueColumnClick(1);
        m_page->focusCB100();
    } else {
        m_page->focusItem(d - 1);
    }
}

void ReviewCommands::ExBu1Click(const QString &name) {
    if (!showPage())
        return;
    // The digit at index 4, e.g. "ExBu2" and "D_002" both give 2.
    const int d = name.size() > 4 ? name.at(4).digitValue() : 1;
    m_page->selectTab(Pruef::Buchsaetze);
    m_page->chooseItem(d - 1);
    m_page->focusItem(d - 1);
}

void ReviewCommands::Ex1Click() {
    if (!showPage())
        return;
    m_page->selectTab(Pruef::Exemplare);
    m_page->chooseItem(0);
    m_page->focusItem(0);
}

void ReviewCommands::Existenz1Click() {
    if (!showPage())
        return;
    m_page->selectTab(Pruef::Exemplare);
    m_page->chooseItem(1);
    m_page->focusItem(1);
}

// --- PruefHost ---

QList<int> ReviewCommands::personOrder() const {
    QList<int> order;
    // Person numbers in the order LVSchue shows them now.
    for (const ListRow &r : w.ui()->LVSchue->listModel()->rows())
        order.append(r.key.schueler);
    return order;
}

bool ReviewCommands::ensureStandardFile() {
    return w.EnsureStandardFile();
}

void ReviewCommands::saveWithBackups() {
    w.SaveWithBackups();
}

void ReviewCommands::refillPersonList() {
    // After the sorted refill PersonsChanged brings the other lists and the desk up to date.
    w.RefillSchuelerListSorted(0);
    PersonsChanged(w);
}

void ReviewCommands::showExemplar(TExemplar &copy, bool nurLesen) {
    // Without the hook this does nothing.
    if (w.hooks.exemplarEigenschaften)
        w.hooks.exemplarEigenschaften(copy, nurLesen);
}

void ReviewCommands::deletePerson(int nummer) {
    // The person is selected in the list first, so the delete command acts on him.
    w.selectPerson(nummer);
    w.LVSchueSelectItem();
    if (w.hooks.schuelerLoeschen) {
        w.hooks.schuelerLoeschen();
        return;
    }
    // Started from this page the delete command shows the person page, where
    // the person is selected and can be deleted.
    w.showPageForCommand(w.ui()->TS2);
}

void ReviewCommands::copiesChanged() {
    w.FillExemplarList();
}

std::unique_ptr<ReviewCommands> installReviewCommands(TFMain &w) {
    // The caller owns the returned object.
    return std::make_unique<ReviewCommands>(w);
}
