/*
 * A modal dialog that lists the sets of g.Buchliste that pass BuchSatzPasst for one of three
 * criteria: the start of the signature (E1), words of the title (E2) or words of the remark (E3).
 * Every user change to a field empties the other two fields and refills the list. The
 * Aktualisierung flag marks changes the dialog makes itself, so that they neither refill the list
 * nor clear fields. Choose sets the preset and runs the dialog; showEvent calls FormActivate,
 * which resets the fields and preselects the preset row, and Choose returns the signature stored
 * by Button2Click.
 */
#include "app/UBSuch.h"

#include "app/MainListViews.h"
#include "app/PersonCommands.h"
#include "platform/TextRules.h"
#include "records/Globals.h"
#include "ui_UBSuch.h"

#include <QApplication>

TFBSuch::TFBSuch(TGlobals &g, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFBSuch>()), g(g) {
    m_ui->setupUi(this);
    m_ui->lv->setColumns({{QStringLiteral("Sign."), 80},
                          {QStringLiteral("Titel"), 220},
                          {QStringLiteral("Autor"), 120},
                          {QStringLiteral("Bemerkung"), 140}});
    m_ui->lv->setMultiSelect(false);
    m_ui->lv->setFontHeight(13);
    QLineEdit *fields[3] = {m_ui->E1, m_ui->E2, m_ui->E3};
    for (int i = 0; i < 3; ++i) {
        fields[i]->installEventFilter(this);
        connect(fields[i], &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });
    }
    // E1 upper case, E2 and E3 lower case, as typed or pasted.
    connect(m_ui->E1, &QLineEdit::textEdited, this, [this](const QString &t) {
        // textEdited fires only for user edits, so the setText here does not loop. The cursor is
        // put back because setText moves it to the end.
        const int c = m_ui->E1->cursorPosition();
        m_ui->E1->setText(TextRules::upper(t));
        m_ui->E1->setCursorPosition(c);
    });
    for (QLineEdit *e : {m_ui->E2, m_ui->E3})
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            const int c = e->cursorPosition();
            e->setText(t.toLower());
            e->setCursorPosition(c);
        });
    connect(m_ui->lv, &ReportListView::rowSelectionChanged, this, [this] { updateButton(); });
    connect(m_ui->lv, &QAbstractItemView::clicked, this, [this] { rowClicked(); });
    connect(m_ui->lv, &ReportListView::rowDoubleClicked, this, [this] {
        if (m_ui->lv->hasSelection())
            Button2Click();
    });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TFBSuch::~TFBSuch() = default;

std::optional<QString> TFBSuch::Choose(const QString &presetSignatur) {
    SelectedBuchSatz = presetSignatur;
    // A non-empty preset makes FillList select its row when the dialog is shown.
    KeepSelection = !presetSignatur.isEmpty();
    const int r = exec();
    std::optional<QString> chosen;
    if (r == QDialog::Accepted && !SelectedBuchSatz.isEmpty())
        chosen = SelectedBuchSatz;
    // Both are reset after every run, so a later plain showing starts with no preselection.
    SelectedBuchSatz.clear();
    KeepSelection = false;
    return chosen;
}

void TFBSuch::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFBSuch::FormActivate() {
    // Set so that clearing the fields below does not run fieldChanged.
    Aktualisierung = true;
    if (!KeepSelection)
        SelectedBuchSatz.clear();
    // A whole signature fits, in either signature layout.
    m_ui->E1->setMaxLength(std::max(1, int(g.SigLen)));
    m_ui->E1->clear();
    m_ui->E2->clear();
    m_ui->E2->setToolTip(m_ui->Label3->toolTip());
    m_ui->E1->setFocus();
    FillList();
    Aktualisierung = false;
}

void TFBSuch::fieldChanged(int field) {
    if (Aktualisierung)
        return;
    // Once the user types, FillList no longer reselects the preset.
    KeepSelection = false;
    // One criterion at a time: typing into one field empties the other two.
    Aktualisierung = true;
    QLineEdit *fields[3] = {m_ui->E1, m_ui->E2, m_ui->E3};
    for (int i = 0; i < 3; ++i)
        if (i != field && !fields[i]->text().isEmpty())
            fields[i]->clear();
    Aktualisierung = false;
    FillList();
}

void TFBSuch::FillList() {
    const QString sig = m_ui->E1->text();
    const QStringList titel = SplitSearchWords(m_ui->E2->text());
    const QStringList bem = SplitSearchWords(m_ui->E3->text());
    std::vector<ListRow> rows;
    for (const auto &b : g.Buchliste) {
        if (!BuchSatzPasst(*b, sig, titel, bem))
            continue;
        ListRow r;
        r.texts = QStringList{b->Signatur, b->Titel, b->Autor, b->Bemerkung};
        r.key.kind = ListRowKey::BuchSatz;
        r.key.signatur = b->Signatur;
        rows.push_back(std::move(r));
    }
    m_ui->lv->listModel()->setRows(std::move(rows));
    const auto &shown = m_ui->lv->listModel()->rows();
    // A single match is selected at once, so Ok can be pressed without a click.
    if (shown.size() == 1)
        m_ui->lv->selectRow(0);
    // If the preset row is in the list, it is selected and scrolled into view, and its signature
    // is copied into E1. E1's text is then selected so that typing replaces it. A preset that is
    // not listed leaves no selection.
    if (KeepSelection && !SelectedBuchSatz.isEmpty()) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].key.signatur == SelectedBuchSatz) {
                m_ui->lv->selectRow(int(i));
                m_ui->lv->makeVisible(int(i));
                rowClicked();
                m_ui->E1->selectAll();
                break;
            }
    }
    updateButton();
}

void TFBSuch::rowClicked() {
    const int row = m_ui->lv->selectedRow();
    if (row < 0)
        return;
    // The previous value is restored rather than cleared because FillList calls this while
    // FormActivate already holds the flag.
    const bool old = Aktualisierung;
    Aktualisierung = true; // the signature is shown, not searched for
    m_ui->E1->setText(m_ui->lv->row(row).key.signatur);
    Aktualisierung = old;
}

void TFBSuch::Button2Click() {
    const int row = m_ui->lv->selectedRow();
    // With no row selected the result is empty, and Choose then returns nullopt.
    SelectedBuchSatz = row >= 0 ? m_ui->lv->row(row).key.signatur : QString();
    accept();
}

void TFBSuch::updateButton() {
    m_ui->Button2->setEnabled(m_ui->lv->hasSelection());
}

bool TFBSuch::eventFilter(QObject *obj, QEvent *ev) {
    if (ev->type() == QEvent::FocusIn && !Aktualisierung) {
        // Entering a field empties the other two, without a new search.
        const bool old = Aktualisierung;
        Aktualisierung = true;
        for (QLineEdit *e : {m_ui->E1, m_ui->E2, m_ui->E3})
            if (e != obj && !e->text().isEmpty())
                e->clear();
        Aktualisierung = old;
    }
    // The event is always passed on, so the field still receives its focus; the list keeps the
    // previous result until the user types.
    return QDialog::eventFilter(obj, ev);
}
