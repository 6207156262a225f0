/*
 * Shows the rows of a MultiRueckLogic as a checkable list and passes the user's choices back to
 * that logic. run copies the logic's labels and rows into the widgets, asks the logic for the
 * window texts and runs the dialog modally. pull copies the check marks and the check box back
 * into the logic before each step that lets the logic act: the second button and a double click.
 * Row i of the list stands for row i of logic.rows, so fill must run before any pull.
 */
#include "lending/UMultiRueck.h"

#include "ui_UMultiRueck.h"

#include <QInputDialog>

TFMultiRueck::TFMultiRueck(MultiRueckLogic &logic, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFMultiRueck>()), logic(logic) {
    m_ui->setupUi(this);
    auto *lv = m_ui->ListView1;
    lv->setHeaderLabels(
        {QStringLiteral("Exemplar"), QStringLiteral("Ausleihdatum"), QStringLiteral("Kommentar")});
    lv->setColumnWidth(0, 110);
    lv->setColumnWidth(1, 100);
    lv->setColumnWidth(2, 120);
    lv->setRootIsDecorated(false);
    lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The default query is a modal text box; ok is false only when the user cancels, so an
    // accepted empty text is still a value, not nullopt.
    inputQuery = [this](const QString &caption, const QString &prompt,
                        const QString &value) -> std::optional<QString> {
        bool ok = false;
        const QString t =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        return ok ? std::optional<QString>(t) : std::nullopt;
    };
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    // The logic sees the check box at once, not only at the next pull.
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { this->logic.CheckBox1 = on; });
}

TFMultiRueck::~TFMultiRueck() = default;

void TFMultiRueck::fill() {
    auto *lv = m_ui->ListView1;
    lv->clear();
    for (const MultiRueckLogic::Row &r : logic.rows) {
        auto *item = new QTreeWidgetItem(lv, {r.caption, r.datum, r.kommentar});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// The check marks as the user left them.
void TFMultiRueck::pull() {
    auto *lv = m_ui->ListView1;
    // Both bounds count: if the list and logic.rows differ in length, only their common rows are
    // copied.
    for (int i = 0; i < lv->topLevelItemCount() && i < logic.rows.size(); ++i)
        logic.rows[i].checked = lv->topLevelItem(i)->checkState(0) == Qt::Checked;
    logic.CheckBox1 = m_ui->CheckBox1->isChecked();
}

int TFMultiRueck::run() {
    m_ui->Label4->setText(logic.Label4);
    m_ui->Label5->setText(logic.Label5);
    fill();
    // FormActivate runs after fill and before the check box is set, so the box shows any value
    // FormActivate left in the logic.
    const MultiRueckLogic::Texts t = logic.FormActivate();
    m_ui->CheckBox1->setChecked(logic.CheckBox1);
    setWindowTitle(t.caption);
    m_ui->Label1->setText(t.Label1);
    m_ui->Button1->setVisible(t.Button1Visible);
    // With Button1 hidden, focus goes to the first row instead; an empty list leaves focus where
    // setupUi put it.
    if (t.Button1Visible) {
        m_ui->Button1->setFocus();
    } else if (auto *first = m_ui->ListView1->topLevelItem(0)) {
        m_ui->ListView1->setFocus();
        m_ui->ListView1->setCurrentItem(first);
    }
    const int r = exec();
    return r == 1 ? 1 : 2; // Esc or the close box: cancel
}

void TFMultiRueck::Button2Click() {
    pull();
    // Only a 1 from the logic closes the dialog; any other result leaves it open with the user's
    // check marks.
    if (logic.Button2Click() == 1)
        done(1);
}

void TFMultiRueck::ListView1DblClick() {
    auto *lv = m_ui->ListView1;
    QTreeWidgetItem *item = lv->currentItem();
    if (!item)
        return;
    const int row = lv->indexOfTopLevelItem(item);
    if (row < 0 || row >= logic.rows.size())
        return;
    // The logic gets the current check marks before it builds the prompt and stores the comment.
    pull();
    const std::optional<QString> text =
        inputQuery(QStringLiteral("Kommentar bearbeiten"), logic.CommentPrompt(row),
                   logic.rows[row].kommentar);
    if (!text)
        return;
    logic.SetComment(row, *text);
    item->setText(2, logic.rows[row].kommentar);
    // The box is read back from the logic after SetComment, so a change the logic made to
    // CheckBox1 shows.
    m_ui->CheckBox1->setChecked(logic.CheckBox1);
}
