/*
 * Drives the special-entries page: four filter edits, a "kein Filter" check box and a print button
 * over a SoListView. Every text change builds a new SoAnzFilter from all four edits, refills the
 * list and sorts it by the referenced sortColumn, which the owner shares. The busy flag keeps the
 * changes made in code, while clearing the edits or setting the check box, from re-entering the
 * handlers.
 */
#include "lending/USoPage.h"

#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "ui_USoPage.h"

TFSoPage::TFSoPage(DeskServices &s, int &sortColumn, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFSoPage>()), s(s), sortColumn(sortColumn) {
    m_ui->setupUi(this);
    m_list = new SoListView(m_ui->LVso, s, sortColumn);
    m_list->hidePageWhenEmpty = true;
    connect(m_list, &SoListView::refillWanted, this, [this] {
        m_list->FillList(m_filter);
        m_list->Sort(this->sortColumn);
    });
    for (QLineEdit *e : {m_ui->leTypFilt, m_ui->leNrFilt, m_ui->leDatFilt, m_ui->leExmFilt})
        connect(e, &QLineEdit::textChanged, this, [this] { leTypFiltChange(); });
    // The signature filter is an upper-case field.
    connect(m_ui->leExmFilt, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString u = TextRules::upper(t);
        if (u != t) {
            // Setting the text moves the cursor to the end, so its old position is put back.
            const int pos = m_ui->leExmFilt->cursorPosition();
            m_ui->leExmFilt->setText(u);
            m_ui->leExmFilt->setCursorPosition(pos);
        }
    });
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFSoPage::Button1Click);
    // "kein Filter" empties the filters whatever its own state.
    connect(m_ui->CheckBox2, &QCheckBox::clicked, this, [this] {
        if (busy)
            return;
        // Clearing with busy set makes the four textChanged calls return at once; the single call
        // after that refilters once with the edits empty.
        clearFilterEdits();
        leTypFiltChange();
    });
}

void TFSoPage::clearFilterEdits() {
    busy = true;
    for (QLineEdit *e : {m_ui->leTypFilt, m_ui->leNrFilt, m_ui->leDatFilt, m_ui->leExmFilt})
        e->clear();
    busy = false;
}

void TFSoPage::PageEnter() {
    clearFilterEdits();
    m_filter = SoAnzFilter{};
    m_list->FillList(m_filter);
    m_list->Sort(sortColumn);
    m_ui->Button1->setToolTip(GewaehlterDruckerHinweis(s));
}

void TFSoPage::Button1Click() {
    const QList<quint16> ids = m_list->rowIds();
    // An empty list gets a message instead of a print.
    if (ids.isEmpty()) {
        s.prompts.info(QStringLiteral("Eine leere Liste zu drucken ist nicht vorgesehen!"),
                       QStringLiteral("Drucken ..."));
        return;
    }
    DruckeSondereintraege(s, ids);
    // The printer was read again: the hint names the one the print went to.
    m_ui->Button1->setToolTip(GewaehlterDruckerHinweis(s));
}

TFSoPage::~TFSoPage() = default;

void TFSoPage::leTypFiltChange() {
    if (busy)
        return;
    busy = true;
    const bool empty =
        m_ui->leTypFilt->text().trimmed().isEmpty() && m_ui->leNrFilt->text().trimmed().isEmpty() &&
        m_ui->leDatFilt->text().trimmed().isEmpty() && m_ui->leExmFilt->text().trimmed().isEmpty();
    // The check box shows whether every edit is blank; spaces alone count as blank.
    m_ui->CheckBox2->setChecked(empty);
    busy = false;
    m_filter = SoAnzFilterFromEdits(s.g, m_ui->leTypFilt->text(), m_ui->leNrFilt->text(),
                                    m_ui->leDatFilt->text(), m_ui->leExmFilt->text());
    m_list->FillList(m_filter);
    m_list->Sort(sortColumn);
}
