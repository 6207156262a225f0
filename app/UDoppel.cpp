/*
 * Lists the possible partners of one person and merges the person with the one picked.
 * FormActivate, called from the constructor, shows the person's own data and fills the list
 * through FillList; a column click sets the sort column and refills the list. Ok calls
 * MergeSchueler with the two numbers and the two check boxes, and the dialog closes only when that
 * call returns a nonzero surviving number.
 */
#include "app/UDoppel.h"

#include "app/MainListViews.h"
#include "app/PersonCommands.h"
#include "records/Globals.h"
#include "ui_UDoppel.h"

TFDoppel::TFDoppel(TGlobals &g, int person, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFDoppel>()), g(g), m_person(person) {
    m_ui->setupUi(this);
    m_ui->LV->setColumns({{QStringLiteral("Name"), 180},
                          {QStringLiteral("Klasse"), 60},
                          {QStringLiteral("Nr."), 60},
                          {QStringLiteral("ID"), 80}});
    m_ui->LV->setMultiSelect(false);
    connect(m_ui->LV, &ReportListView::columnClicked, this, [this](int column) {
        m_sortSpalte = column;
        FillList();
    });
    connect(m_ui->LV, &ReportListView::rowSelectionChanged, this,
            [this] { m_ui->BOk->setEnabled(m_ui->LV->hasSelection()); });
    connect(m_ui->BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    FormActivate();
}

TFDoppel::~TFDoppel() = default;

void TFDoppel::FormActivate() {
    m_sortSpalte = 0;
    const TSchueler *p = g.Schuelerliste.FindByNummer(m_person);
    // An unknown person leaves the labels and the list unfilled.
    if (!p)
        return;
    // A SchuelerID of zero or less counts as no ID, so the ID label and value are hidden.
    const bool hatId = p->SchuelerID > 0;
    m_ui->St_Name->setText(p->GetNameKomma());
    m_ui->St_Klasse->setText(p->Klasse);
    m_ui->St_Nr->setText(g.FormatSchuelerNr(p->Nummer));
    m_ui->St_ID->setText(QString::number(p->SchuelerID));
    m_ui->St_ID->setVisible(hatId);
    m_ui->L_ID->setVisible(hatId);
    m_ui->Label2->setText(DoppelLabel2(hatId));
    FillList();
    m_ui->Button1->setFocus();
}

void TFDoppel::FillList() {
    const TSchueler *p = g.Schuelerliste.FindByNummer(m_person);
    // Keep the chosen partner across a new sort.
    const int sel = m_ui->LV->selectedRow();
    // Zero stands for no selection, since the loop below only reselects a nonzero number.
    const int partner = sel >= 0 ? m_ui->LV->row(sel).key.schueler : 0;
    m_ui->LV->listModel()->setRows(p ? DoppelRows(g, *p, m_sortSpalte) : std::vector<ListRow>{});
    const auto &rows = m_ui->LV->listModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (partner && rows[i].key.schueler == partner)
            m_ui->LV->selectRow(int(i));
    // Ok follows the selection, which is empty when the partner is not among the new rows.
    m_ui->BOk->setEnabled(m_ui->LV->hasSelection());
}

void TFDoppel::BOkClick() {
    const int sel = m_ui->LV->selectedRow();
    if (sel < 0)
        return;
    m_survivor = MergeSchueler(g, m_person, m_ui->LV->row(sel).key.schueler, m_ui->CB1->isChecked(),
                               m_ui->CB2->isChecked());
    // A result of 0 leaves the dialog open.
    if (m_survivor != 0)
        accept();
}
