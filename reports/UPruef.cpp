/*
 * Drives the review-list page: the tab bar picks the list kind ("Personen", "Buchsätze",
 * "Exemplare"), the radio group picks the check within it, and the combo box and check box refine
 * it. A tab change resets columns and radio captions, then runs the radio handler. The radio
 * handler sets columns and either fills at once or hands over to the combo handler, which fills. A
 * fill stores rows in m_rows and rebuilds the tree, and finishFill then updates the count label
 * and the print button. Sorting, double click and printing all work on m_rows, so tree row i is
 * always m_rows[i].
 */
#include "reports/UPruef.h"

#include "reports/UDruckenSonder.h"
#include "ui_UPruef.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QTreeWidget>

namespace {
// Builds a QString from a null-terminated UTF-16 literal, so the German captions keep their
// umlauts.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Hourglass for the time of a fill.
struct Hourglass {
    // The cursor is restored in the destructor, so every return from the scope resets it; override
    // cursors stack in Qt, so nested hourglasses stay balanced.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// The tab index serves as the list kind that is compared with Pruef::Personen/Buchsaetze and
// passed to FillPruefListe; the button ids 0 to 2 become item(), which is -1 while no button is
// checked.
TFPruefPage::TFPruefPage(ReportEnv &env, SettingsStore &store, PruefHost &host, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFPruefPage>()), env(env), store(store),
      host(host) {
    m_ui->setupUi(this);
    for (const QString &t : {S(u"Personen"), S(u"Buchsätze"), S(u"Exemplare")})
        m_ui->TC2->addTab(t);
    m_group = new QButtonGroup(this);
    m_group->addButton(m_ui->PrueLB0, 0);
    m_group->addButton(m_ui->PrueLB1, 1);
    m_group->addButton(m_ui->PrueLB2, 2);
    m_ui->lvprue->setRootIsDecorated(false);
    m_ui->lvprue->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->lvprue->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->lvprue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->lvprue->setFont(QFont(QStringLiteral("Arial")));
    m_ui->lvprue->header()->setSectionsClickable(true);
    // Columns arrive only through setColumns.
    m_ui->lvprue->setColumnCount(0);

    // selectTab sets m_busy while it changes the index itself, so this lambda skips and selectTab
    // runs TC2Change once afterwards; without the flag the reset would run twice.
    connect(m_ui->TC2, &QTabBar::currentChanged, this, [this] {
        if (!m_busy)
            TC2Change();
    });
    // idClicked fires only on user clicks, not on setChecked, so setItem never triggers
    // PrueLBClick and callers run it explicitly.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { PrueLBClick(); });
    // activated is emitted only for user choices, so the programmatic setCurrentIndex calls in
    // PrueLBClick do not refill.
    connect(m_ui->CoBo1, &QComboBox::activated, this, [this] { CoBo1Change(); });
    connect(m_ui->CB100, &QCheckBox::clicked, this, [this] { CB100Click(); });
    connect(m_ui->lvprue->header(), &QHeaderView::sectionClicked, this,
            &TFPruefPage::lvprueColumnClick);
    connect(m_ui->lvprue, &QTreeWidget::itemDoubleClicked, this, [this] { lvprueDblClick(); });
    connect(m_ui->AnzDru, &QPushButton::clicked, this, &TFPruefPage::AnzDruClick);
}

TFPruefPage::~TFPruefPage() = default;

int TFPruefPage::tab() const {
    return m_ui->TC2->currentIndex();
}

int TFPruefPage::item() const {
    return m_group->checkedId();
}

// An exclusive group will not let its checked button be unchecked, so exclusivity is lifted here;
// item -1, or any id outside 0..2, then leaves every button unchecked.
void TFPruefPage::setItem(int item) {
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == item);
    m_group->setExclusive(true);
}

// Clears the tree because rows built for the old columns would not fit. m_rows is left untouched,
// so callers that want the rows gone clear them first. An empty list leaves a tree with no
// columns.
void TFPruefPage::setColumns(const QList<PruefColumn> &cols) {
    m_columns = cols;
    QTreeWidget *lv = m_ui->lvprue;
    lv->clear();
    lv->setColumnCount(int(cols.size()));
    QStringList labels;
    for (const PruefColumn &c : cols)
        labels << c.caption;
    lv->setHeaderLabels(labels);
    for (int i = 0; i < cols.size(); ++i) {
        lv->setColumnWidth(i, cols[i].width);
        lv->headerItem()->setTextAlignment(i, cols[i].alignment | Qt::AlignVCenter);
    }
}

// Rebuilds the tree from m_rows in order, which lvprueDblClick relies on when it maps a tree row
// back to m_rows. Painting is paused and the items are added in one batch.
void TFPruefPage::showRows() {
    QTreeWidget *lv = m_ui->lvprue;
    lv->setUpdatesEnabled(false);
    lv->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_rows.size());
    for (const PruefRow &r : m_rows) {
        auto *it = new QTreeWidgetItem(r.texts);
        for (int i = 0; i < m_columns.size(); ++i)
            it->setTextAlignment(i, m_columns[i].alignment | Qt::AlignVCenter);
        items.append(it);
    }
    lv->addTopLevelItems(items);
    lv->setUpdatesEnabled(true);
}

void TFPruefPage::finishFill() {
    // Printing needs at least one row, and the first row must carry hasData.
    m_ui->AnzDru->setEnabled(!m_rows.isEmpty() && m_rows.first().hasData);
    m_ui->Label31->setText(PruefAnzahlText(int(m_rows.size())));
}

// Reads every filter input from the widgets at the moment of the call, including the combo index
// while the combo is hidden. It leaves the count and the button alone, so callers follow with
// finishFill.
void TFPruefPage::fill() {
    Hourglass hg;
    m_rows = FillPruefListe(env.g, tab(), item(), host.personOrder(), m_ui->CB100->isChecked(),
                            m_ui->CoBo1->currentIndex());
    showRows();
}

// Resets the page for the current tab: drops rows and columns, shows CB100 on the persons tab
// only, and relabels the radio buttons while hiding those past the tab's list of items.
void TFPruefPage::TC2Change() {
    m_rows.clear();
    setColumns({});
    m_ui->Label31->setText(S(u"0 Einträge"));
    const int t = tab();
    m_ui->CB100->setVisible(t == Pruef::Personen);
    m_ui->AnzDru->setEnabled(false);
    m_ui->PrueLB->setTitle(PrueLBCaption(t));
    const QStringList items = PrueLBItems(t);
    for (QAbstractButton *b : m_group->buttons()) {
        const int id = m_group->id(b);
        b->setVisible(id < items.size());
        // QList::value yields an empty string for an id past the list.
        b->setText(items.value(id));
    }
    // Persons get no columns until an item is picked; book sets show the columns for item -1 and
    // copies those for item 0, so a header is visible before any fill.
    if (t == Pruef::Personen)
        m_ui->CB100->setText(CB100Caption(env.g));
    else if (t == Pruef::Buchsaetze)
        setColumns(PruefColumns(env.g, t, -1));
    else
        setColumns(PruefColumns(env.g, t, 0));
    // With every button unchecked, PrueLBClick sees item -1 and fills no list on any tab; its
    // finishFill then shows the count for zero rows and disables printing.
    setItem(-1);
    PrueLBClick();
}

void TFPruefPage::PrueLBClick() {
    const int t = tab(), i = item();
    // The combo is shown only for item 1. Persons item 2 still loads the combo and fills with its
    // index while the combo stays hidden.
    const bool combo = i == 1 && (t == Pruef::Personen || t == Pruef::Buchsaetze);
    m_ui->CoBo1->setVisible(combo);
    m_ui->Label28->setVisible(combo);
    // Keeps clear, addItems and setCurrentIndex from emitting combo signals until the method
    // returns, including during the nested CoBo1Change calls.
    QSignalBlocker block(m_ui->CoBo1);
    if (t == Pruef::Personen) {
        m_ui->Label28->setText(S(u"Ausleihe seit mindestens"));
        if (i == 0) {
            setColumns(PruefColumns(env.g, t, i));
            fill();
        } else if (i == 1 || i == 2) {
            setColumns(PruefColumns(env.g, t, i));
            m_ui->CoBo1->clear();
            m_ui->CoBo1->addItems(LangzeitChoices());
            // The start choice comes from the stored value env.g.lzx.
            m_ui->CoBo1->setCurrentIndex(LangzeitIndex(env.g.lzx));
            CoBo1Change();
            return;
        }
    } else if (t == Pruef::Buchsaetze) {
        m_ui->Label28->setText(S(u"Ausleihe bis zu"));
        m_ui->CoBo1->clear();
        m_ui->CoBo1->addItems(ProzentChoices());
        // Book sets reset the combo to index 2 on every click, for every item.
        m_ui->CoBo1->setCurrentIndex(2);
        if (i == 1) {
            setColumns(PruefColumns(env.g, t, i));
            CoBo1Change();
            return;
        }
        if (i == 0 || i == 2) {
            setColumns(PruefColumns(env.g, t, i));
            fill();
        }
    } else if (i >= 0) {
        setColumns(PruefColumns(env.g, t, i));
        fill();
    }
    // Reached by the direct fills and by item -1; the combo paths have already finished inside
    // CoBo1Change.
    finishFill();
}

void TFPruefPage::CoBo1Change() {
    // Printing is switched off before the fill, so it stays off if the new rows carry no data.
    m_ui->AnzDru->setEnabled(false);
    fill();
    // Only persons item 1 stores its choice; item 2 and book sets leave the stored value alone.
    if (tab() == Pruef::Personen && item() == 1)
        StoreLangzeitIndex(env.g, store, m_ui->CoBo1->currentIndex());
    finishFill();
}

// The check box affects only the persons lists. Item 0 reruns the full item handling, items 1 and
// 2 refill with the current combo value without reloading the combo, and with no item chosen
// nothing happens.
void TFPruefPage::CB100Click() {
    if (tab() != Pruef::Personen)
        return;
    if (item() == 0)
        PrueLBClick();
    else if (item() == 1 || item() == 2)
        CoBo1Change();
}

void TFPruefPage::lvprueColumnClick(int column) {
    // Sorts m_rows itself rather than just the view, so later double clicks and prints see the
    // same order.
    SortPruefListe(env.g, tab(), m_rows, column);
    showRows();
}

void TFPruefPage::lvprueDblClick() {
    QTreeWidgetItem *it = m_ui->lvprue->currentItem();
    if (!it || !it->isSelected())
        return;
    const int row = m_ui->lvprue->indexOfTopLevelItem(it);
    // Guards against a tree that no longer lines up with m_rows.
    if (row < 0 || row >= m_rows.size())
        return;
    const PruefRow r = m_rows.at(row); // the rows may be rebuilt meanwhile
    // A Refill answer rebuilds the list for the same tab and item.
    if (PruefDoppelklick(env.g, env.prompts, host, tab(), item(), r) == PruefAktion::Refill)
        DataChanged();
}

void TFPruefPage::AnzDruClick() {
    // DruckerBereit runs first, and the tooltip is updated even when the printer is not ready.
    const bool bereit = DruckerBereit(env);
    // The printer was read again: the hint names the one the print goes to.
    m_ui->AnzDru->setToolTip(S(u"Gewählter Drucker: ") + env.target.currentPrinter());
    if (!bereit)
        return;
    // Prints m_rows in their current sort order, with the combo's current text whether or not the
    // combo is shown.
    PrintKategorieListe(env, tab(), item(), m_rows, m_ui->CoBo1->currentText());
}

void TFPruefPage::PageEnter() {
    // selectTab runs TC2Change only when the index changes, so on the persons tab the reset is
    // called directly; either way the page is reset once.
    if (tab() != Pruef::Personen)
        selectTab(Pruef::Personen);
    else
        TC2Change();
    m_ui->AnzDru->setToolTip(S(u"Gewählter Drucker: ") + env.target.currentPrinter());
}

void TFPruefPage::PageLeave() {
    Hourglass hg;
    m_rows.clear();
    setColumns({});
}

void TFPruefPage::DataChanged() {
    // No columns and no rows means no list is on show (as after PageLeave); then nothing is
    // refilled.
    if (m_columns.isEmpty() && m_rows.isEmpty())
        return;
    fill();
    finishFill();
}

void TFPruefPage::selectTab(int t) {
    if (tab() == t)
        return;
    m_busy = true;
    m_ui->TC2->setCurrentIndex(t);
    m_busy = false;
    TC2Change();
}

void TFPruefPage::chooseItem(int i) {
    // Choosing the item that is already checked does nothing; otherwise PrueLBClick must be called
    // by hand because setItem emits no click.
    if (item() == i)
        return;
    setItem(i);
    PrueLBClick();
}

void TFPruefPage::focusItem(int i) {
    // button() returns null for an unknown id, which is then ignored.
    if (QAbstractButton *b = m_group->button(i))
        b->setFocus();
}

void TFPruefPage::focusCB100() {
    m_ui->CB100->setFocus();
}
