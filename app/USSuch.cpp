/*
 * Finds a person either by number or by the start of the surname. Typing in the name field refills
 * the list from SchuelerSuchRows, while typing in the number field only selects the matching row.
 * The event filter keeps one criterion active at a time: focusing one field empties the other, and
 * a first letter or digit typed into the wrong field moves to the right one. Choose runs the
 * dialog modally and reads the key of the selected row.
 */
#include "app/USSuch.h"

#include "app/MainListViews.h"
#include "app/PersonCommands.h"
#include "ui_USSuch.h"

#include <QApplication>
#include <QKeyEvent>

void FillSchuelerListView(const TGlobals &g, const QString &namePrefix, ReportListView *list) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list->listModel()->setRows(SchuelerSuchRows(g, namePrefix));
    QApplication::restoreOverrideCursor();
}

bool SelectSchuelerByNummer(const QString &typed, ReportListView *list) {
    // Deselecting first means an empty or unknown number leaves no row selected.
    list->deselectAll();
    if (typed.isEmpty())
        return false;
    const int row = RowOfSchuelerNummer(list->listModel()->rows(), typed);
    if (row < 0)
        return false;
    list->selectRow(row);
    list->makeVisible(row);
    return true;
}

bool SelectSchuelerByNummer(QLineEdit *nummerEdit, QLineEdit *nameEdit, ReportListView *list,
                            QLabel *notFound) {
    // Emptying the name field fires its change handler. In TFSSuch that handler refills the list
    // with everybody, so the number is looked up among all persons.
    if (nameEdit && !nameEdit->text().isEmpty())
        nameEdit->clear();
    const bool found = SelectSchuelerByNummer(nummerEdit->text(), list);
    // An empty field hides the label even though nothing is selected; a typed number without a
    // match shows it.
    if (notFound)
        notFound->setVisible(!nummerEdit->text().isEmpty() && !found);
    return found;
}

TFSSuch::TFSSuch(TGlobals &g, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFSSuch>()), g(g) {
    m_ui->setupUi(this);
    m_ui->LV->setColumns({{QStringLiteral("Nummer"), 70},
                          {QStringLiteral("Name"), 220},
                          {QStringLiteral("Klasse"), 70}});
    m_ui->LV->setMultiSelect(false);
    m_ui->Label4->setVisible(false);
    m_ui->Edit1->installEventFilter(this);
    m_ui->Edit2->installEventFilter(this);
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(m_ui->LV, &ReportListView::rowSelectionChanged, this, [this] { updateButton(); });
    // Accepting only with a selection means this path never closes with an empty result.
    connect(m_ui->LV, &ReportListView::rowDoubleClicked, this, [this] {
        if (m_ui->LV->hasSelection())
            accept();
    });
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TFSSuch::~TFSSuch() = default;

std::optional<int> TFSSuch::Choose() {
    std::optional<int> result;
    if (exec() == QDialog::Accepted) {
        const int row = m_ui->LV->selectedRow();
        if (row >= 0)
            result = m_ui->LV->row(row).key.schueler;
    }
    // The rows are dropped after each run, and FormActivate fills them again on the next show.
    m_ui->LV->listModel()->clear();
    return result;
}

void TFSSuch::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFSSuch::FormActivate() {
    // m_busy blocks both change handlers while the fields are cleared. A single Edit2Change then
    // fills the list with the empty prefix, which lists everybody.
    m_busy = true;
    m_ui->Edit1->clear();
    m_ui->Edit2->clear();
    m_busy = false;
    m_ui->Label4->setVisible(false);
    Edit2Change();
    m_ui->Edit2->setFocus();
}

void TFSSuch::Edit2Change() {
    if (m_busy)
        return;
    FillSchuelerListView(g, m_ui->Edit2->text(), m_ui->LV);
    // When only one person matches, that row is selected so Ok works at once.
    if (m_ui->LV->rowCount() == 1)
        m_ui->LV->selectRow(0);
    updateButton();
}

void TFSSuch::Edit1Change() {
    if (m_busy)
        return;
    SelectSchuelerByNummer(m_ui->Edit1, m_ui->Edit2, m_ui->LV, m_ui->Label4);
    updateButton();
}

void TFSSuch::updateButton() {
    m_ui->Button2->setEnabled(m_ui->LV->hasSelection());
}

void TFSSuch::handOver(QLineEdit *to, const QString &ch) {
    to->setFocus(); // entering empties the other field
    to->setText(ch);
    to->setCursorPosition(int(ch.size()));
}

bool TFSSuch::eventFilter(QObject *obj, QEvent *ev) {
    if (ev->type() == QEvent::FocusIn) {
        // One criterion at a time; emptying the name field lists everybody again.
        (obj == m_ui->Edit1 ? m_ui->Edit2 : m_ui->Edit1)->clear();
    } else if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        const QString t = k->text();
        if (t.size() != 1 || t[0].unicode() < 32)
            return QDialog::eventFilter(obj, ev); // Backspace, arrows, Enter
        const QChar c = t[0];
        const bool digit = c >= u'0' && c <= u'9';
        if (obj == m_ui->Edit1) {
            if (digit)
                return false;
            const QChar lower = c.toLower();
            // For example, "M" typed into an empty number field moves the focus to the name field,
            // which then holds "M" as the prefix. A letter typed after digits is dropped.
            if (lower >= u'a' && lower <= u'z' && m_ui->Edit1->text().isEmpty())
                handOver(m_ui->Edit2, QString(c));
            return true; // "%" and everything else is dropped
        }
        // A digit typed into an empty name field starts a number instead. In a name field that
        // already has text, the digit is typed as usual.
        if (digit && m_ui->Edit2->text().isEmpty()) {
            handOver(m_ui->Edit1, QString(c));
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}
