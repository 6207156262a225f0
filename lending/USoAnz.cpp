/*
 * Wraps a SoListView in a modal dialog: the list is filled with the public filter and sorted by
 * sortColumn on each run and whenever the list asks for a refill. The print button prints the ids
 * the list shows. F1 opens context help only when a Help object was given.
 */
#include "lending/USoAnz.h"

#include "platform/Services.h"
#include "ui_USoAnz.h"

#include <QEvent>
#include <QKeyEvent>

TFSoAnz::TFSoAnz(DeskServices &s, QWidget *parent, Help *help)
    : QDialog(parent), ui(std::make_unique<Ui::TFSoAnz>()), help(help) {
    ui->setupUi(this);
    m_list = new SoListView(ui->Lview, s, sortColumn);
    connect(ui->Ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui->Button1, &QPushButton::clicked, this, [this, &s] {
        DruckeSondereintraege(s, m_list->rowIds());
        ui->Ok->setFocus();
    });
    connect(m_list, &SoListView::refillWanted, this, [this] {
        m_list->FillList(filter);
        m_list->Sort(sortColumn);
    });
}

TFSoAnz::~TFSoAnz() = default;

void TFSoAnz::FormActivate() {
    m_list->FillList(filter);
    m_list->Sort(sortColumn);
}

int TFSoAnz::run() {
    FormActivate();
    return exec();
}

bool TFSoAnz::event(QEvent *ev) {
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_F1 &&
        help) {
        help->showContext(7215);
        return true;
    }
    return QDialog::event(ev);
}
