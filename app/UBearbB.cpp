/*
 * A dialog that edits one book set (BuchSatz): its title, author, publisher, price, remark and
 * signature, and its copies in the list BLV3. Typing sets FelderGeaendert, which blocks every copy
 * action until BBOkClick takes the fields over through BookSet::AcceptBuchSatz or BVerwerfClick
 * reloads them. Copy actions change the set through BookSet functions, write the set's temporary
 * file, set g.Modified and refill both this list and the main window's; done() then saves with
 * backups. Geaendert, SignaturGeaendert and ExemplareGeloescht record what changed during one
 * showing, and SortSpalte with SortRichtung keep the list's order across refills.
 */
#include "app/UBearbB.h"

#include "app/ReportMenus.h"

#include "app/BookSetCopyList.h"
#include "app/MainListViews.h"
#include "app/UExErg.h"
#include "app/UMain.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"
#include "records/RegFunc.h"
#include "ui_UBearbB.h"

#include <QKeyEvent>
#include <QMenu>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}
// SNR_KL and Ausg_End are stored at once; a failed write changes only the run.
void WriteByteSetting(SettingsStore &store, const QString &name, bool value) {
    RegKey key;
    if (RegCreateKeyWrite(key, store, RegKeyPath()))
        RegWriteByte(key, name, value ? 1 : 0);
}
} // namespace

TFBearbB::TFBearbB(TFMain &main, std::function<bool(TExemplar &, bool)> eigenschaften,
                   QWidget *parent)
    : QDialog(parent), m_main(main), g(main.globals()), m_eigenschaften(std::move(eigenschaften)),
      m_ui(std::make_unique<Ui::TFBearbB>()) {
    m_ui->setupUi(this);
    // The add-copies dialog is created once and reused; BExHinzuClick sets its MinStart and
    // BuchSatz before each run.
    m_exErg = new TFExErg(g, main.prompts(), this);
    m_exErg->setObjectName(QStringLiteral("FExErg"));

    ReportListView *lv = m_ui->BLV3;
    lv->setColumns(CopyList::Columns());
    lv->setFontHeight(12);
    lv->setMultiSelect(true);
    // Read at paint time, so the current JgEnde is used without rebuilding the rows.
    lv->rowPainter()->leaverGrade = [this] { return g.JgEnde + 1; };
    connect(lv, &ReportListView::rowSelectionChanged, this, &TFBearbB::UpdateButtons);
    connect(lv, &ReportListView::rowDoubleClicked, this, [this] { BBearbClick(); });
    connect(lv, &ReportListView::columnClicked, this, &TFBearbB::BLV3ColumnClick);

    m_poMenu = new QMenu(this);
    m_poMenu->setObjectName(QStringLiteral("PoMenu"));
    // Each action gets an object name because later code finds it with findChild; renaming one
    // here breaks those lookups.
    auto add = [this](const char *name, const QString &text, auto handler) {
        QAction *a = m_poMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add("Ex1", S(u"Exemplareigenschaften"), [this] { BBearbClick(); });
    add("ein_must", S(u"Exemplar wieder einmustern"), [this] { ein_mustClick(); });
    add("SNRKL", S(u"FT-Nummer anzeigen"), [this] { SNRKLClick(); });
    add("AusgEnd1", S(u"ausgemusterte stets ans Ende sortieren"), [this] {
        AusgEnd1Click();
    })->setCheckable(true);
    add("ExDru1", S(u"Exemplarliste drucken ..."), [this] { ExDru1Click(); });
    connect(m_poMenu, &QMenu::aboutToShow, this, &TFBearbB::PoMenuPopup);
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this, lv](const QPoint &p) { m_poMenu->popup(lv->viewport()->mapToGlobal(p)); });

    // textEdited fires only for typing, so the setText calls in BVerwerfClick do not count as
    // changes.
    for (QLineEdit *e :
         {m_ui->BETitel, m_ui->BEAutor, m_ui->BEVerlag, m_ui->BEPreis, m_ui->BEBemerk, m_ui->EdSig})
        connect(e, &QLineEdit::textEdited, this, &TFBearbB::fieldChanged);
    connect(m_ui->BBOk, &QPushButton::clicked, this, [this] { BBOkClick(m_ui->BBOk); });
    connect(m_ui->BUebenehm, &QPushButton::clicked, this, [this] { BBOkClick(m_ui->BUebenehm); });
    connect(m_ui->BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->BVerwerf, &QPushButton::clicked, this, &TFBearbB::BVerwerfClick);
    connect(m_ui->BExHinzu, &QPushButton::clicked, this, &TFBearbB::BExHinzuClick);
    connect(m_ui->BBearb, &QPushButton::clicked, this, &TFBearbB::BBearbClick);
    connect(m_ui->BBAusmust, &QPushButton::clicked, this, [this] { BBAusmustClick(false); });
    connect(m_ui->BLoeschen, &QPushButton::clicked, this, [this] { BBAusmustClick(true); });
    // Label5 keeps its space while hidden, so the layout does not jump when UpdateButtons shows
    // it.
    QSizePolicy sp = m_ui->Label5->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    m_ui->Label5->setSizePolicy(sp);
}

TFBearbB::~TFBearbB() = default;

void TFBearbB::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormActivate();
}

bool TFBearbB::event(QEvent *e) {
    // F1 is consumed here and opens the context help of this dialog.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
        m_main.help().showContext(4115);
        return true;
    }
    return QDialog::event(e);
}

void TFBearbB::hideEvent(QHideEvent *e) {
    // The rows are dropped on hiding; FormActivate builds them again from BuchSatz at the next
    // showing.
    m_ui->BLV3->listModel()->clear();
    QDialog::hideEvent(e);
}

void TFBearbB::FormActivate() {
    m_ui->Label5->setVisible(false);
    m_ui->Label5->setText(S(u"Sie müssen Änderungen am Buchsatz übernehmen oder verwerfen, bevor "
                            u"Sie die Exemplare bearbeiten können."));
    ReportListModel *m = m_ui->BLV3->listModel();
    m->setColumnCaption(1, CopyList::Column1Caption(g.SNR_KL));
    findChild<QAction *>(QStringLiteral("SNRKL"))
        ->setText(g.SNR_KL ? S(u"Klasse anzeigen") : S(u"FT-Nummer anzeigen"));
    findChild<QAction *>(QStringLiteral("AusgEnd1"))->setChecked(g.Ausg_End);
    // All columns start at -1 and column 2 is then set to 1, so the list opens sorted by column 2
    // with direction 1. The first click on another column then sorts it with direction 1 as well.
    SortRichtung.fill(-1);
    // These three flags collect what happened during one showing and start false each time.
    Geaendert = false;
    SignaturGeaendert = false;
    ExemplareGeloescht = false;
    FillExemplarList();
    SortRichtung[2] = 1;
    SortSpalte = 2;
    sortList();
    setWindowTitle(S(u"Buchsatz bearbeiten"));
    m->setColumnCaption(0, S(u"Nr."));
    m->setColumnCaption(2, S(u"Ausgeliehen an"));
    m->setColumnCaption(3, S(u"Kommentar"));
    m->setColumnCaption(4, S(u"seit"));
    // The signature field is editable only when the settings allow it and the file is writable;
    // otherwise it is also drawn without a frame.
    const bool sigEditable = g.SigAendZulassen && !g.ReadOnlyFile;
    m_ui->EdSig->setReadOnly(!sigEditable);
    m_ui->EdSig->setFrame(sigEditable);
    // Loads the fields from BuchSatz and clears FelderGeaendert, so every showing starts with no
    // pending field changes.
    BVerwerfClick();
    m_ui->EdSig->setModified(false);
    findChild<QAction *>(QStringLiteral("ExDru1"))
        ->setEnabled(BuchSatz && !BuchSatz->Exemplare.IsEmpty());
    m_ui->BBCancel->setFocus();
}

void TFBearbB::FillExemplarList() {
    // With no set the list is emptied and the counters keep their old text.
    if (!BuchSatz) {
        m_ui->BLV3->listModel()->clear();
        return;
    }
    CopyList::Rows r = CopyList::Build(g, *BuchSatz);
    m_ui->BLV3->listModel()->setRows(std::move(r.rows));
    m_ui->BLExAnz->setText(QString::number(r.counters.anzahl));
    m_ui->BLExAusl->setText(QString::number(r.counters.ausgeliehen));
    m_ui->BLExVorh->setText(QString::number(r.counters.verfuegbar));
    m_ui->BLExAusm->setText(QString::number(r.counters.ausgemustert));
    UpdateButtons();
}

void TFBearbB::sortList() {
    if (!BuchSatz)
        return;
    ReportListView *lv = m_ui->BLV3;
    // The order is computed from the rows now shown and from the chosen column and direction; the
    // selected row is then scrolled into view.
    lv->listModel()->applyOrder(CopyList::SortOrder(g, *BuchSatz, lv->listModel()->rows(),
                                                    SortSpalte, SortRichtung[size_t(SortSpalte)]));
    lv->makeVisible(lv->selectedRow());
}

void TFBearbB::BLV3ColumnClick(int column) {
    if (column < 0 || column >= int(SortRichtung.size()))
        return;
    SortSpalte = column;
    // The clicked column's direction flips and every other column returns to -1. Clicking column 0
    // twice sorts with 1, then -1; a click on column 3 in between resets column 0, so its next
    // click gives 1 again.
    for (size_t i = 0; i < SortRichtung.size(); ++i)
        SortRichtung[i] = int(i) == column ? -SortRichtung[i] : -1;
    sortList();
}

void TFBearbB::UpdateButtons() {
    const int s = m_ui->BLV3->selectedCount();
    const bool r = g.ReadOnlyFile, f = FelderGeaendert;
    m_ui->BBCancel->setText(f ? S(u"Abbrechen") : S(u"Schließen"));
    m_ui->BBCancel->setToolTip(f ? S(u"Änderungen an Buchsatz-Eigenschaften verwerfen")
                                 : S(u"Zurück zum Hauptfenster"));
    // Any pending field change blocks every copy action until it is taken over or discarded. A
    // read-only file blocks everything except discarding and Cancel.
    const bool one = s == 1 && !r && !f;
    // Properties need exactly one selected row whose copy is still found in the set.
    m_ui->BBearb->setEnabled(one && selectedExemplar());
    m_ui->BBAusmust->setEnabled(s > 0 && !r && !f);
    m_ui->BLoeschen->setEnabled(s > 0 && !r && !f);
    m_ui->BExHinzu->setEnabled(!r && !f);
    m_ui->BBOk->setEnabled(f && !r);
    m_ui->BUebenehm->setEnabled(f && !r);
    m_ui->BVerwerf->setEnabled(f);
    m_ui->Label5->setVisible(f);
}

void TFBearbB::fieldChanged() {
    // Only typing in EdSig is upper-cased. setText clears the modified flag, so it is set again
    // here, because BBOkClick passes it on as signaturModified.
    if (m_ui->EdSig->hasFocus()) {
        const QString up = TextRules::upper(m_ui->EdSig->text());
        if (up != m_ui->EdSig->text()) {
            const int pos = m_ui->EdSig->cursorPosition();
            m_ui->EdSig->setText(up);
            m_ui->EdSig->setModified(true);
            m_ui->EdSig->setCursorPosition(pos);
        }
    }
    FelderGeaendert = true;
    UpdateButtons();
}

void TFBearbB::BVerwerfClick() {
    if (BuchSatz) {
        m_ui->BETitel->setText(BuchSatz->Titel);
        m_ui->BEAutor->setText(BuchSatz->Autor);
        m_ui->BEVerlag->setText(BuchSatz->Verlag);
        m_ui->BEPreis->setText(BuchSatz->Preis);
        m_ui->BEBemerk->setText(BuchSatz->Bemerkung);
        m_ui->EdSig->setText(BuchSatz->Signatur);
    }
    FelderGeaendert = false;
    UpdateButtons();
}

void TFBearbB::BBOkClick(QObject *sender) {
    if (!BuchSatz || g.ReadOnlyFile)
        return;
    BookSet::BuchSatzFelder f;
    f.titel = m_ui->BETitel->text();
    f.autor = m_ui->BEAutor->text();
    f.verlag = m_ui->BEVerlag->text();
    f.preis = m_ui->BEPreis->text();
    f.bemerkung = m_ui->BEBemerk->text();
    f.signatur = m_ui->EdSig->text();
    f.signaturModified = m_ui->EdSig->isModified();
    const BookSet::AcceptResult r = BookSet::AcceptBuchSatz(g, *BuchSatz, f);
    // Each error keeps the dialog open with the fields as typed. The one exception is an existing
    // signature, which is replaced by the set's current one before the message is shown.
    switch (r.error) {
    case BookSet::AcceptError::TitelLeer:
        m_main.prompts().info(r.message);
        m_ui->BETitel->setFocus();
        // Ok stays disabled until the next edit, whose fieldChanged call enables it again.
        m_ui->BBOk->setEnabled(false);
        return;
    case BookSet::AcceptError::SignaturFormat:
        m_main.prompts().info(r.message);
        m_ui->EdSig->setFocus();
        m_ui->EdSig->selectAll();
        return;
    case BookSet::AcceptError::SignaturExistiert:
        m_ui->EdSig->setText(BuchSatz->Signatur);
        m_ui->EdSig->setModified(false);
        m_ui->EdSig->setFocus();
        m_ui->EdSig->selectAll();
        m_main.prompts().info(r.message);
        return;
    case BookSet::AcceptError::None:
        break;
    }
    // The flags are combined with ||, so a later take-over without changes does not clear what an
    // earlier one reported.
    Geaendert = Geaendert || r.geaendert;
    SignaturGeaendert = SignaturGeaendert || r.signaturChanged;
    m_ui->EdSig->setModified(false);
    m_main.SaveWithBackups();
    FelderGeaendert = false;
    // Ok closes the dialog. Take-over (BUebenehm) keeps it open and refreshes the main window's
    // book-set list at the set's signature, which may be new.
    if (sender == m_ui->BBOk) {
        accept();
        return;
    }
    m_main.FillBuchsatzList(BuchSatz->Signatur);
    UpdateButtons();
}

void TFBearbB::done(int r) {
    // Copies added, withdrawn or deleted are saved when the dialog closes.
    if (g.Modified)
        m_main.SaveWithBackups();
    QDialog::done(r);
}

// Prints the copies in the order the list shows them (refused while changes
// have not been taken over).
void TFBearbB::ExDru1Click() {
    ReportMenus *reports = reportMenusOf(m_main);
    // Nothing happens when the main window has no report menus or no set is shown.
    if (!reports || !BuchSatz)
        return;
    // Rows whose copy is no longer in the set are skipped. BBOk's enabled state tells the report
    // whether changes are still pending.
    QList<const TExemplar *> shown;
    for (int i = 0; i < m_ui->BLV3->rowCount(); ++i)
        if (const TExemplar *e = BuchSatz->FindExemplar(m_ui->BLV3->row(i).key.exemplar))
            shown.append(e);
    reports->ExDru1Click(this, m_ui->BBOk->isEnabled(), shown);
}

TExemplar *TFBearbB::selectedExemplar() const {
    const int row = m_ui->BLV3->selectedRow();
    if (row < 0 || !BuchSatz)
        return nullptr;
    return BuchSatz->FindExemplar(m_ui->BLV3->row(row).key.exemplar);
}

QList<int> TFBearbB::selectedNummern() const {
    QList<int> out;
    QList<int> rows = m_ui->BLV3->selectedRows();
    // Sorted by row index, so the numbers follow the list's order rather than the order of
    // selection.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        out.append(m_ui->BLV3->row(row).key.exemplar);
    return out;
}

void TFBearbB::BBearbClick() {
    if (m_ui->BLV3->selectedCount() != 1 || FelderGeaendert)
        return;
    TExemplar *e = selectedExemplar();
    if (!e || !m_eigenschaften)
        return;
    // After the properties dialog reports a change, the copy is looked up again and only the
    // comment column (3) is refreshed.
    if (m_eigenschaften(*e, false)) {
        const int row = m_ui->BLV3->selectedRow();
        if (TExemplar *again = selectedExemplar())
            m_ui->BLV3->listModel()->setText(row, 3, again->Kommentar);
    }
    m_ui->BLV3->setFocus();
}

void TFBearbB::BExHinzuClick() {
    if (!BuchSatz || g.ReadOnlyFile || FelderGeaendert)
        return;
    // New numbers continue after the highest existing one: with copies up to 12, the dialog starts
    // at 13.
    m_exErg->MinStart = BuchSatz->MaxExemplarNummer() + 1;
    m_exErg->BuchSatz = BuchSatz;
    if (m_exErg->exec() != QDialog::Accepted)
        return;
    // The range von..bis is added with its comment under today's date. The set's temporary file is
    // written, and g.Modified makes done() save with backups.
    BookSet::AddExemplare(*BuchSatz, m_exErg->von(), m_exErg->bis(), m_exErg->kommentar(),
                          g.Heute());
    m_main.saveTemp(*BuchSatz);
    g.Modified = true;
    m_main.FillExemplarList();
    FillExemplarList();
    sortList();
    m_ui->BLV3->setFocus();
    findChild<QAction *>(QStringLiteral("ExDru1"))->setEnabled(!BuchSatz->Exemplare.IsEmpty());
}

void TFBearbB::BBAusmustClick(bool loeschen) {
    if (!BuchSatz || g.ReadOnlyFile || FelderGeaendert)
        return;
    const QList<int> nummern = selectedNummern();
    if (nummern.isEmpty())
        return;
    // True when any selected copy has a special entry. It changes the wording of the question and,
    // for withdrawal, the buttons offered.
    bool hasEntries = false;
    for (int n : nummern)
        if (const TExemplar *e = BuchSatz->FindExemplar(n))
            hasEntries = hasEntries || ExemplarHasSondereintrag(g.Sonderliste, e);
    Prompts &p = m_main.prompts();
    MsgButton answer = MsgButton::None;
    if (loeschen) {
        m_main.sound().beep();
        m_main.sound().beep();
        answer =
            p.ask(BookSet::LoeschFrage(int(nummern.size()), hasEntries),
                  S(u"Exemplar(e) unwiederbringlich entfernen"), MsgButtons::YesNo, MsgButton::No);
        if (answer != MsgButton::Yes)
            return;
    } else {
        // With special entries the user chooses Yes or No, and Yes is passed to
        // AusmusternExemplare below as true. Without them, Ok goes on with false.
        answer = p.ask(BookSet::AusmustFrage(int(nummern.size()), hasEntries), S(u"Ausmusterung"),
                       hasEntries ? MsgButtons::YesNoCancel : MsgButtons::OkCancel);
        if (answer == MsgButton::Cancel || answer == MsgButton::None)
            return;
    }
    // The administrator password is asked for after the confirmation and can still cancel the
    // whole action.
    if (!m_main.askAdminPassword())
        return;
    BookSet::CopyChange c;
    if (loeschen) {
        // ExemplareGeloescht is set only for deletion; afterCopyChange sets Geaendert in both
        // cases.
        c = BookSet::LoescheExemplare(g, *BuchSatz, nummern, hasEntries);
        ExemplareGeloescht = true;
    } else {
        c = BookSet::AusmusternExemplare(g, *BuchSatz, nummern, answer == MsgButton::Yes,
                                         g.Heute());
    }
    afterCopyChange(c);
}

// The set's temporary file, the special entries that went with the copies,
// and every list that shows the set's copies.
void TFBearbB::afterCopyChange(const BookSet::CopyChange &c) {
    m_main.saveTemp(*BuchSatz);
    // Special entries are saved, and the main window is told, only when some went with the copies.
    // The special page stays visible only while entries remain.
    if (!c.removedEntries.isEmpty()) {
        m_main.saveSonderTemp();
        m_main.sondereintraegeRemoved(c.removedEntries);
        m_main.setSonderPageVisible(!g.Sonderliste.IsEmpty());
    }
    g.Modified = true;
    m_main.FillExemplarList();
    FillExemplarList();
    sortList();
    Geaendert = true;
    findChild<QAction *>(QStringLiteral("ExDru1"))->setEnabled(!BuchSatz->Exemplare.IsEmpty());
}

void TFBearbB::ein_mustClick() {
    if (!BuchSatz || g.ReadOnlyFile || FelderGeaendert || m_ui->BLV3->selectedCount() != 1)
        return;
    const TExemplar *e = selectedExemplar();
    // Needs exactly one selected copy; nothing happens when EinmusternExemplar refuses.
    if (!e || !BookSet::EinmusternExemplar(*BuchSatz, e->Nummer, g.Heute()))
        return;
    g.Modified = true;
    m_main.saveTemp(*BuchSatz);
    m_main.FillExemplarList();
    FillExemplarList();
    sortList();
    Geaendert = true;
}

void TFBearbB::PoMenuPopup() {
    const bool one = m_ui->BLV3->selectedCount() == 1;
    const TExemplar *e = one ? selectedExemplar() : nullptr;
    const bool edit = !g.ReadOnlyFile && !FelderGeaendert;
    findChild<QAction *>(QStringLiteral("Ex1"))->setEnabled(e && edit);
    QAction *ein = findChild<QAction *>(QStringLiteral("ein_must"));
    // Re-adding is offered only for a copy whose Schueler is kAusgeschieden.
    ein->setVisible(e && e->Schueler == kAusgeschieden);
    ein->setEnabled(edit);
}

void TFBearbB::SNRKLClick() {
    ReportListModel *m = m_ui->BLV3->listModel();
    QAction *a = findChild<QAction *>(QStringLiteral("SNRKL"));
    // When SNR_KL is true, column 1 shows numbers. The caption and menu text are set for the other
    // view before the flag flips.
    if (g.SNR_KL) {
        m->setColumnCaption(1, S(u"Kl."));
        a->setText(S(u"Schülernummer anzeigen"));
    } else {
        m->setColumnCaption(1, S(u"S.-Nr."));
        a->setText(S(u"Klasse anzeigen"));
    }
    g.SNR_KL = !g.SNR_KL;
    WriteByteSetting(m_main.settingsStore(), QStringLiteral("SNR_KL"), g.SNR_KL);
    // Rows without a borrower (schueler 0) keep their text. Every other row whose copy is found is
    // rewritten, with a beep for each row that Column1Text flags.
    for (int i = 0; i < m->rowCount(); ++i) {
        const ListRow &r = m->row(i);
        if (r.key.schueler == 0)
            continue;
        const TExemplar *e = BuchSatz ? BuchSatz->FindExemplar(r.key.exemplar) : nullptr;
        if (!e)
            continue;
        bool beep = false;
        m->setText(i, 1, CopyList::Column1Text(g, *e, CopyList::PersonOf(g, r), &beep));
        if (beep)
            m_main.sound().beep();
    }
}

void TFBearbB::AusgEnd1Click() {
    // The new setting is applied to the open list at once and then stored.
    g.Ausg_End = !g.Ausg_End;
    findChild<QAction *>(QStringLiteral("AusgEnd1"))->setChecked(g.Ausg_End);
    sortList();
    WriteByteSetting(m_main.settingsStore(), QStringLiteral("Ausg_End"), g.Ausg_End);
}
