/*
 * Lists the entries of a SonderRueckLogic with check boxes and deletes either the checked ones or
 * all of them. Each row keeps its entry id in the user role of column 0, from which rowIds
 * rebuilds the id list. FillList blocks the tree's signals so that adding rows and check states
 * does not run LVChange. Selecting a row asks the logic for the detail labels of that id, or of
 * none.
 */
#include "lending/USonderRueck.h"

#include "ui_USonderRueck.h"

TFSonderRueck::TFSonderRueck(SonderRueckLogic &logic, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSonderRueck>()), logic(logic) {
    ui->setupUi(this);
    ui->LV->setColumnWidth(1, 350);
    ui->LV->setColumnWidth(2, 150);
    ui->LV->setColumnWidth(3, 60);
    connect(ui->LV, &QTreeWidget::itemChanged, this, &TFSonderRueck::LVChange);
    connect(ui->LV, &QTreeWidget::itemSelectionChanged, this, &TFSonderRueck::LVSelectItem);
    // Button1 deletes every row and ends with Entry; Button2 deletes only the checked ones and
    // ends with Ok.
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button2Click(true); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(false); });
    connect(ui->Button3, &QPushButton::clicked, this, [this] { done(DeskResult::Cancel); });
}

TFSonderRueck::~TFSonderRueck() = default;

void TFSonderRueck::FormActivate() {
    const auto t = logic.FormActivate();
    ui->Label3->setText(t.Label3);
    ui->Label1->setText(t.Label1);
    ui->Label6->setText(t.Label6);
    ui->Label5->setText(t.Label5);
    FillList();
    LVSelectItem();
}

void TFSonderRueck::FillList() {
    QSignalBlocker block(ui->LV);
    ui->LV->clear();
    for (const auto &r : logic.FillList()) {
        auto *item = new QTreeWidgetItem(ui->LV, QStringList{r.nr, r.typ, r.person, r.klasse});
        item->setData(0, Qt::UserRole, r.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

QList<quint16> TFSonderRueck::rowIds(bool checkedOnly) const {
    QList<quint16> ids;
    for (int i = 0; i < ui->LV->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui->LV->topLevelItem(i);
        if (!checkedOnly || item->checkState(0) == Qt::Checked)
            ids.append(quint16(item->data(0, Qt::UserRole).toUInt()));
    }
    return ids;
}

void TFSonderRueck::LVChange() {
    // Button2 is enabled only while at least one row is checked.
    ui->Button2->setEnabled(!rowIds(true).isEmpty());
}

void TFSonderRueck::LVSelectItem() {
    const auto sel = ui->LV->selectedItems();
    std::optional<quint16> id;
    if (!sel.isEmpty())
        id = quint16(sel.first()->data(0, Qt::UserRole).toUInt());
    const auto d = logic.LVSelectItem(id);
    ui->Label11->setText(d.Label11);
    ui->Label12->setText(d.Label12);
    ui->Label13->setText(d.Label13);
    ui->Label10->setVisible(d.Label10Visible);
}

void TFSonderRueck::Button2Click(bool all) {
    const QList<quint16> ids = rowIds(!all);
    // The rows go first: none may show an entry that is about to be freed.
    {
        // Blocked so that clearing the rows calls neither LVSelectItem nor LVChange for items
        // about to vanish.
        QSignalBlocker block(ui->LV);
        ui->LV->clear();
    }
    logic.DeleteEntries(ids);
    done(all ? DeskResult::Entry : DeskResult::Ok);
}

int TFSonderRueck::run() {
    FormActivate();
    return exec();
}
