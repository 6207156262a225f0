/*
 * Dialog view of a DublettenWahlLogic. Choose stores the logic and runs exec, and the first show
 * event then runs FormActivate, which fills both lists and applies the logic's preselection. Each
 * user action calls the logic and then syncSelection, which copies the logic's selections, choice
 * and Ok state back to the widgets. m_busy blocks the selection signals that the dialog's own
 * filling and selecting emit, so they never feed back into the logic. m_wahl is set only during
 * Choose, or after a direct FormActivate, and every handler does nothing while it is null.
 */
#include "settings/UDublettenWahl.h"

#include "ui_UDublettenWahl.h"

TFDublettenWahl::TFDublettenWahl(Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFDublettenWahl>()), m_prompts(prompts) {
    m_ui->setupUi(this);
    m_ui->ListViewImp->setColumnWidth(0, 150);
    m_ui->ListViewVorh->setColumnWidth(0, 150);
    // Button ids 0 and 1 are the values passed to SelectChoice and compared with Choice.
    m_choice.addButton(m_ui->RadioGroup1Item0, 0);
    m_choice.addButton(m_ui->RadioGroup1Item1, 1);
    connect(&m_choice, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
    connect(m_ui->ListViewVorh, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_busy)
            ListViewVorhChange();
    });
    connect(m_ui->ListViewImp, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_busy || !m_wahl)
            return;
        auto *item = m_ui->ListViewImp->currentItem();
        // SelImp is -1 when no imported row is selected.
        m_wahl->SelImp = item && item->isSelected() ? m_ui->ListViewImp->indexOfTopLevelItem(item) : -1;
    });
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TFDublettenWahl::~TFDublettenWahl() = default;

bool TFDublettenWahl::Choose(DublettenWahlLogic &wahl) {
    m_wahl = &wahl;
    // The flag makes FormActivate run once per Choose, on the first show event, and not on later
    // ones.
    m_activatePending = true;
    const bool ok = exec() == QDialog::Accepted;
    // Cleared so that signals after the dialog closes find no logic and do nothing.
    m_wahl = nullptr;
    return ok;
}

void TFDublettenWahl::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (m_activatePending && m_wahl) {
        m_activatePending = false;
        FormActivate(*m_wahl);
    }
}

void TFDublettenWahl::FormActivate(DublettenWahlLogic &wahl) {
    m_wahl = &wahl;
    // -1 leaves both radio buttons unchecked until the user or the logic picks one.
    m_wahl->Choice = -1;
    // The label breaks lines at "\n"; the text keeps the program's "\r".
    m_ui->Label1->setText(QString(DublettenWahlLogic::kErklaerung).replace(u'\r', u'\n'));
    fillLists();
    const bool found = m_wahl->PreselectMatch();
    syncSelection();
    // The notice comes after the lists are shown and synced.
    if (!found)
        m_prompts.info(DublettenWahlLogic::kKeineAuswahl);
    m_ui->ListViewVorh->setFocus();
}

void TFDublettenWahl::fillLists() {
    // clear() and refilling emit selection changes, which m_busy keeps away from the logic.
    m_busy = true;
    auto fill = [](QTreeWidget *view, const QList<TSchueler *> &list) {
        view->clear();
        for (const TSchueler *s : list)
            new QTreeWidgetItem(view, {s->GetName(), s->Klasse});
    };
    fill(m_ui->ListViewImp, m_wahl->Importierte);
    fill(m_ui->ListViewVorh, m_wahl->Vorhandene);
    m_busy = false;
}

void TFDublettenWahl::syncSelection() {
    m_busy = true;
    auto select = [](QTreeWidget *view, int row) {
        view->clearSelection();
        if (auto *item = view->topLevelItem(row)) {
            view->setCurrentItem(item);
            item->setSelected(true);
        }
    };
    select(m_ui->ListViewImp, m_wahl->SelImp);
    select(m_ui->ListViewVorh, m_wahl->SelVorh);
    // An exclusive group keeps one button checked, so exclusivity is dropped while both buttons
    // are set; otherwise Choice -1 could not uncheck them.
    m_choice.setExclusive(false);
    m_ui->RadioGroup1Item0->setChecked(m_wahl->Choice == 0);
    m_ui->RadioGroup1Item1->setChecked(m_wahl->Choice == 1);
    m_choice.setExclusive(true);
    m_ui->Button1->setEnabled(m_wahl->Button1Enabled());
    m_busy = false;
}

void TFDublettenWahl::ListViewVorhChange() {
    if (!m_wahl)
        return;
    const auto sel = m_ui->ListViewVorh->selectedItems();
    m_wahl->SelectVorh(sel.isEmpty() ? -1 : m_ui->ListViewVorh->indexOfTopLevelItem(sel.first()));
    if (m_wahl->SelVorh < 0 && m_wahl->Choice == 0)
        m_ui->Button1->setEnabled(false);
    syncSelection();
}

void TFDublettenWahl::RadioGroup1Click(int item) {
    if (!m_wahl)
        return;
    m_wahl->SelectChoice(item);
    syncSelection();
}

void TFDublettenWahl::Button1Click() {
    if (!m_wahl)
        return;
    if (m_wahl->Button1Click(m_prompts) == DublettenWahlLogic::Outcome::Ok) {
        accept();
        return;
    }
    // When the logic does not report Ok, its lists may have changed, so both are refilled before
    // selections are restored.
    fillLists();
    syncSelection();
}
