/*
 * Drives a reports page with four tabs (PC2): borrowing lists for one person or a group, the
 * lenders of chosen book sets, the book sets lent per class choice, and person or book-set lists
 * including inventory. Widget handlers build previews by calling builder functions on the shared
 * TGlobals, and each preview list keeps a key list parallel to its rows so that previews and
 * prints look the records up again. Signals are blocked while lists and buttons are set by code,
 * and the flags m_berichtBusy and m_optionenSperre stop handlers from running during a change in
 * progress. PageEnter rebuilds everything from current data; BDruClick collects the current tab's
 * choices into a selection struct for the matching BDruSeite function.
 */
#include "reports/UBerichte.h"

#include "platform/Prompts.h"
#include "platform/Services.h"
#include "records/Globals.h"
#include "reports/InventurBeispiel.h"
#include "reports/PrintDevice.h"
#include "reports/TabStopDelegate.h"
#include "ui_UBerichte.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {
// Builds a QString from a UTF-16 literal, so the umlauts in the u"" texts come through unchanged.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// Signals are blocked so that refilling fires no index-change handler, and the box is left with no
// entry chosen (index -1), so the user has to pick one.
void SetItems(QComboBox *c, const QStringList &items) {
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(-1);
}

// Copies the item texts from index from onward; from = 1 leaves out a box's first entry.
QStringList ComboItems(const QComboBox *c, int from = 0) {
    QStringList r;
    for (int i = from; i < c->count(); ++i)
        r.append(c->itemText(i));
    return r;
}

// Blocking signals keeps toggled handlers from running when code, not the user, changes the check.
void SetChecked(QAbstractButton *b, bool on) {
    const QSignalBlocker bl(b);
    b->setChecked(on);
}

// The lists of the page's choice boxes drop down below the box instead of
// lying over it: a click on the box, however long the button is held, then
// only opens the list and never lands on its first entry.
class ListBelowStyle : public QProxyStyle {
public:
    // Returning 0 for this hint selects the drop-down placement; every other hint is left to the
    // base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Eats the release of the click that opened a box's list while the pointer
// is still over the box: the list's own handling would either close the list
// again or pick the entry lying under the pointer.
class OpeningClickFilter : public QObject {
public:
    // Parented to the box, so it is deleted with it. The filter sits on both the popup container
    // and the list's viewport, since the release can reach either.
    explicit OpeningClickFilter(QComboBox *box) : QObject(box), m_box(box) {
        box->view()->parentWidget()->installEventFilter(this);
        box->view()->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *obj, QEvent *ev) override {
        if (ev->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(ev)->globalPosition().toPoint();
            // Only a release inside the box's own rectangle is swallowed; a release over the list
            // passes through and picks the entry under it.
            if (m_box->rect().contains(m_box->mapFromGlobal(at)))
                return true;
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QComboBox *m_box;
};

// Opens a box's list once the event that chose its kind is over (a click, a
// menu item, a focus change), so that nothing closes it again before the user
// picks an entry or dismisses it.
void OpenListSoon(QComboBox *c) {
    // A zero-interval timer runs after the current event returns; the checks skip opening if by
    // then the box is hidden, disabled or its list is already showing.
    QTimer::singleShot(0, c, [c] {
        if (c->isVisible() && c->isEnabled() && !c->view()->isVisible())
            c->showPopup();
    });
}

// Help contexts of the page and its pages.
constexpr int kHelpTS4 = 5100;
// Indexed by the PC2 tab index 0 to 3 in helpContext.
constexpr int kHelpPages[4] = {5105, 5115, 5120, 5125};
constexpr int kHelpInventur = 5130;
} // namespace

TFBerichte::TFBerichte(BerichteServices s, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFBerichte>()), m_s(std::move(s)) {
    m_ui->setupUi(this);
    setUpGroups();
    // Timer1 re-enables the print button two seconds after BDruClick disables it; Timer1Timer
    // stops it on its first tick, so it acts once per print.
    m_timer1.setInterval(2000);
    m_timer1.setSingleShot(false);
    // Edit1 takes only digits (or nothing), because Edit1Change reads it as a person number with
    // toInt.
    m_ui->Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_ui->Edit1));
    m_ui->LVBBericht->setHeaderLabels({S(u"Signatur"), S(u"Titel")});
    m_ui->LVBBericht->setColumnWidth(0, 90);
    // These lists allow marking several rows; the "marked only" options filter on those marks.
    for (QListWidget *l : {m_ui->LB, m_ui->LBSaetze, m_ui->LB_4, m_ui->LB_5})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QListWidget *l :
         {m_ui->LB1, m_ui->LB2, m_ui->LB4, m_ui->LB0, m_ui->LB3, m_ui->LBSaetze, m_ui->LB_5})
        TabStopDelegate::install(l, {});
    m_ui->CmitKlasse->setChecked(true);
    m_ui->RB1->setChecked(true);
    // These four groups start on their first choice; m_rg1 and m_rgr3 start with nothing chosen
    // (checkedId -1), so their pages stay empty until a choice is made.
    setItemIndex(m_rg, 0);
    setItemIndex(m_rg4, 0);
    setItemIndex(m_rg2, 0);
    setItemIndex(m_rg3, 0);
    // These stay hidden until RG1Click or the inventory mode shows them.
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->RG2), static_cast<QWidget *>(m_ui->GB1),
          static_cast<QWidget *>(m_ui->RG3), static_cast<QWidget *>(m_ui->GB2),
          static_cast<QWidget *>(m_ui->Label35), static_cast<QWidget *>(m_ui->InventPic)})
        w->setVisible(false);
    m_ui->GBKlasse->setVisible(false);
    m_ui->Cx1->setVisible(false);
    m_ui->Cx4->setVisible(false);
    m_ui->Cx5->setVisible(false);
    // QWidget::setStyle does not take ownership of the style, so the page owns the one object
    // shared by all boxes.
    auto *listBelow = new ListBelowStyle;
    listBelow->setParent(this);
    // Only the combo boxes present after setupUi get the style and the filter.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        c->setStyle(listBelow);
        new OpeningClickFilter(c);
    }
    connectHandlers();

    // Popup of the lent book sets.
    auto *pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("PM_bsliste"));
    QAction *einfach = pm->addAction(S(u"Diese Liste drucken (einfach) ..."));
    einfach->setObjectName(QStringLiteral("DieseListedrucken1"));
    QAction *verlag = pm->addAction(S(u"Diese Liste drucken (mit Verlag) ..."));
    verlag->setObjectName(QStringLiteral("DieseListedrucken2"));
    connect(einfach, &QAction::triggered, this, [this] { DieseListedrucken1Click(false); });
    connect(verlag, &QAction::triggered, this, [this] { DieseListedrucken1Click(true); });
    m_ui->LBSaetze->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates of the list, so it is mapped from the
    // viewport, not from the list widget.
    connect(m_ui->LBSaetze, &QWidget::customContextMenuRequested, this,
            [this, pm](const QPoint &p) { pm->popup(m_ui->LBSaetze->viewport()->mapToGlobal(p)); });
}

void TFBerichte::DieseListedrucken1Click(bool mitVerlag) {
    // nullptr means no mark filter: every row of LBSaetze is printed, whatever is selected.
    ReportEnv e = env();
    ::DieseListedrucken1Click(e, saetzeOf(m_saetzeKeys, nullptr), mitVerlag);
}

TFBerichte::~TFBerichte() = default;

// Bundles references to the services in m_s, so g, dev, target and prompts must all be set.
ReportEnv TFBerichte::env() {
    return ReportEnv{*m_s.g, *m_s.dev, *m_s.target, *m_s.prompts, m_s.schulName};
}

void TFBerichte::setUpGroups() {
    // Buttons are found by the name prefix plus index, and that index becomes the button id, so
    // checkedId equals the number in the name. Each group takes its box's object name so that
    // group() can find it by that name.
    auto make = [this](QWidget *box, const QString &prefix, int n) {
        auto *g = new QButtonGroup(this);
        g->setObjectName(box->objectName());
        for (int i = 0; i < n; ++i)
            g->addButton(box->findChild<QRadioButton *>(prefix + QString::number(i)), i);
        return g;
    };
    m_rg = make(m_ui->RG, QStringLiteral("RG_"), 4);
    m_rg4 = make(m_ui->RG4, QStringLiteral("RG4_"), 3);
    m_rgr3 = make(m_ui->RGr3, QStringLiteral("RGr3_"), 4);
    m_rg1 = make(m_ui->RG1, QStringLiteral("RG1_"), 2);
    m_rg2 = make(m_ui->RG2, QStringLiteral("RG2_"), 3);
    m_rg3 = make(m_ui->RG3, QStringLiteral("RG3_"), 3);
    m_rb = new QButtonGroup(this);
    m_rb->addButton(m_ui->RB1, 0);
    m_rb->addButton(m_ui->RB2, 1);
}

// Searches the six named groups only, not m_rb; null when no name matches.
QButtonGroup *TFBerichte::group(const QString &name) const {
    for (QButtonGroup *g : {m_rg, m_rg4, m_rgr3, m_rg1, m_rg2, m_rg3})
        if (g->objectName() == name)
            return g;
    return nullptr;
}

// Gives -1 when no button of the group is checked.
int TFBerichte::itemIndex(const QButtonGroup *g) {
    return g->checkedId();
}

void TFBerichte::setItemIndex(QButtonGroup *g, int index) {
    // An exclusive group does not let its last checked button be unchecked, so exclusivity is off
    // while setting; this is how index -1 clears the group. Signals are blocked per button, so no
    // handler runs and callers call the matching click handler themselves.
    g->setExclusive(false);
    for (QAbstractButton *b : g->buttons())
        SetChecked(b, g->id(b) == index);
    g->setExclusive(true);
}

void TFBerichte::connectHandlers() {
    Ui::TFBerichte *u = m_ui.get();
    // idClicked comes only from user clicks, not from setItemIndex, so code that changes m_rg
    // calls RGClick itself.
    connect(m_rg, &QButtonGroup::idClicked, this, [this] { RGClick(); });
    // activated is emitted only for a user's choice, not for index changes made by code.
    connect(u->C1, &QComboBox::activated, this, [this] { C1Change(); });
    connect(u->Cx5, &QCheckBox::clicked, this, [this] { C1Change(); });
    // textChanged also fires for setText from code; SWahlClick raises m_berichtBusy around its
    // setText for that reason.
    connect(u->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(u->SWahl, &QPushButton::clicked, this, [this] { SWahlClick(); });
    for (QCheckBox *c : {u->Cx2, u->Cx3, u->Cx4})
        connect(c, &QCheckBox::clicked, this, [this] { BuildAusleihListe(); });
    // A selection change in LB affects the borrowing list only when Cx3 limits it to the marked
    // persons.
    connect(u->LB, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_ui->Cx3->isChecked())
            BuildAusleihListe();
    });
    connect(u->LVBBericht, &QTreeWidget::itemSelectionChanged, this,
            [this] { FillAusleiherPreview(); });
    connect(m_rg4, &QButtonGroup::idClicked, this, [this] { FillAusleiherPreview(); });
    connect(u->CmitAusgemu, &QCheckBox::clicked, this, [this] { FillAusleiherPreview(); });
    const std::array<QCheckBox *, 3> cx{u->CxK, u->CxJ, u->CxS};
    const std::array<QComboBox *, 3> cb{u->CBK, u->CBJ, u->CBS};
    for (int i = 0; i < 3; ++i) {
        // The same index pairs a check box with its combo box in the two arrays; i is captured by
        // value for each pair.
        connect(cx[size_t(i)], &QCheckBox::clicked, this, [this, i] { CxFilterClick(i); });
        connect(cb[size_t(i)], &QComboBox::activated, this, [this, i] { CBKChange(i); });
    }
    connect(m_rgr3, &QButtonGroup::idClicked, this, [this] { RGr3Click(); });
    connect(u->CBWahl, &QComboBox::activated, this, [this] { CBWahlChange(); });
    // CBWahl's mouse presses and LB_5's key presses go through eventFilter below.
    u->CBWahl->installEventFilter(this);
    connect(u->LBSaetze, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_ui->RB2->isChecked())
            UpdateKlassenPreview();
    });
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(u->RB1), static_cast<QAbstractButton *>(u->RB2),
          static_cast<QAbstractButton *>(u->CxSmitD)})
        connect(b, &QAbstractButton::clicked, this, [this] { UpdateKlassenPreview(); });
    connect(m_rg1, &QButtonGroup::idClicked, this, [this] { RG1Click(); });
    connect(m_rg2, &QButtonGroup::idClicked, this, [this] { CmitKlasseClick(); });
    connect(m_rg3, &QButtonGroup::idClicked, this, [this] { CmitKlasseClick(); });
    for (QCheckBox *c : {u->C2spaltig, u->CmitKlasse, u->CB_4})
        connect(c, &QCheckBox::clicked, this, [this] { CmitKlasseClick(); });
    connect(u->LB_4, &QListWidget::itemSelectionChanged, this, [this] { LB_4Click(); });
    connect(u->LB_5, &QListWidget::itemSelectionChanged, this, [this] { LB_5Click(); });
    u->LB_5->installEventFilter(this);
    for (QCheckBox *c : {u->CBestand, u->CBemerk, u->CAlles, u->CB_5})
        connect(c, &QCheckBox::clicked, this, [this] { CBestandClick(); });
    connect(u->CBFachSig, &QComboBox::activated, this, [this] { CBFachSigChange(); });
    connect(u->CInventur, &QCheckBox::clicked, this, [this] { CInventurClick(); });
    connect(u->BDru, &QPushButton::clicked, this, [this] { BDruClick(); });
    connect(&m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

bool TFBerichte::eventFilter(QObject *obj, QEvent *ev) {
    // The press is not consumed: CBWahlDropDown fills an empty list first, then the box opens as
    // usual.
    if (obj == m_ui->CBWahl && ev->type() == QEvent::MouseButtonPress)
        CBWahlDropDown();
    if (obj == m_ui->LB_5 && ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        // Ctrl+A on LB_5 is consumed so the page's own select-all runs instead of the list's.
        if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
            LB_5SelectAll();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void TFBerichte::keyPressEvent(QKeyEvent *e) {
    // Without a help service F1 goes on to the base handler.
    if (e->key() == Qt::Key_F1 && m_s.help) {
        m_s.help->showContext(helpContext());
        return;
    }
    QWidget::keyPressEvent(e);
}

int TFBerichte::helpContext() const {
    // Focus on the inventory box takes precedence over the tab's own help context.
    if (m_ui->CInventur->hasFocus())
        return kHelpInventur;
    const int i = m_ui->PC2->currentIndex();
    // Any tab index outside 0 to 3 falls back to the general page context.
    return i >= 0 && i < 4 ? kHelpPages[i] : kHelpTS4;
}

// --- list helpers ---

QStringList TFBerichte::lines(const QListWidget *list) {
    QStringList r;
    for (int i = 0; i < list->count(); ++i)
        r.append(list->item(i)->text());
    return r;
}

// Signals and repaints are off while refilling; clearing also drops the selection without running
// any selection handler.
void TFBerichte::fill(QListWidget *list, const QStringList &lines) {
    const QSignalBlocker b(list);
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

// keys stays parallel to the list rows: row i belongs to keys[i], and every function that maps
// rows to records relies on this.
void TFBerichte::fillRows(QListWidget *list, QList<BerichtKey> &keys, const PreviewRows &rows) {
    keys.clear();
    for (const PreviewRow &r : rows)
        keys.append(r.key);
    fill(list, TextsOf(rows));
}

// Gives the indexes of the selected rows in ascending order.
QList<int> TFBerichte::markedRows(const QListWidget *list) {
    QList<int> r;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            r.append(i);
    return r;
}

void TFBerichte::mark(QListWidget *list, int row, bool on) {
    list->item(row)->setSelected(on);
}

// only, when set, limits the result to those row indexes. Keys no longer found are skipped
// silently, so the result can be shorter than the selection.
QList<const TBuchSatz *> TFBerichte::saetzeOf(const QList<BerichtKey> &keys,
                                              const QList<int> *only) const {
    QList<const TBuchSatz *> r;
    for (int i = 0; i < keys.size(); ++i)
        if (!only || only->contains(i))
            if (const TBuchSatz *b = SatzOf(*m_s.g, keys[i]))
                r.append(b);
    return r;
}

// With Cx3 checked only the marked rows of LB count; otherwise every row does.
QList<const TSchueler *> TFBerichte::lbPersonen() const {
    const bool nurMarkierte = m_ui->Cx3->isChecked();
    const QList<int> marked = markedRows(m_ui->LB);
    QList<const TSchueler *> r;
    for (int i = 0; i < m_lbKeys.size(); ++i)
        if (!nurMarkierte || marked.contains(i))
            if (const TSchueler *s = PersonOf(*m_s.g, m_lbKeys[i]))
                r.append(s);
    return r;
}

// Rows of LVBBericht are matched to sets by the signature in column 0, not by a key list.
QList<const TBuchSatz *> TFBerichte::lvbSelected() const {
    QList<const TBuchSatz *> r;
    QTreeWidget *lv = m_ui->LVBBericht;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lv->topLevelItem(i);
        if (it->isSelected())
            if (const TBuchSatz *b = m_s.g->Buchliste.FindBySignatur(it->text(0)))
                r.append(b);
    }
    return r;
}

// --- the main window's page events ---

void TFBerichte::FormActivateVorher() {
    // Each activation starts on the first tab with the book-set count cleared.
    m_ui->PC2->setCurrentIndex(0);
    m_ui->LBuchsatzAnzahl->clear();
    TabStopDelegate::install(m_ui->LB4, {25, 160, 200, 245});
    TabStopDelegate::install(m_ui->LB0, {150, 195});
}

void TFBerichte::FormActivateNachher() {
    // The upper bound comes from JgStart; for example JgStart 11 gives "Alle Klassen (5 - 10)".
    m_ui->RGr3_1->setText(QStringLiteral("Alle Klassen (%1 - %2)").arg(5).arg(m_s.g->JgStart - 1));
}

void TFBerichte::setDruckerHinweis(const QString &hint) {
    m_ui->BDru->setToolTip(hint);
}

// Signals stay blocked, so the preselection below triggers no preview; PageEnter calls
// FillAusleiherPreview itself. m_lvbTag is reset because the list it counted is rebuilt.
void TFBerichte::refillLVBBericht() {
    QTreeWidget *lv = m_ui->LVBBericht;
    const QSignalBlocker b(lv);
    lv->setUpdatesEnabled(false);
    lv->clear();
    m_lvbTag = 0;
    const QString sel = m_s.gewaehlterBuchsatz ? m_s.gewaehlterBuchsatz() : QString();
    for (const auto &set : m_s.g->Buchliste) {
        auto *it = new QTreeWidgetItem(lv, {set->Signatur, set->Titel});
        // Only the set chosen elsewhere is preselected; NoUpdate makes it current without changing
        // the selection again.
        if (!sel.isEmpty() && set->Signatur == sel) {
            it->setSelected(true);
            lv->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            lv->scrollToItem(it);
        }
    }
    lv->setUpdatesEnabled(true);
}

void TFBerichte::PageEnter() {
    const TGlobals &g = *m_s.g;
    setDruckerHinweis(QStringLiteral("Gewählter Drucker: ") + m_s.target->currentPrinter());
    // The field takes at most SNL digits, and at least one.
    m_ui->Edit1->setMaxLength(std::max(1, int(g.SNL)));
    m_ui->Edit1->clear();
    // Clears the guard so that Edit1Change works again after the reset.
    m_berichtBusy = false;
    setItemIndex(m_rg, 0);
    RGClick();
    // Group rows of earlier data are dropped with the rest of the page.
    m_lbKeys.clear();
    fill(m_ui->LB, {});
    m_ui->C1->setCurrentIndex(-1);
    // Lets pending events run and the page repaint before the book-set list is rebuilt under a
    // wait cursor.
    if (m_s.processEvents)
        m_s.processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    refillLVBBericht();
    QApplication::restoreOverrideCursor();
    m_ui->LAutor->clear();
    m_ui->LAnzahlen->clear();
    m_ui->L20->clear();
    m_lb4Keys.clear();
    fill(m_ui->LB4, {});
    if (!m_ui->LVBBericht->selectedItems().isEmpty()) // the preselected set's lenders
        FillAusleiherPreview();
    QStringList k;
    g.FillKlassenList(k, true);
    SetItems(m_ui->CBK, k);
    QStringList j;
    g.FillJahrgangList(j);
    SetItems(m_ui->CBJ, j);
    QStringList s;
    g.FillSonderKlassenList(s);
    SetItems(m_ui->CBS, s);
    // The first entry stands for no restriction; FillPersonenlistePreview passes an empty subject
    // only for index 0.
    QStringList f{S(u"(keine Einschränkung)")};
    g.FillFachList(f);
    SetItems(m_ui->CBFachSig, f);
    m_ui->CBFachSig->setCurrentIndex(0);
    m_ui->CBWahl->setCurrentIndex(-1);
    fill(m_ui->LB0, {});
    m_saetzeKeys.clear();
    fill(m_ui->LBSaetze, {});
    // No kind chosen on page 2: RGr3Click then leaves CBWahl empty and opens no list.
    setItemIndex(m_rgr3, -1);
    RGr3Click();
    // The previews refer to records by key; refresh them from the data as it is now.
    if (itemIndex(m_rg1) >= 0)
        FillPersonenlistePreview();
}

void TFBerichte::PageLeave() {
    // Clearing m_rg1 makes RG1Click empty the page-3 lists, so they are not kept across visits.
    setItemIndex(m_rg1, -1);
    RG1Click();
}

void TFBerichte::OtherPageEntered() {
    // Ends inventory mode when another page is entered and re-enables the three options
    // CInventurClick disabled.
    SetChecked(m_ui->CInventur, false);
    for (QCheckBox *c : {m_ui->CAlles, m_ui->CBemerk, m_ui->CBestand})
        c->setEnabled(true);
}

// --- page 0 ---

void TFBerichte::RGClick() {
    // Index 0 is the single person; higher indexes are groups, with Cx1 and Cx4 for every group
    // and Cx5 only from index 2 on.
    const int idx = itemIndex(m_rg);
    Ui::TFBerichte *u = m_ui.get();
    fill(u->LB2, {});
    u->Cx1->setVisible(idx > 0);
    u->Cx4->setVisible(idx > 0);
    u->Cx5->setVisible(idx > 1);
    u->GBEinzel->setVisible(idx == 0);
    u->GBKlasse->setVisible(idx > 0);
    if (idx == 0) {
        u->Edit1->clear();
        return;
    }
    m_lbKeys.clear();
    fill(u->LB, {});
    SetChecked(u->Cx3, false);
    u->Label4->clear();
    // Indexes 1 and 2 list persons by class or year; index 3 lists by a name.
    if (idx == 1 || idx == 2) {
        u->Label5->setText(S(u"Ansicht der ausgewählten Schüler"));
        u->GBKlasse->setTitle(idx == 1 ? S(u"Wählen Sie hier die Klasse")
                                       : S(u"Wählen Sie hier die Jahrgangsstufe"));
    } else {
        u->Label5->setText(S(u"Ausleihlisten drucken für:"));
        u->GBKlasse->setTitle(S(u"Wählen Sie hier die Bezeichnung"));
    }
    SetItems(u->C1, GruppenChoices(*m_s.g, idx));
    // Opens the new choices at once, so the user picks a group without another click.
    OpenListSoon(u->C1);
}

void TFBerichte::C1Change() {
    Ui::TFBerichte *u = m_ui.get();
    // Index -1 after the list was refilled means no group, so the persons are cleared.
    if (u->C1->currentIndex() < 0) {
        m_lbKeys.clear();
        fill(u->LB, {});
        return;
    }
    SetChecked(u->Cx3, false);
    // The group kind from m_rg is passed with both the index and the text of the chosen entry.
    const GruppenAuswahl a = BuildGruppe(*m_s.g, itemIndex(m_rg), u->C1->currentIndex(),
                                         u->C1->currentText(), u->Cx5->isChecked());
    fillRows(u->LB, m_lbKeys, a.rows);
    u->Label4->setText(a.anzahlText);
    BuildAusleihListe();
}

void TFBerichte::Edit1Change() {
    // While SWahlClick writes the number, this handler is skipped; SWahlClick updates the preview
    // itself.
    if (m_berichtBusy)
        return;
    const QString t = m_ui->Edit1->text();
    m_berichtSchueler.reset();
    // An empty field or an unknown number leaves no person, and the preview shows none.
    if (!t.isEmpty())
        if (const TSchueler *s = m_s.g->Schuelerliste.FindByNummer(t.toInt()))
            m_berichtSchueler = s->Nummer;
    UpdateEinzelpersonPreview();
}

void TFBerichte::UpdateEinzelpersonPreview() {
    // The person is kept by number and looked up again, so a record no longer present gives null
    // here.
    const TSchueler *s =
        m_berichtSchueler ? m_s.g->Schuelerliste.FindByNummer(*m_berichtSchueler) : nullptr;
    m_einzel = BuildEinzelperson(*m_s.g, s);
    m_ui->LName->setText(m_einzel.name);
    m_ui->LKlasse->setText(m_einzel.klasse);
    m_ui->LZahl->setText(m_einzel.zahl);
    fill(m_ui->LB1, m_einzel.lines);
    BuildAusleihListe();
}

void TFBerichte::BuildAusleihListe() {
    const bool haken = m_ui->Cx2->isChecked();
    QStringList l;
    // Group mode comes first; the single-person list needs a person that still exists.
    if (itemIndex(m_rg) > 0) {
        l = AusleihListeGruppe(*m_s.g, lbPersonen(), haken, m_ui->Cx4->isChecked());
    } else if (m_berichtSchueler) {
        if (const TSchueler *s = m_s.g->Schuelerliste.FindByNummer(*m_berichtSchueler))
            l = AusleihListeEinzel(*s, m_einzel, haken);
    }
    fill(m_ui->LB2, l);
}

void TFBerichte::SWahlClick() {
    if (!m_s.personSuchen)
        return;
    // nullopt means the search was cancelled; events are processed either way.
    const std::optional<int> nr = m_s.personSuchen();
    if (nr) {
        m_berichtSchueler = nr;
        m_berichtBusy = true;
        m_ui->Edit1->setText(m_s.g->FormatSchuelerNr(*nr));
        m_berichtBusy = false;
        UpdateEinzelpersonPreview();
    }
    if (m_s.processEvents)
        m_s.processEvents();
}

// --- page 1 ---

void TFBerichte::FillAusleiherPreview() {
    Ui::TFBerichte *u = m_ui.get();
    AusleiherFilter f;
    const std::array<QCheckBox *, 3> cx{u->CxK, u->CxJ, u->CxS};
    const std::array<QComboBox *, 3> cb{u->CBK, u->CBJ, u->CBS};
    // The first checked box whose combo has a choice sets the filter; with none, f stays
    // default-constructed.
    for (int i = 0; i < 3; ++i)
        if (cx[size_t(i)]->isChecked() && cb[size_t(i)]->currentIndex() >= 0) {
            f.kind = AusleiherFilter::Kind(i + 1);
            f.index = cb[size_t(i)]->currentIndex();
            f.text = cb[size_t(i)]->currentText();
            break;
        }
    const AusleiherPreview p = BuildAusleiher(
        *m_s.g, lvbSelected(), f, std::max(0, itemIndex(m_rg4)), u->CmitAusgemu->isChecked());
    u->LAutor->setText(p.autor);
    u->LAnzahlen->setText(p.anzahlen);
    fillRows(u->LB4, m_lb4Keys, p.rows);
    // The copy count is kept for printing page 1.
    m_lvbTag = p.exemplare;
    u->L20->setText(p.footer);
}

void TFBerichte::CxFilterClick(int which) {
    Ui::TFBerichte *u = m_ui.get();
    const std::array<QCheckBox *, 3> cx{u->CxK, u->CxJ, u->CxS};
    const std::array<QComboBox *, 3> cb{u->CBK, u->CBJ, u->CBS};
    // Checking one filter box unchecks the other two and clears their choices, then opens its own
    // list if nothing is chosen yet; unchecking clears its choice.
    if (cx[size_t(which)]->isChecked()) {
        for (int i = 0; i < 3; ++i)
            if (i != which) {
                SetChecked(cx[size_t(i)], false);
                cb[size_t(i)]->setCurrentIndex(-1);
            }
        if (cb[size_t(which)]->currentIndex() < 0 && cb[size_t(which)]->isVisible())
            OpenListSoon(cb[size_t(which)]);
    } else if (cb[size_t(which)]->currentIndex() >= 0) {
        cb[size_t(which)]->setCurrentIndex(-1);
    }
    FillAusleiherPreview();
}

void TFBerichte::CBKChange(int which) {
    Ui::TFBerichte *u = m_ui.get();
    const std::array<QCheckBox *, 3> cx{u->CxK, u->CxJ, u->CxS};
    // Choosing from a combo whose box is unchecked checks the box and goes the same way as a
    // click, which clears the other two filters.
    if (!cx[size_t(which)]->isChecked()) {
        SetChecked(cx[size_t(which)], true);
        CxFilterClick(which);
        return;
    }
    FillAusleiherPreview();
}

// --- page 2 ---

void TFBerichte::RGr3Click() {
    // CBWahlDropDown raises m_berichtBusy while it sets the kind itself.
    if (m_berichtBusy)
        return;
    Ui::TFBerichte *u = m_ui.get();
    const int kind = itemIndex(m_rgr3);
    SetItems(u->CBWahl, {});
    m_saetzeKeys.clear();
    fill(u->LBSaetze, {});
    // Kind 1 needs no choice: the box is hidden and the sets are built right away.
    u->CBWahl->setVisible(kind != 1);
    u->StaTx1->setVisible(kind != 1);
    switch (kind) {
    case 0:
        SetItems(u->CBWahl, ComboItems(u->CBK));
        break;
    case 1:
        CBWahlChange();
        return;
    case 2:
        SetItems(u->CBWahl, ComboItems(u->CBJ));
        break;
    case 3:
        // Kind 3 leaves out the first entry of CBS.
        SetItems(u->CBWahl, ComboItems(u->CBS, 1));
        break;
    default:
        break;
    }
    // With no kind chosen (-1) no list is opened.
    if (kind >= 0 && u->CBWahl->isVisible())
        OpenListSoon(u->CBWahl);
    fill(u->LB0, {});
    u->L10->setText(S(u"Ausgeliehene Buchsätze ..."));
}

void TFBerichte::CBWahlDropDown() {
    Ui::TFBerichte *u = m_ui.get();
    // Only an empty list is filled: pressing the box with no kind chosen picks kind 0 and takes
    // the entries of CBK.
    if (u->CBWahl->count() != 0)
        return;
    m_berichtBusy = true;
    setItemIndex(m_rgr3, 0);
    SetItems(u->CBWahl, ComboItems(u->CBK));
    m_berichtBusy = false;
}

void TFBerichte::CBWahlChange() {
    Ui::TFBerichte *u = m_ui.get();
    const int kind = itemIndex(m_rgr3);
    m_saetzeKeys.clear();
    fill(u->LBSaetze, {});
    // Every kind except 1 needs an entry chosen in CBWahl.
    if (u->CBWahl->currentIndex() < 0 && kind != 1)
        return;
    // Kind 1 covers all classes, so a wait message and cursor are shown while it is built, and
    // only when there are classes.
    const bool alle = kind == 1 && u->CBK->count() > 0;
    if (alle) {
        u->Label21->setStyleSheet(QStringLiteral("color: red"));
        u->Label21->setText(S(u"Bitte warten ..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    const KlassenSaetze k = BuildKlassenSaetze(*m_s.g, kind, u->CBWahl->currentIndex(),
                                               u->CBWahl->currentText(), ComboItems(u->CBK));
    if (alle)
        QApplication::restoreOverrideCursor();
    u->L10->setText(k.headline);
    fillRows(u->LBSaetze, m_saetzeKeys, k.rows);
    // With no sets found the preview is emptied and the label reset.
    if (k.rows.isEmpty()) {
        fill(u->LB0, {});
        u->Label21->setStyleSheet(QString());
        u->Label21->setText(S(u"Kurz-Vorschau auf den Bericht"));
        return;
    }
    {
        // Row 0 becomes current without being selected; signals are blocked so no selection
        // handler runs before the explicit preview.
        const QSignalBlocker b(u->LBSaetze);
        u->LBSaetze->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    UpdateKlassenPreview();
}

void TFBerichte::UpdateKlassenPreview() {
    Ui::TFBerichte *u = m_ui.get();
    const QList<int> marked = markedRows(u->LBSaetze);
    const bool rb2 = u->RB2->isChecked();
    // In "marked only" mode (RB2) with nothing marked, or with no sets, the old preview stays.
    if ((rb2 && marked.isEmpty()) || m_saetzeKeys.isEmpty())
        return;
    const int kind = itemIndex(m_rgr3);
    // Kind 1 takes longest, so the wait message is shown for it.
    if (kind == 1) {
        u->Label21->setStyleSheet(QStringLiteral("color: red"));
        u->Label21->setText(S(u"Bitte warten ..."));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fill(u->LB0, BuildKlassenPreview(
                     *m_s.g, kind, u->CBWahl->currentIndex(), u->CBWahl->currentText(),
                     saetzeOf(m_saetzeKeys, rb2 ? &marked : nullptr), u->CxSmitD->isChecked()));
    QApplication::restoreOverrideCursor();
    u->Label21->setStyleSheet(QString());
    u->Label21->setText(S(u"Kurz-Vorschau auf den Bericht"));
}

// --- page 3 ---

void TFBerichte::RG1Click() {
    Ui::TFBerichte *u = m_ui.get();
    const int idx = itemIndex(m_rg1);
    // Index 0 is the person list, index 1 the book-set list; each shows its own options.
    u->RG2->setVisible(idx == 0);
    u->GB1->setVisible(idx == 0);
    u->RG3->setVisible(idx == 1);
    u->GB2->setVisible(idx == 1);
    if (idx == 0) {
        // The class list first, so that the preview and a print see the same marks.
        QStringList k;
        m_s.g->FillKlassenList(k, false);
        fill(u->LB_4, k);
        SetChecked(u->CB_4, false);
        if (m_s.processEvents)
            m_s.processEvents();
        FillPersonenlistePreview();
        u->Label25->setText(S(u"Möglicher Zweck:\nÜbersicht für Zuordnung Name - Schülernummer"));
    } else if (idx == 1) {
        if (m_s.processEvents)
            m_s.processEvents();
        FillPersonenlistePreview();
        u->Label25->setText(S(u"Möglicher Zweck:\nÜbersicht über den Buchbestand"));
        for (QCheckBox *c : {u->CBestand, u->CAlles, u->CBemerk})
            c->setEnabled(true);
    } else {
        // No list chosen (-1) empties both lists and the marks option.
        fill(u->LB3, {});
        m_lb5Keys.clear();
        fill(u->LB_5, {});
        SetChecked(u->CB_5, false);
        u->Label25->clear();
    }
}

void TFBerichte::CmitKlasseClick() {
    // While this flag is set, option changes made by code do not rebuild the preview.
    if (m_optionenSperre)
        return;
    FillPersonenlistePreview();
}

void TFBerichte::LB_4Click() {
    m_optionenSperre = true;
    // CB_4 is ticked exactly when a class is marked; the preview limits itself to the marked
    // classes only then.
    SetChecked(m_ui->CB_4, !markedRows(m_ui->LB_4).isEmpty());
    m_optionenSperre = false;
    FillPersonenlistePreview();
}

void TFBerichte::LB_5Click() {
    m_optionenSperre = true;
    // CB_5 is ticked exactly when a set is marked, as for CB_4.
    SetChecked(m_ui->CB_5, !markedRows(m_ui->LB_5).isEmpty());
    m_optionenSperre = false;
    FillBuchsatzlistePreview();
}

void TFBerichte::LB_5SelectAll() {
    {
        const QSignalBlocker b(m_ui->LB_5);
        m_ui->LB_5->setUpdatesEnabled(false);
        // Signals are blocked, so LB_5Click does not run and CB_5 keeps its state; the preview is
        // refreshed only when CB_5 already limits to the marks.
        m_ui->LB_5->selectAll();
        m_ui->LB_5->setUpdatesEnabled(true);
    }
    if (m_ui->CB_5->isChecked())
        CBestandClick();
}

void TFBerichte::CBestandClick() {
    if (m_optionenSperre)
        return;
    // Inventory mode runs with CB_5 ticked (CInventurClick sets it), so unticking CB_5 ends
    // inventory mode and re-enables the three options.
    if (!m_ui->CB_5->isChecked() && m_ui->CInventur->isChecked()) {
        SetChecked(m_ui->CInventur, false);
        for (QCheckBox *c : {m_ui->CAlles, m_ui->CBemerk, m_ui->CBestand})
            c->setEnabled(true);
    }
    FillBuchsatzlistePreview();
}

void TFBerichte::CBFachSigChange() {
    FillPersonenlistePreview();
}

void TFBerichte::CInventurClick() {
    if (m_optionenSperre)
        return;
    const bool inv = m_ui->CInventur->isChecked();
    // Inventory forces "marked sets only" under the guard, so CBestandClick does not react.
    if (inv) {
        m_optionenSperre = true;
        SetChecked(m_ui->CB_5, true);
        m_optionenSperre = false;
    }
    FillBuchsatzlistePreview();
    // The three options do not apply to an inventory list and are disabled while it is chosen.
    for (QCheckBox *c : {m_ui->CAlles, m_ui->CBemerk, m_ui->CBestand})
        c->setEnabled(!inv);
}

void TFBerichte::FillPersonenlistePreview() {
    Ui::TFBerichte *u = m_ui.get();
    const TGlobals &g = *m_s.g;
    if (itemIndex(m_rg1) == 0) {
        u->LBuchsatzAnzahl->clear();
        TabStopDelegate::install(u->LB3, {25, 44, 200, 225, 244});
        QStringList klassen;
        for (int i : markedRows(u->LB_4))
            klassen.append(u->LB_4->item(i)->text());
        const QList<const TSchueler *> p = PersonenFuerListe(
            g, u->CB_4->isChecked() ? &klassen : nullptr, std::max(0, itemIndex(m_rg2)));
        fill(u->LB3,
             BuildPersonenliste(g, p, u->C2spaltig->isChecked(), u->CmitKlasse->isChecked()));
        return;
    }
    if (itemIndex(m_rg1) != 1)
        return;
    TabStopDelegate::install(u->LB3, {30, 160});
    TabStopDelegate::install(u->LB_5, {30});
    // LB_5 is refilled without marks, so "marked only" is unticked with it.
    SetChecked(u->CB_5, false);
    // Index 0 is "(keine Einschränkung)" and gives an empty subject.
    const QString fach = u->CBFachSig->currentIndex() > 0 ? u->CBFachSig->currentText() : QString();
    fillRows(u->LB_5, m_lb5Keys, BuildBuchsatzAuswahl(g, fach, std::max(0, itemIndex(m_rg3))));
    FillBuchsatzlistePreview();
}

void TFBerichte::FillBuchsatzlistePreview() {
    Ui::TFBerichte *u = m_ui.get();
    // In inventory mode the preview list is replaced by an explanation and a sample picture.
    if (u->CInventur->isChecked()) {
        u->LB3->setVisible(false);
        u->Label35->setText(S(
            u"Eine INVENTURLISTE gibt alle Exemplarnummern so aus, dass Sie schnell erkennen, "
            u"welche "
            u"Exemplare im Lager vorhanden sein müssten.\nAn Hand dieser Liste überprüfen Sie dann "
            u"den Bestand.\n\nTipp:\nEinzelne Inventurlisten können Sie auch über das Kontextmenü "
            u"auf der Registerkarte \"Bücher\" drucken.\n\nEin Beispiel:"));
        u->Label35->setVisible(true);
        // The sample is built once and kept while the pixmap is set; its width is LB3's minus 20
        // but at least 200, e.g. 150 gives 200 and 500 gives 480.
        if (u->InventPic->pixmap().isNull())
            u->InventPic->setPixmap(QPixmap::fromImage(
                InventurBeispielBild(*m_s.g, *m_s.prompts, std::max(200, u->LB3->width() - 20))));
        u->InventPic->setVisible(true);
        u->LBuchsatzAnzahl->setText(QStringLiteral("Anzahl der Buchsätze: 0"));
        return;
    }
    u->Label35->setVisible(false);
    u->InventPic->setVisible(false);
    u->LB3->setVisible(true);
    const QList<int> marked = markedRows(u->LB_5);
    const QList<const TBuchSatz *> s =
        saetzeOf(m_lb5Keys, u->CB_5->isChecked() ? &marked : nullptr);
    fill(u->LB3, BuildBuchsatzliste(s, u->CBestand->isChecked(), u->CBemerk->isChecked(),
                                    u->CAlles->isChecked()));
    u->LBuchsatzAnzahl->setText(QStringLiteral("Anzahl der Buchsätze: %1").arg(s.size()));
}

// --- printing ---

void TFBerichte::BDruClick() {
    Ui::TFBerichte *u = m_ui.get();
    // The button stays disabled until Timer1 fires two seconds later, even when printing stops
    // early below, so a double click starts no second print.
    u->BDru->setEnabled(false);
    if (m_s.processEvents)
        m_s.processEvents();
    m_timer1.start();
    ReportEnv e = env();
    // When BDruDrucker reports the printer not ready, nothing is printed.
    const bool bereit = BDruDrucker(e);
    // The printer was read again: the hint names the one the print goes to.
    setDruckerHinweis(QStringLiteral("Gewählter Drucker: ") + m_s.target->currentPrinter());
    if (!bereit)
        return;
    BDruErgebnis r;
    switch (u->PC2->currentIndex()) {
    case 0: {
        Seite0Auswahl a;
        a.rg = itemIndex(m_rg);
        a.person = m_berichtSchueler;
        a.lb = m_lbKeys;
        a.markiert = markedRows(u->LB);
        a.cx1 = u->Cx1->isChecked();
        a.cx2 = u->Cx2->isChecked();
        a.cx3 = u->Cx3->isChecked();
        a.cx4 = u->Cx4->isChecked();
        a.c1Text = u->C1->currentText();
        r = BDruSeite0(e, a);
        // The print can turn off the "marked only" option; the borrowing list is then rebuilt for
        // all persons.
        if (r.cx3Aus) {
            SetChecked(u->Cx3, false);
            BuildAusleihListe();
        }
        if (r.folge == BDruFolge::SWahl)
            SWahlClick();
        if (r.folge == BDruFolge::FokusC1) {
            u->C1->setFocus();
            if (u->C1->isVisible())
                OpenListSoon(u->C1);
        }
        break;
    }
    case 1: {
        Seite1Auswahl a;
        a.exemplare = m_lvbTag;
        // Only the count of selected sets is passed for page 1.
        a.gewaehlteSaetze = int(lvbSelected().size());
        a.lb4 = m_lb4Keys;
        a.cbk = u->CBK->currentText();
        a.cbj = u->CBJ->currentText();
        a.cbs = u->CBS->currentText();
        a.cbsIndex = u->CBS->currentIndex();
        r = BDruSeite1(e, a);
        break;
    }
    case 2: {
        Seite2Auswahl a;
        a.rgr3 = itemIndex(m_rgr3);
        a.wahlText = u->CBWahl->currentText();
        a.saetze = m_saetzeKeys;
        a.markiert = markedRows(u->LBSaetze);
        a.rb2 = u->RB2->isChecked();
        a.mitOhne = u->CxSmitD->isChecked();
        a.neueSeite = u->CheckBox1->isChecked();
        r = BDruSeite2(e, a);
        break;
    }
    case 3: {
        Seite3Auswahl a;
        a.rg1 = itemIndex(m_rg1);
        a.inventur = u->CInventur->isChecked();
        a.lb5 = m_lb5Keys;
        a.markiert5 = markedRows(u->LB_5);
        a.cb5 = u->CB_5->isChecked();
        a.cbestand = u->CBestand->isChecked();
        a.cbemerk = u->CBemerk->isChecked();
        a.calles = u->CAlles->isChecked();
        for (int i : markedRows(u->LB_4))
            a.klassenMarkiert.append(u->LB_4->item(i)->text());
        a.cb4 = u->CB_4->isChecked();
        a.rg2 = std::max(0, itemIndex(m_rg2));
        a.zweiSpaltig = u->C2spaltig->isChecked();
        a.mitKlasse = u->CmitKlasse->isChecked();
        r = BDruSeite3(e, a);
        if (r.folge == BDruFolge::FokusLB5)
            u->LB_5->setFocus();
        break;
    }
    default:
        break;
    }
    // r.folge names where focus goes after the print; FokusPC2 applies on every tab.
    if (r.folge == BDruFolge::FokusPC2)
        u->PC2->setFocus();
    if (r.gedruckt && m_s.processEvents)
        m_s.processEvents();
    // Focus is moved off the disabled print button.
    if (u->BDru->hasFocus())
        u->PC2->setFocus();
}

void TFBerichte::Timer1Timer() {
    m_ui->BDru->setEnabled(true);
    m_timer1.stop();
}

// --- menu jumps ---

void TFBerichte::BSch1Jump(int d) {
    // d counts from 1 while the button ids count from 0, e.g. d = 2 chooses id 1. An already
    // chosen kind is not reset.
    m_ui->PC2->setCurrentIndex(0);
    if (itemIndex(m_rg) != d - 1) {
        setItemIndex(m_rg, d - 1);
        RGClick();
    }
    if (QAbstractButton *b = m_rg->button(d - 1))
        b->setFocus();
}

void TFBerichte::BABJump() {
    m_ui->PC2->setCurrentIndex(1);
}

void TFBerichte::BBu1Jump(int d) {
    // Same mapping as BSch1Jump: d - 1 is the kind on page 2.
    m_ui->PC2->setCurrentIndex(2);
    if (itemIndex(m_rgr3) != d - 1) {
        setItemIndex(m_rgr3, d - 1);
        RGr3Click();
    }
    if (QAbstractButton *b = m_rgr3->button(d - 1))
        b->setFocus();
}

void TFBerichte::BerListe0Jump(int d) {
    // Here d is the button id itself; for d = 1 (book-set list) "marked only" is unticked first.
    m_ui->PC2->setCurrentIndex(3);
    if (d == 1)
        SetChecked(m_ui->CB_5, false);
    if (itemIndex(m_rg1) != d) {
        setItemIndex(m_rg1, d);
        RG1Click();
    }
    if (QAbstractButton *b = m_rg1->button(d))
        b->setFocus();
}

void TFBerichte::Inventurlisten1Jump() {
    // The flag is held while the book-set list is chosen and the inventory box ticked, and
    // released before the handlers below run, so they act on the final state.
    m_optionenSperre = true;
    m_ui->PC2->setCurrentIndex(3);
    if (itemIndex(m_rg1) != 1) {
        setItemIndex(m_rg1, 1);
        RG1Click();
    }
    SetChecked(m_ui->CInventur, true);
    m_optionenSperre = false;
    // The book-set list is rebuilt only when m_rg3 was not already on its first choice.
    if (itemIndex(m_rg3) != 0) {
        setItemIndex(m_rg3, 0);
        CmitKlasseClick();
    }
    // With the box ticked this forces CB_5, shows the inventory explanation and disables the three
    // options.
    CInventurClick();
    m_ui->LB_5->setFocus();
}
