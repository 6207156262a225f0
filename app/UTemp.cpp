/*
 * Lists temporary files so they can be taken over. SetRows keeps the entries and fills the tree,
 * adding check boxes only when takeOver is set. Rows returns the kept entries with the check marks
 * read back by position. Ask sets the texts, runs the dialog modally and writes the rows back only
 * on OK.
 */
#include "app/UTemp.h"

#include "ui_UTemp.h"

TFTemp::TFTemp(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TFTemp>()) {
    m_ui->setupUi(this);
    m_ui->ListView1->setColumnWidth(0, 200);
    SetLabel1Text(TempDialogLabel1());
    m_ui->Label3->setText(TempDialogLabel3());
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFTemp::Button1Click);
}

TFTemp::~TFTemp() = default;

void TFTemp::SetLabel1Text(const QString &text) {
    // The texts use "\r" as the line break, but the label breaks on "\n", so "a\rb" is replaced to
    // show as two lines.
    m_ui->Label1->setText(QString(text).replace(u'\r', u'\n'));
}

void TFTemp::SetRows(const QList<TempFileEntry> &rows, bool takeOver) {
    m_rows = rows;
    m_takeOver = takeOver;
    m_ui->ListView1->clear();
    for (const TempFileEntry &r : rows) {
        auto *item = new QTreeWidgetItem(m_ui->ListView1);
        item->setText(0, r.caption);
        item->setText(1, r.path);
        if (takeOver) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, r.checked ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
}

QList<TempFileEntry> TFTemp::Rows() const {
    QList<TempFileEntry> rows = m_rows;
    // Rows and tree items are matched by index. Without takeOver, every row comes back unchecked.
    for (qsizetype i = 0; i < rows.size() && i < m_ui->ListView1->topLevelItemCount(); ++i)
        rows[i].checked =
            m_takeOver && m_ui->ListView1->topLevelItem(int(i))->checkState(0) == Qt::Checked;
    return rows;
}

void TFTemp::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Label2 is set on each show, so a text set after construction still appears.
    m_ui->Label2->setText(m_label2);
}

void TFTemp::Button1Click() {
    accept();
}

bool TFTemp::Ask(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                 bool takeOver, QWidget *parent) {
    TFTemp dlg(parent);
    dlg.SetLabel1Text(label1);
    if (!takeOver)
        dlg.ui()->Label3->setText(TempDialogLabel3Kept());
    dlg.SetRows(rows, takeOver);
    dlg.SetLabel2Text(label2);
    // When the dialog is cancelled, `rows` stays exactly as it was passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    rows = dlg.Rows();
    return true;
}
