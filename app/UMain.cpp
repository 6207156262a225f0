/*
 * Builds and runs the main window of a library lending program: four report lists (persons, their
 * loans, book sets, copies), a status bar, a lending desk, a special-entries page and the menus,
 * with command families from other modules installed into this window. Selection and column
 * signals of the lists run the fill, sort and desk handlers, while a BusyGuard marks the window's
 * own list changes so the desk's selection handling skips them. The constructor sets up the
 * widgets. The first show lays out the pages and applies the stored layout record, and a deferred
 * first activation loads the settings and the standard file. Closing checks pending desk input and
 * unsaved changes, saves, and writes the layout record back. Saving goes through a data file
 * controller and an idle timer, whose autosave nested callers can hold.
 */
#include "app/UMain.h"

#include "app/BarcodeCommands.h"
#include "app/BookSetMenus.h"
#include "app/ExportMenu.h"
#include "app/KlassenDeskCommands.h"
#include "app/MainFrame.h"
#include "app/MainListViews.h"
#include "app/MainTypeAhead.h"
#include "app/OptionCommands.h"
#include "app/PageGuard.h"
#include "app/PersonMenu.h"
#include "app/ReportMenus.h"
#include "app/ReviewCommands.h"
#include "app/UFrage1.h"
#include "app/UHinweisSp.h"
#include "app/UMTimer.h"
#include "app/USSuch.h"
#include "app/UTemp.h"
#include "lending/DeskDialogs.h"
#include "lending/KursDesk.h"
#include "lending/UDesk.h"
#include "lending/USoPage.h"
#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/SettingsLoad.h"
#include "records/TempFiles.h"
#include "reports/PrintDevice.h"
#include "reports/QtPrintTarget.h"
#include "reports/ReportCommands.h"
#include "reports/UDruckenAusleihe.h"
#include "reports/UPruef.h"
#include "settings/KlassenHinweis.h"
#include "settings/UImport.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {
// Wraps a UTF-16 literal, so the German texts with umlauts keep their characters whatever the
// encoding of narrow literals.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// A save at closing did not write the changes.
const QString kNotSavedAtClose = QString::fromUtf16(
    u"Die Änderungen seit dem letzten Speichern sind nicht gespeichert. Wenn Sie das Programm "
    u"jetzt beenden, können sie verloren gehen.\r\rÜber das Menü 'Datei' können Sie mit "
    u"'Sicherungskopie auf Datenträger ...' die Daten vorher an einem anderen Ort sichern."
    u"\r\rProgramm trotzdem beenden?");
// Neither a booking's temporary file nor the data file could be written.
const QString kBookingOnlyInMemory = QString::fromUtf16(
    u"Die letzte Ausleihe, Rückgabe oder Änderung ist nicht gespeichert: Weder ihre "
    u"Zwischendatei noch die Büchereidatei konnten geschrieben werden. Sie ist nur im "
    u"Arbeitsspeicher vorhanden.\r\rBeenden Sie das Programm nicht, bevor das Speichern "
    u"wieder gelingt, z.B. wenn auf dem Datenträger wieder Platz ist oder der Datenordner wieder "
    u"beschrieben werden kann.");

// Window size stored for a window that was not in the normal state.
constexpr int kDesignWidth = 798;
constexpr int kDesignHeight = 572;

// Font sizes are kept in points in the layout record; the lists use pixels.
int PointsOfPixels(int px) {
    // Assumes 96 pixels and 72 points per inch: 12 px become qRound(9.0) = 9 pt, and 13 px become
    // qRound(9.75) = 10 pt.
    return qRound(px * 72.0 / 96.0);
}
int PixelsOfPoints(int pt) {
    // Inverse of PointsOfPixels: 10 pt become qRound(13.33) = 13 px, so 13 px stored at close as
    // 10 pt come back as 13 px; 9 pt give exactly 12 px.
    return qRound(pt * 96.0 / 72.0);
}

// The program's own dialogs.
class QtMainDialogs : public MainDialogs {
public:
    // Each method here opens the program's own dialog with the given parent and hands its answer
    // back unchanged.
    Frage1Result askFrage1(QWidget *parent, const Frage1Texts &texts) override {
        return TFFrage1::Ask(texts, parent);
    }
    bool askTempFiles(QWidget *parent, QList<TempFileEntry> &rows, const QString &label1,
                      const QString &label2, bool takeOver) override {
        return TFTemp::Ask(rows, label1, label2, takeOver, parent);
    }
    int showIrrtum(QWidget *parent, IrrtumLogic &logic) override {
        return ShowIrrtumDialog(logic, parent);
    }
    void showSonderRueck(QWidget *parent, SonderRueckLogic &logic) override {
        ShowSonderRueckDialog(logic, parent);
    }
    PendingAnswer askPendingInput(QWidget *parent, int tag, const QString &aktion) override {
        return ShowPendingInputDialog(tag, aktion, parent);
    }
    // The notice widget is made on first use and then kept, so later saves show the same one;
    // hiding before it was ever shown does nothing.
    void showSavingNotice(bool visible) override {
        if (visible) {
            if (!m_notice)
                m_notice = std::make_unique<TFHinweisSp>();
            m_notice->ShowNotice();
        } else if (m_notice) {
            m_notice->hide();
        }
    }

private:
    std::unique_ptr<TFHinweisSp> m_notice;
};
} // namespace

// Sets TFMain.Busy for the program's own changes of lists and desk fields.
class TFMain::BusyGuard {
public:
    // Saves the flag before setting it and restores that saved value, so nested guards keep m_busy
    // true until the outermost one ends.
    explicit BusyGuard(TFMain &w) : w(w), old(w.m_busy) { w.m_busy = true; }
    ~BusyGuard() { w.m_busy = old; }

private:
    TFMain &w;
    bool old;
};

// Services the caller did not supply get Qt implementations owned by this window; they are made
// before the report environment, the save prompts and the file controller, which take references
// to them.
TFMain::TFMain(const MainServices &services, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TFMain>()), m_s(services), g(*services.g) {
    m_ui->setupUi(this);
    if (!m_s.dialogs) {
        m_ownDialogs = std::make_unique<QtMainDialogs>();
        m_s.dialogs = m_ownDialogs.get();
    }
    if (!m_s.fileOps) {
        m_ownFileOps = std::make_unique<QtFileOps>();
        m_s.fileOps = m_ownFileOps.get();
    }
    if (!m_s.printTarget) {
        m_ownPrintTarget = std::make_unique<QtPrintTarget>(*m_s.printers, *m_s.prompts, this);
        m_s.printTarget = m_ownPrintTarget.get();
    }
    m_printDevice = std::make_unique<PrintDevice>(g);
    m_reportEnv = std::make_unique<ReportEnv>(
        ReportEnv{g, *m_printDevice, *m_s.printTarget, *m_s.prompts, QString()});
    // Prompts raised for the file controller go through this wrapper, which carries a callback
    // that hides the saving notices.
    m_savePrompts =
        std::make_unique<PromptsWithPrelude>(*m_s.prompts, [this] { hideSavingNotices(); });
    m_files =
        std::make_unique<DataFileController>(g, *m_savePrompts, *m_s.settings, *this, m_s.fileOps);
    // Only the first program argument is handed on; an empty argument list gives an empty string
    // through value(0).
    m_files->setFirstArgument(m_s.args.value(0));
    // The idle timer saves through SaveWithBackups, the same path a save at closing takes.
    m_timer = std::make_unique<TMTimer>(
        g, [this] { SaveWithBackups(); }, this);
    // The layout record starts as kDesignSize zero bytes and holds stored values only after
    // FormShow has read them.
    m_design = QByteArray(kDesignSize, '\0');

    setUpLists();
    setUpStatusBar();
    setUpDesk();
    setUpMenus();
    // The sort states get their start values before any list is filled.
    ResetSortStates();
    // Runs after every command family has called wire(), so only wired items, and menus that hold
    // one, stay visible.
    hideUnwiredActions();
    setStandardFileItemsVisible(false);
    setSonderPageVisible(false); // until the first activation knows the special entries
}

// Members are destroyed before the Qt children, so signal links from the lists and the tab widget
// are cut first, and the objects that call back into this window are deleted here in a fixed
// order.
TFMain::~TFMain() {
    // The children outlive this object's members: nothing of theirs may call back.
    for (ReportListView *lv : {m_ui->LVSchue, m_ui->LVBue, m_ui->BLV1, m_ui->BLV2})
        QObject::disconnect(lv, nullptr, this, nullptr);
    QObject::disconnect(m_ui->PC, nullptr, this, nullptr);
    delete findChild<MainTypeAhead *>(QString(), Qt::FindDirectChildrenOnly); // its key filters
    // The page guard's callbacks capture this window; clearing them keeps a tab change during
    // teardown from reaching PCChanging or PCChange.
    m_pageGuard->changing = nullptr;
    m_pageGuard->changed = nullptr;
    if (m_review) // the page first: it calls into its host
        delete m_review->page();
    m_review.reset();
    m_kurs.reset();
    delete m_soPage;
    delete m_desk;
    // The timer is destroyed with the window rather than later with the members, so its callback
    // into SaveWithBackups cannot run after this point.
    m_timer.reset();
}

// Always valid after construction, since the constructor supplies its own dialogs when none were
// given.
MainDialogs &TFMain::dialogs() {
    return *m_s.dialogs;
}

// --- set-up ---

void TFMain::setUpLists() {
    // Returns the grade after JgEnde each time it is called, so the row painters follow a later
    // change of JgEnde without being set again; JgEnde 10 gives 11.
    auto leaver = [this] { return g.JgEnde + 1; };
    struct Design {
        ReportListView *list;
        QList<ListColumn> columns;
        int fontPx;
        bool multi;
    };
    // Start font heights are in pixels; only LVBue and BLV2 allow several selected rows.
    const Design designs[] = {{m_ui->LVSchue, LVSchueColumns(), 12, false},
                              {m_ui->LVBue, LVBueColumns(), 12, true},
                              {m_ui->BLV1, BLV1Columns(), 13, false},
                              {m_ui->BLV2, BLV2Columns(), 12, true}};
    for (const Design &d : designs) {
        d.list->setColumns(d.columns);
        d.list->setFontHeight(d.fontPx);
        d.list->setMultiSelect(d.multi);
        d.list->rowPainter()->leaverGrade = leaver;
    }
    // A wider window widens the right-hand side of both pages.
    for (QSplitter *sp : {m_ui->SplitTS2, m_ui->SplitTS3}) {
        sp->setStretchFactor(0, 0);
        sp->setStretchFactor(1, 1);
    }
    // "Kommentar" of the loan list takes the room that is left.
    m_ui->LVBue->header()->setStretchLastSection(true);

    connect(m_ui->LVSchue, &ReportListView::rowSelectionChanged, this, [this] {
        // The person commands follow every selection, also one the program
        // makes itself (the desk's number search, a scanned card, a refill);
        // only the selection handling of the desk is left out then.
        UpdatePersonMenus();
        if (!m_busy)
            LVSchueSelectItem();
    });
    // Selections the program makes under a BusyGuard do not reach the desk.
    connect(m_ui->LVBue, &ReportListView::rowSelectionChanged, this, [this] {
        if (!m_busy)
            LVBueSelectItem();
    });
    connect(m_ui->BLV1, &ReportListView::rowSelectionChanged, this, [this] {
        if (!m_busy)
            BLV1SelectItem();
    });
    connect(m_ui->LVSchue, &ReportListView::columnClicked, this, &TFMain::LVSchueColumnClick);
    connect(m_ui->BLV1, &ReportListView::columnClicked, this, &TFMain::BLV1ColumnClick);
    connect(m_ui->BLV2, &ReportListView::columnClicked, this, &TFMain::BLV2ColumnClick);
    connect(m_ui->BLV1, &ReportListView::rowDoubleClicked, this, [this] { BLV1DblClick(); });
    connect(m_ui->LVSchue, &ReportListView::rowDoubleClicked, this, [this] { LVSchueDblClick(); });
    // Double clicks on both copy lists share LVBueDblClick, which tells them apart by the list
    // passed in.
    connect(m_ui->LVBue, &ReportListView::rowDoubleClicked, this,
            [this] { LVBueDblClick(m_ui->LVBue); });
    connect(m_ui->BLV2, &ReportListView::rowDoubleClicked, this,
            [this] { LVBueDblClick(m_ui->BLV2); });
    connect(m_ui->BBestand, &QPushButton::clicked, this, &TFMain::BBestandClick);

    // Popup of the person list: the sort by the number of books.
    m_pmSchu1 = new QMenu(this);
    m_pmSchu1->setObjectName(QStringLiteral("PMSchu1"));
    QMenu *sortMenu = m_pmSchu1->addMenu(S(u"Sortieren nach Bücheranzahl"));
    sortMenu->setObjectName(QStringLiteral("Bcheranzahl1"));
    QAction *up = sortMenu->addAction(S(u"aufsteigend"));
    up->setObjectName(QStringLiteral("BuAnzSort1"));
    QAction *down = sortMenu->addAction(S(u"absteigend"));
    down->setObjectName(QStringLiteral("BuAnzSort2"));
    // Both items run the same handler; the flag chooses the descending order.
    connect(up, &QAction::triggered, this, [this] { BuAnzSort1Click(false); });
    connect(down, &QAction::triggered, this, [this] { BuAnzSort1Click(true); });
    m_ui->LVSchue->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is relative to the viewport, so it is mapped from there to screen
    // coordinates for the popup.
    connect(m_ui->LVSchue, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_pmSchu1->popup(m_ui->LVSchue->viewport()->mapToGlobal(p));
    });
}

// The lending desk on page TS2.
void TFMain::setUpDesk() {
    // The desk sits in pnDeskHost's layout and gets this window as its host.
    m_desk = new TFDesk(g, *m_s.prompts, *m_s.sound, *this, m_ui->pnDeskHost);
    m_ui->pnDeskHost->layout()->addWidget(m_desk);
    DeskLogic &d = m_desk->logic();
    // The window reaches the desk only through these callbacks; each of the others that changes
    // desk state ends with refresh(), so the widgets show the logic's model.
    m_deskTabChanged = [this](int index) { m_desk->setMode(index); };
    m_deskReset = [this, &d] {
        d.ResetAuslRueckPanel();
        m_desk->refresh();
    };
    // Empties signature and number as if the user had cleared both fields; this runs before each
    // refill of the person list.
    m_deskClearBookFields = [this, &d] {
        d.TextEdited(DeskField::EdSig, QString(), 0);
        d.TextEdited(DeskField::EdNum, QString(), 0);
        m_desk->refresh();
    };
    // The reason is passed through: FormCloseQuery uses 1 and leaving TS2 uses 2. The desk's
    // answer comes back after the refresh.
    m_checkPendingInput = [this, &d](int reason) {
        const bool ok = d.CheckPendingInput(reason);
        m_desk->refresh();
        return ok;
    };
    m_deskLVSchueSelectItem = [this, &d] {
        d.LVSchueSelectItem();
        m_desk->refresh();
    };
    m_deskLVBueSelectItem = [this, &d] {
        d.LVBueSelectItem();
        m_desk->refresh();
    };
    // Puts the special-entries sort back to column 1 after each fill of the loan list.
    m_sonderSortReset = [this] { m_soSortColumn = 1; };

    // The special-entries page shares the desk's services and m_soSortColumn; its detail and copy
    // views open through this window, so hooks set later still apply.
    m_soPage = new TFSoPage(d.services(), m_soSortColumn, m_ui->pnSonderHost);
    m_ui->pnSonderHost->layout()->addWidget(m_soPage);
    m_soPage->list().showDetails = [this](quint16 id) { return ShowSoEintr(id); };
    m_soPage->list().showExemplar = [this](TExemplar *copy) { ShowExemplarReadOnly(copy); };
}

// Panel 0 starts empty and later shows status text or the last action; panels 1 to 3 hold counts.
void TFMain::setUpStatusBar() {
    const QString texts[4] = {QString(), S(u"Schüleranzahl:"), S(u"Anzahl der Buchsätze:"),
                              S(u"Bücheranzahl")};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(texts[i], m_ui->StatusBar);
        l->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
        l->setTextFormat(Qt::PlainText); // names and file names are shown as they are
        l->setFrameShape(QFrame::StyledPanel);
        m_ui->StatusBar->addWidget(l, i == 3 ? 1 : 0); // the last panel runs to the edge
        m_panels[size_t(i)] = l;
    }
    // Sizes the panels from m_panelWidths as they stand.
    applyPanelWidths();
}

// Each direct command is connected through wire(), so hideUnwiredActions keeps it visible; the
// install functions add the other command families to this window.
void TFMain::setUpMenus() {
    wire(m_ui->MIOpen, [this] { m_files->MIOpenClick(OpenSender::MIOpen); });
    wire(m_ui->MISaveN, [this] { m_files->MISaveNClick(SaveSender::MISaveN); });
    wire(m_ui->D1, [this] { m_files->D1Click(); });
    wire(m_ui->WH1, [this] { m_files->WH1Click(); });
    wire(m_ui->MIEnd, [this] { MIEndClick(); });
    wire(m_ui->Hi1, [this] { Hi1Click(); });
    wire(m_ui->ImpNeuS, [this] { ImpNeuSClick(); });
    wire(m_ui->SchImp1, [this] { ImpNeuSClick(); });
    installExportCommands(*this);
    // Options: user and administrator options, the administrator password.
    installOptionCommands(*this);
    // barcode labels and card pictures
    installBarcodeCommands(*this);
    // The menus follow every page change; the page handlers run for the user's only.
    connect(m_ui->PC, &QTabWidget::currentChanged, this, [this] {
        UpdatePersonMenus();
        UpdateBuchsatzMenus();
    });
    // Tab changes go through the guard: PCChanging may refuse to leave a page, and PCChange runs
    // after a change the guard lets through.
    m_pageGuard = new PageChangeGuard(m_ui->PC);
    m_pageGuard->changing = [this](int from, int) { return PCChanging(from); };
    m_pageGuard->changed = [this](int index) { PCChange(index); };
    // review lists
    m_review = installReviewCommands(*this);
    // Book sets and copies: adding, editing, properties, withdrawing, deleting.
    installBookSetCommands(*this);
    // Group desks: the course desk on page TS1.
    m_kurs = std::make_unique<KursDesk>(g, *m_s.prompts, *m_s.sound, *m_s.help, *this, this);
    // Button2 opens the course desk for lending, Button3 for returns.
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(true); });
    connect(m_ui->Button3, &QPushButton::clicked, this, [this] { Button2Click(false); });
    // Persons: adding, editing, merging, searches and the year end.
    installPersonCommands(*this);
    // Reports: the reports page, the report menus and the lists' print items
    // (last, so that the popups of the other families exist).
    installReportMenus(*this);
    // The window as a whole: pages, type-ahead, popup print items, about box.
    installMainFrame(*this);
    // Group desks: the class desk on page TS1 (Button4, Button5).
    installKlassenDesk(*this);
}

// Group desks: the course desk; its answer 500 leads to the single desk.
void TFMain::Button2Click(bool ausleihe) {
    // Neither desk opens without a standard file.
    if (!EnsureStandardFile())
        return;
    // The hook is copied at every click, so a hook set after the menus were installed still
    // reaches the course desk.
    m_kurs->printJahrgangsausleihe = hooks.printJahrgangsausleihe;
    if (m_kurs->open(ausleihe) != 500)
        return;
    // PCChanging can refuse the change; then the single desk is left unprepared.
    if (!showPageForCommand(m_ui->TS2))
        return;
    // The single desk starts with no person selected, in the mode the course desk ended in (0
    // lending, 1 return), with focus on the number search.
    selectPerson(std::nullopt);
    m_desk->setMode(m_kurs->isAusleihe() ? 0 : 1);
    m_desk->logic().SetFocus(DeskField::ESuchNumm);
    m_desk->refresh();
}

// Runs every veto before any leave action, so a refused change leaves the old page as it was:
// pending desk input on TS2, then the pageChanging hook; only then do the review and report leave
// handlers run.
bool TFMain::PCChanging(int from) {
    QWidget *page = m_ui->PC->widget(from);
    if (page == m_ui->TS2 && !CheckPendingInput(2))
        return false;
    if (hooks.pageChanging && !hooks.pageChanging(from))
        return false;
    if (page == m_ui->TS5 && m_review)
        m_review->PageLeave();
    if (hooks.pageLeaving) // reports
        hooks.pageLeaving(from);
    // pages: the groups page leaves no person and no book set selected
    if (page == m_ui->TS1) {
        m_ui->LVSchue->deselectAll();
        m_ui->BLV1->deselectAll();
    }
    return true;
}

// Goes through the guard, so PCChanging can refuse as it would a user's tab click; returns whether
// the page is now current, which is false when a veto kept the old page.
bool TFMain::showPageForCommand(QWidget *page) {
    if (m_ui->PC->currentWidget() != page)
        m_pageGuard->requestChange(m_ui->PC->indexOf(page));
    return m_ui->PC->currentWidget() == page;
}

// Menus are updated first because the current page decides which book set items are enabled. Then
// the entered page is set up: focus on the desk's number search, the special-entries list under a
// BusyGuard so its own selection changes are ignored, or the review page.
void TFMain::PCChange(int index) {
    UpdatePersonMenus();
    UpdateBuchsatzMenus();
    QWidget *page = m_ui->PC->widget(index);
    if (page == m_ui->TS2 && m_desk) {
        m_desk->logic().SetFocus(DeskField::ESuchNumm);
        m_desk->refresh();
    } else if (page == m_ui->TS6 && m_soPage) {
        BusyGuard busy(*this);
        m_soPage->PageEnter();
    } else if (page == m_ui->TS5 && m_review) {
        m_review->PageEnter();
    }
    if (hooks.pageChanged)
        hooks.pageChanged(index);
}

// Menu items whose command is not part of this program yet stay hidden; a
// menu without a visible item too. Commands are connected with wire().
void TFMain::hideUnwiredActions() {
    // Returns whether any item of the menu, at any depth, stays visible; an item is visible when
    // it was wired or its submenu has a visible item. Separators keep their state.
    std::function<bool(QMenu *)> walk = [&](QMenu *menu) {
        bool any = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            bool visible;
            if (a->menu())
                visible = walk(a->menu());
            else
                visible = a->property("lqtWired").toBool();
            a->setVisible(visible);
            any = any || visible;
        }
        return any;
    };
    // Top-level actions without a menu are left as they are.
    for (QAction *a : m_ui->MMenu->actions())
        if (a->menu())
            a->setVisible(walk(a->menu()));
}

// --- lifecycle ---

bool TFMain::FormCreate() {
    // Returns false when the start password check fails, before any text is set.
    if (!StartPasswortCheck(m_pw, *m_s.settings, *m_s.prompts))
        return false;
    m_ui->Label9->setText(
        S(u"Sondereinträge können erzeugt werden, wenn nach Datenstand eine eingegebene Ausleihe "
          u"oder Rückgabe eigentlich unmöglich ist (z.B. bei Ausleihe eines bereits verliehenen "
          u"Exemplars), sie enthalten die relevanten Daten des vorliegenden Konflikts."));
    return true;
}

// Caption and label are looked up by object name on TS1, so a widget that is not found only skips
// its text.
void TFMain::UpdateKlassenausleiheHinweis() {
    const KlassenHinweisTexts t = KlassenausleiheHinweis(g.JahrgangsAusleihe);
    if (auto *box = m_ui->TS1->findChild<QGroupBox *>(QStringLiteral("GroupBox3")))
        box->setTitle(t.caption);
    if (auto *label = m_ui->TS1->findChild<QLabel *>(QStringLiteral("Label8")))
        label->setText(t.label);
}

// Both captions name the grade after JgEnde; with JgEnde 13 they read "nach Klasse 14" and
// "Klassenstufe 14".
void TFMain::UpdateGradeCaptions() {
    m_ui->alleNach14->setText(S(u"Alle Schüler nach Klasse ") + QString::number(g.JgEnde + 1) +
                              S(u" versetzen ..."));
    m_ui->SchL1->setText(S(u"Alle Personen aus Klassenstufe ") + QString::number(g.JgEnde + 1) +
                         S(u" löschen ..."));
}

// The property marks the action for hideUnwiredActions; the handler is moved into the connected
// lambda, which owns it from then on.
void TFMain::wire(QAction *action, std::function<void()> handler) {
    action->setProperty("lqtWired", true);
    connect(action, &QAction::triggered, this, [h = std::move(handler)] { h(); });
    if (m_files) { // wired after the set-up: show it and its menus
        hideUnwiredActions();
        setStandardFileItemsVisible(g.ReadOnlyFile);
    }
}

// FormShow runs before the base showEvent, while the pages can still be sized to the stored
// layout; the m_shown flag makes this happen once per window.
void TFMain::showEvent(QShowEvent *e) {
    if (!m_shown) {
        m_shown = true;
        FormShow();
        // The first activation runs once, right after the window is up.
        QTimer::singleShot(0, this, [this] { runFirstActivation(); });
    }
    QMainWindow::showEvent(e);
}

// Guarded by m_activated, so a second queued call does nothing.
void TFMain::runFirstActivation() {
    if (m_activated)
        return;
    m_activated = true;
    FormActivate();
}

// The list's column `column` takes what the others leave of the list's width
// (less a vertical scroll bar and 4 pixels).
void TFMain::widenColumn(ReportListView *list, int column, int listWidth) {
    // Example: listWidth 500, other columns 300, scroll bar extent 16 gives w = 500 - 300 - 16 - 4
    // = 180. A result of zero or less leaves the column unchanged.
    int others = 0;
    for (int i = 0; i < list->listModel()->columnCount(); ++i)
        if (i != column)
            others += list->columnWidth(i);
    const int w = listWidth - others - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    if (w > 0)
        list->setColumnWidth(column, w);
}

// Width of a list that shows its designed columns without a horizontal scroll bar.
int TFMain::designedListWidth(ReportListView *list) const {
    // Adds the same scroll bar extent and 4 pixels that widenColumn subtracts, so widening a
    // column of a list this wide keeps that column at its width.
    int w = 0;
    for (int i = 0; i < list->listModel()->columnCount(); ++i)
        w += list->columnWidth(i);
    return w + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void TFMain::setSplitterFirst(QSplitter *splitter, int width) {
    // The second pane gets the rest, at least 1: a splitter 800 wide with a 5 pixel handle and
    // width 300 gives sizes 300 and 495.
    const int total = splitter->width() - splitter->handleWidth();
    splitter->setSizes({width, std::max(1, total - width)});
}

void TFMain::FormShow() {
    g.IsVistaOrLater = true;
    // Lay the pages out now: the column widths below depend on the lists' widths.
    if (QLayout *l = centralWidget()->layout())
        l->activate();
    // Hidden pages have no size yet; giving TS2 and TS3 the current page's rectangle lets their
    // splitters be measured before they are shown.
    const QRect pageRect = m_ui->PC->currentWidget()->geometry();
    for (QWidget *page : {m_ui->TS2, m_ui->TS3}) {
        page->setGeometry(pageRect);
        if (page->layout())
            page->layout()->activate();
    }
    const QMargins m = m_ui->LayLVSchue->contentsMargins();
    // The person list's pane gets the list's designed width plus its layout margins.
    setSplitterFirst(m_ui->SplitTS2, designedListWidth(m_ui->LVSchue) + m.left() + m.right());
    // The book sets get their designed width as far as the lent copies keep theirs.
    setSplitterFirst(m_ui->SplitTS3,
                     std::min(designedListWidth(m_ui->BLV1),
                              m_ui->SplitTS3->width() - m_ui->SplitTS3->handleWidth() -
                                  designedListWidth(m_ui->BLV2) - 8));
    // Column 2 of the person list then fills the pane's width less the margins.
    widenColumn(m_ui->LVSchue, 2, m_ui->SplitTS2->sizes().value(0) - m.left() - m.right());

    // Reads the stored settings and, when present, the layout record into m_design.
    const ShowSettings ss = LoadSettingsOnShow(g, *m_s.settings, m_design);
    m_designRead = ss.designRead;
    // Stored window state, size, splitter, columns and fonts apply only when a record was read.
    if (m_designRead)
        applyDesignOnShow();
    if (ss.positionUsable() && !isMaximized())
        // The stored edges are the client area's, as written at close: the
        // window manager's frame is not known before the window is up.
        setGeometry(ss.PosLeft, ss.PosTop, width(), height());

    // The desk starts on the lending tab unless the layout says "return" (9).
    const int w18 = DesignWord(m_design, 18);
    // Word 18 is written at close as 10 minus the tab, so 10 gives tab 0, 9 gives tab 1 and any
    // other value tab 0.
    m_deskTab = (w18 == 9 || w18 == 10) ? 10 - w18 : 0;
    if (m_deskTabChanged)
        m_deskTabChanged(m_deskTab);

    // Page 0 is made current and its pageChanged hook called directly, since setCurrentIndex emits
    // no change when index 0 is already current.
    m_ui->PC->setCurrentIndex(0);
    UpdatePersonMenus();
    UpdateBuchsatzMenus();
    if (hooks.pageChanged)
        hooks.pageChanged(0);
}

void TFMain::applyDesignOnShow() {
    const auto w = [this](int i) { return int(DesignWord(m_design, i)); };
    // Word 0 is the window state written at close: 2 maximized, 1 minimized, anything else normal.
    switch (w(0)) {
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    default:
        break;
    }
    // Size words 1 and 2 apply only to a window that is not maximized, and only when both are
    // positive.
    if (w(0) != 2 && w(1) > 0 && w(2) > 0)
        resize(w(1), w(2));
    // From here on a zero or negative word keeps the designed value, except word 34, where zero
    // hides the groups page TS1.
    if (w(35) > 0)
        setSplitterFirst(m_ui->SplitTS2, w(35));
    m_ui->PC->setTabVisible(m_ui->PC->indexOf(m_ui->TS1), w(34) != 0);
    for (int i = 0; i < 3; ++i)
        if (w(14 + i) > 0)
            m_ui->BLV2->setColumnWidth(i, w(14 + i));
    for (int i = 0; i < 3; ++i)
        if (w(22 + i) > 0)
            m_ui->LVSchue->setColumnWidth(i, w(22 + i));
    for (int i = 0; i < 4; ++i)
        if (w(25 + i) > 0)
            m_ui->LVBue->setColumnWidth(i, w(25 + i));
    // Font words are stored in points and converted back to pixels.
    if (w(20) > 0)
        m_ui->BLV1->setFontHeight(PixelsOfPoints(w(20)));
    if (w(21) > 0)
        m_ui->BLV2->setFontHeight(PixelsOfPoints(w(21)));
    if (w(29) > 0)
        m_ui->LVSchue->setFontHeight(PixelsOfPoints(w(29)));
    if (w(30) > 0)
        m_ui->LVBue->setFontHeight(PixelsOfPoints(w(30)));
}

// Order matters here. The settings load between the two reports hooks, the data file path is set
// to the standard path before the file is opened, and the stored BLV1 widths come last so they
// override the widening.
void TFMain::FormActivate() {
    if (m_deskReset)
        m_deskReset();
    m_ui->lbHint->setText(S(u"Sie können die Folianthalsnummer (FT-Nr.) oder den Anfang des "
                            u"Nachnamens eingeben."));
    if (hooks.reportsBeforeSettings)
        hooks.reportsBeforeSettings();
    ResetSortStates();

    setHourglass(true);
    // Grade captions are rewritten only when the settings key could be opened.
    const bool keyOpened = LoadSettingsOnActivate(g, *m_s.settings);
    if (keyOpened)
        UpdateGradeCaptions();
    UpdateKlassenausleiheHinweis();
    if (hooks.reportsAfterSettings)
        hooks.reportsAfterSettings();
    g.DataFilePath = g.StandardFilePath();
    setHourglass(false);

    // Without a standard file (or when it cannot be read) the program starts empty.
    if (!m_files->OpenStandardFileAtStart()) {
        // Another program holds the library, and the user chose to end.
        if (m_files->QuitRequested()) {
            // Closing is queued rather than called here, so the window closes after this
            // activation has returned.
            QTimer::singleShot(0, this, [this] { close(); });
            return;
        }
        // A program that starts empty still gets its number formats and empty lists.
        g.SetNummernFormate();
        FillBuchsatzList(QString());
        RefillSchuelerListSorted(0);
        FillAusleiheList();
    }

    // Reads the chosen printer into the print target; when no printer is found the user is only
    // told, and the start goes on.
    GewaehltenDruckerLesen(*m_s.printTarget, *m_s.settings);
    if (m_s.printTarget->printerNames().isEmpty())
        m_s.prompts->info(S(u"Es konnte kein Drucker erkannt werden!"));

    // Leftover temporary files are scanned after the data file was opened or the program started
    // empty.
    m_files->ScanTempFilesAtStart();

    // The special-entries page shows only when entries exist.
    setSonderPageVisible(!g.Sonderliste.IsEmpty());

    m_ui->BLV1->listModel()->setColumnCaption(0,
                                              g.ShortSignatureMode ? S(u"Sign.") : S(u"Signatur"));
    // Column 1 of BLV1 first takes what its pane leaves; stored widths of columns 0 to 2 then
    // override that.
    widenColumn(m_ui->BLV1, 1, m_ui->SplitTS3->sizes().value(0));
    if (m_designRead) {
        const auto w = [this](int i) { return int(DesignWord(m_design, i)); };
        for (int i = 0; i < 3; ++i)
            if (w(11 + i) > 0)
                m_ui->BLV1->setColumnWidth(i, w(11 + i));
        if (w(17) > 0)
            setSplitterFirst(m_ui->SplitTS3, w(17));
    }
}

// Without a help service the item does nothing.
void TFMain::Hi1Click() {
    if (m_s.help)
        m_s.help->showContext(0);
}

void TFMain::ImpNeuSClick() {
    // The import reaches the window only through these host callbacks.
    ImportHost host;
    host.ensureStandardFile = [this] { return EnsureStandardFile(); };
    host.showPersonPage = [this] { showPageForCommand(m_ui->TS2); };
    host.saveWithBackups = [this] { SaveWithBackups(); };
    // ResetSchuelerSort, the list without a selection, the old sort column
    // clicked again with its direction kept; the person on the desk stays
    // there with what the import changed.
    host.refillPersonList = [this] {
        RefillSchuelerListSorted(0);
        PersonsChanged(*this);
    };
    RunSchuelerImport(this, g, *m_s.prompts, *m_s.settings, m_s.help, host);
}

// FormClose runs only when FormCloseQuery allows the close; otherwise the event is ignored and the
// window stays open.
void TFMain::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

// Pending desk input is checked first with reason 1; without unsaved changes its answer decides.
// Otherwise a save runs behind the saving notice, whatever that answer was.
bool TFMain::FormCloseQuery() {
    const bool canClose = CheckPendingInput(1);
    if (!g.Modified)
        return canClose;
    dialogs().showSavingNotice(true);
    m_closeNotice = true;
    SaveWithBackups();
    hideSavingNotices();
    // The save failed or was refused (and has said why): ending now could
    // lose the changes since the last save, so the window stays open unless
    // the user says otherwise. The test phase saves nothing on purpose.
    if (!canClose || !g.Modified || g.Testphase)
        return canClose;
    // The default button is No, so Enter keeps the program open.
    return m_s.prompts->ask(kNotSavedAtClose, S(u"Nicht gespeichert"), MsgButtons::YesNo,
                            MsgButton::No, MsgIcon::Warning) == MsgButton::Yes;
}

void TFMain::FormClose() {
    // Autosave stops first, so no save runs while the library is released and the layout is
    // stored.
    m_timer->SetEnabled(false);
    m_files->ReleaseLibrary();
    fillDesignOnClose();
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    // The top edge is passed before the left edge.
    SaveSettingsOnClose(*m_s.settings, m_design, normal, geometry().y(), geometry().x());
}

void TFMain::fillDesignOnClose() {
    // The record is kept at kDesignSize even if loading left another length.
    m_design.resize(kDesignSize);
    const auto set = [this](int i, int v) { SetDesignWord(m_design, i, qint16(v)); };
    const Qt::WindowStates st = windowState();
    // The values written are the ones applyDesignOnShow reads: 1 minimized, 2 maximized, 0 normal.
    const int state = (st & Qt::WindowMinimized) ? 1 : ((st & Qt::WindowMaximized) ? 2 : 0);
    set(0, state);
    set(1, state == 0 ? width() : kDesignWidth);
    set(2, state == 0 ? height() : kDesignHeight);
    // Word layout written here: 11-13 BLV1, 14-16 BLV2, 22-24 LVSchue and 25-28 LVBue column
    // widths; 17 and 35 the first pane widths of SplitTS3 and SplitTS2; 18 the desk tab as 10
    // minus the tab; 20, 21, 29 and 30 font heights in points; 34 is 4 when TS1 is visible, else
    // 0.
    for (int i = 0; i < 3; ++i) {
        set(11 + i, m_ui->BLV1->columnWidth(i));
        set(14 + i, m_ui->BLV2->columnWidth(i));
        set(22 + i, m_ui->LVSchue->columnWidth(i));
    }
    for (int i = 0; i < 4; ++i)
        set(25 + i, m_ui->LVBue->columnWidth(i));
    set(17, m_ui->SplitTS3->sizes().value(0));
    set(18, 10 - deskTab());
    set(19, 10);
    set(20, PointsOfPixels(m_ui->BLV1->fontHeight()));
    set(21, PointsOfPixels(m_ui->BLV2->fontHeight()));
    set(29, PointsOfPixels(m_ui->LVSchue->fontHeight()));
    set(30, PointsOfPixels(m_ui->LVBue->fontHeight()));
    set(34, m_ui->PC->isTabVisible(m_ui->PC->indexOf(m_ui->TS1)) ? 4 : 0);
    set(35, m_ui->SplitTS2->sizes().value(0));
}

// Before the desk exists, the tab read at show time is returned.
int TFMain::deskTab() const {
    return m_desk ? m_desk->logic().model.mode : m_deskTab;
}

// --- saving ---

bool TFMain::SaveWithBackups() {
    return m_files->SaveWithBackups();
}

// m_closeNotice is cleared as it is read, so the close notice is hidden only once; the timer's
// notice is hidden on each call.
void TFMain::hideSavingNotices() {
    if (m_timer)
        m_timer->HideNotice();
    if (std::exchange(m_closeNotice, false))
        dialogs().showSavingNotice(false);
}

bool TFMain::EnsureStandardFile() {
    return m_files->EnsureStandardFile();
}

bool TFMain::CheckPendingInput(int reason) {
    // Without the desk callback, any input counts as settled.
    return m_checkPendingInput ? m_checkPendingInput(reason) : true;
}

void TFMain::restartAutosave() {
    // Restarts the countdown before enabling the timer.
    m_timer->Restart();
    m_timer->SetEnabled(true);
}

void TFMain::Timer1Timer() {
    m_timer->Timer1Timer();
}

bool TFMain::autosaveActive() const {
    return m_timer->Enabled();
}

// Holds nest. The first hold remembers whether autosave ran and stops it; the last release turns
// it on again only if it ran. So hold, hold, release leaves it off and one more release restores
// it. A release without a hold is ignored.
void TFMain::holdAutosave(bool hold) {
    if (hold) {
        if (m_autosaveHeld++ == 0) {
            m_autosaveWasOn = m_timer->Enabled();
            m_timer->SetEnabled(false);
        }
    } else if (m_autosaveHeld > 0 && --m_autosaveHeld == 0 && m_autosaveWasOn) {
        m_timer->SetEnabled(true);
    }
}

// --- status bar ---

void TFMain::SetStatusBarMode(bool wide) {
    // Switching only when the other mode is set keeps the panels from being reset on each call.
    // Narrow widths are {220,150,180,50}; wide mode gives panel 0 the window width less 20 and 1
    // to the others, so an 800 pixel window lets panel 0 reach 780.
    if (!wide) {
        if (m_panelWidths[1] < 3)
            m_panelWidths = {220, 150, 180, 50};
    } else if (m_panelWidths[0] < 221) {
        m_panelWidths = {std::max(1, width() - 20), 1, 1, 1};
    }
    applyPanelWidths();
}

void TFMain::applyPanelWidths() {
    // A panel 1 width of 1 or less marks the wide mode; panels 1 pixel wide or less are hidden.
    const bool wide = m_panelWidths[1] <= 1;
    for (int i = 0; i < 4; ++i) {
        QLabel *l = m_panels[size_t(i)];
        const int w = m_panelWidths[size_t(i)];
        // The last panel gets only a minimum width, since it stretches to the edge.
        if (i == 3) {
            l->setMinimumWidth(w);
        } else if (i == 0 && wide) {
            // As wide as the form allowed when it was set, but never holding
            // the window at that width.
            l->setMinimumWidth(1);
            l->setMaximumWidth(w);
        } else {
            l->setFixedWidth(w);
        }
        l->setVisible(w > 1);
    }
}

QString TFMain::statusPanelText(int i) const {
    return m_panels.at(size_t(i))->text();
}

int TFMain::statusPanelWidth(int i) const {
    return m_panelWidths.at(size_t(i));
}

void TFMain::setStatusText(const QString &text) {
    m_panels[0]->setText(text);
}

// Each "on" pushes an override cursor and counts it; an "off" without a matching "on" is ignored,
// so this window never pops more cursors than it pushed.
void TFMain::setHourglass(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_hourglass;
    } else if (m_hourglass > 0) {
        QApplication::restoreOverrideCursor();
        --m_hourglass;
    }
}

void TFMain::setStandardFileItemsVisible(bool visible) {
    m_ui->WH1->setVisible(visible);
    m_ui->D1->setVisible(visible);
}

void TFMain::showDeskPage() {
    m_ui->PC->setCurrentWidget(m_ui->TS2);
}

// Refreshes through the same hook a page change calls, and only while TS4 is current.
void TFMain::refreshReportsPage() {
    if (m_ui->PC->currentWidget() == m_ui->TS4 && hooks.pageChanged)
        hooks.pageChanged(m_ui->PC->currentIndex());
}

void TFMain::refillLists() {
    // Sort states are reset, then book sets, persons and loans are filled in that order.
    ResetSortStates();
    FillBuchsatzList(QString());
    RefillSchuelerListSorted(0);
    FillAusleiheList();
    // Other records: a person the desk showed is not among them, whatever his number.
    if (m_desk && m_desk->logic().model.ausleiherNummer != 0)
        ShowSelectedPersonAtDesk(*this);
}

Frage1Result TFMain::askFrage1(const Frage1Texts &texts) {
    hideSavingNotices(); // asked by a save
    return dialogs().askFrage1(this, texts);
}

bool TFMain::askAdminPassword() {
    hideSavingNotices(); // may be asked by a save
    return AskPasswort(m_pw, *m_s.prompts, false);
}

bool TFMain::askTempFiles(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                          bool takeOver) {
    return dialogs().askTempFiles(this, rows, label1, label2, takeOver);
}

// --- lists ---

void TFMain::ResetSortStates() {
    // Book sets start sorted on column 0, persons on column 1, and copies on no column (-1).
    m_buchSort.column = 0;
    m_buchSort.factors = {1, -1, -1, -1};
    m_schuelerSort.column = 1;
    m_schuelerSort.factors = {-1, 1, -1};
    m_exemplarSort.column = -1;
    m_exemplarSort.factors = {-1, -1, -1};
}

void TFMain::FillSchuelerList(quint16 selectNummer) {
    // Desk book fields are cleared before the person rows change.
    if (m_deskClearBookFields)
        m_deskClearBookFields();
    SetStatusBarMode(false);
    // Panel 1 changes from its set-up text to a person count.
    m_panels[1]->setText(S(u"Personenanzahl: ") + QString::number(g.Schuelerliste.Count()));
    setHourglass(true);
    {
        // Rows are replaced and the row of selectNummer selected under a BusyGuard, so the desk's
        // selection handling is skipped for this refill.
        BusyGuard busy(*this);
        m_ui->LVSchue->listModel()->setRows(BuildSchuelerRows(g));
        m_ui->LVSchue->selectRow(schuelerRowOf(selectNummer));
    }
    // Column 1 counts as the current sort after each refill.
    m_schuelerSort.column = 1;
    UpdatePersonMenus();
    m_ui->LVSchue->makeVisible(m_ui->LVSchue->selectedRow());
    setHourglass(false);
    refreshReviewList();
}

// review lists: a list shown on TS5 is built again from the changed records.
void TFMain::refreshReviewList() {
    // Only while TS5 is current.
    if (m_review && m_ui->PC->currentWidget() == m_ui->TS5)
        m_review->DataChanged();
}

void TFMain::ResetSchuelerSort() {
    // Only a column of -1 is reset; a valid column and its factors stay.
    if (m_schuelerSort.column == -1) {
        m_schuelerSort.column = 1;
        m_schuelerSort.factors = {-1, 1, -1};
    }
}

void TFMain::RefillSchuelerListSorted(quint16 selectNummer) {
    // The current column c is saved and the list filled. Then the column is set to -1 and c's
    // factor negated before the click on c is replayed and the list sorted by it.
    ResetSchuelerSort();
    const int c = m_schuelerSort.column;
    FillSchuelerList(selectNummer);
    m_schuelerSort.column = -1;
    // The bounds test keeps a column beyond the factor list from indexing out of range.
    if (c >= 0 && size_t(c) < m_schuelerSort.factors.size())
        m_schuelerSort.factors[size_t(c)] = -m_schuelerSort.factors[size_t(c)];
    m_schuelerSort.click(c);
    sortSchuelerList(c);
}

void TFMain::sortSchuelerList(int param) {
    ReportListView *lv = m_ui->LVSchue;
    sortList(lv, SortOrderLVSchue(g, lv->listModel()->rows(), param, m_schuelerSort));
}

// Puts a list's rows into the order and shows the selected row, if any.
void TFMain::sortList(ReportListView *lv, const std::vector<int> &order) {
    // Under a BusyGuard, a reorder that moves the selection runs no selection handler.
    BusyGuard busy(*this);
    lv->listModel()->applyOrder(order);
    lv->makeVisible(lv->selectedRow());
}

void TFMain::LVSchueColumnClick(int column) {
    // A column click on the person list also restarts the idle timer.
    m_timer->Restart();
    m_schuelerSort.click(column);
    sortSchuelerList(column);
}

void TFMain::BLV1ColumnClick(int column) {
    m_buchSort.click(column);
    sortList(m_ui->BLV1, SortOrderBLV1(g, m_ui->BLV1->listModel()->rows(), column, m_buchSort));
}

void TFMain::BLV2ColumnClick(int column) {
    m_exemplarSort.click(column);
    sortList(m_ui->BLV2, SortOrderBLV2(g, m_ui->BLV2->listModel()->rows(), column, m_exemplarSort));
}

void TFMain::FillAusleiheList() {
    int n = 0;
    {
        BusyGuard busy(*this);
        // Loans are built for the selected person; with no selection the list is emptied and the
        // count shows 0.
        const int row = m_ui->LVSchue->selectedRow();
        if (row >= 0) {
            AusleiheRowsResult r = BuildAusleiheRows(g, m_ui->LVSchue->row(row).key.schueler);
            n = r.loans;
            m_ui->LVBue->listModel()->setRows(std::move(r.rows));
        } else {
            m_ui->LVBue->listModel()->clear();
        }
    }
    m_ui->LLAnz->setText(QString::number(n));
    if (m_sonderSortReset)
        m_sonderSortReset();
}

void TFMain::FillBuchsatzList(const QString &selectSignatur) {
    {
        BusyGuard busy(*this);
        m_ui->BLV1->listModel()->setRows(BuildBuchsatzRows(g));
    }
    // Selects the first row whose column 0 text equals the signature; the copy list then follows
    // whatever row is selected.
    if (!selectSignatur.isEmpty()) {
        const auto &rows = m_ui->BLV1->listModel()->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].texts.value(0) == selectSignatur) {
                BusyGuard busy(*this);
                m_ui->BLV1->selectRow(int(i));
                break;
            }
        FillExemplarList();
        UpdateBuchsatzMenus();
    } else {
        FillExemplarList();
    }
    // Column 0 counts as the book sort after the refill.
    m_buchSort.column = 0;
    SetStatusBarMode(false);
    m_panels[2]->setText(S(u"Anzahl der Buchsätze: ") + QString::number(g.Buchliste.Count()));
    m_panels[3]->setText(S(u"Bücheranzahl: ") + QString::number(g.Buchliste.ExemplarCount()));
    UpdateBuchsatzMenus();
    refreshReviewList();
}

void TFMain::FillExemplarList() {
    // Each fill starts the copy sort over.
    m_exemplarSort.column = -1;
    m_exemplarSort.factors = {-1, -1, -1};
    BusyGuard busy(*this);
    const int row = m_ui->BLV1->selectedRow();
    // A missing row, or a row with no book set, clears both labels and the copy list.
    const TBuchSatz *set = row >= 0 ? BuchSatzOfRow(g, m_ui->BLV1->row(row)) : nullptr;
    if (!set) {
        m_ui->Label1->clear();
        m_ui->Label26->clear();
        m_ui->BLV2->listModel()->clear();
        return;
    }
    ExemplarRowsResult r = BuildExemplarRows(g, *set);
    m_ui->BLV2->listModel()->setRows(std::move(r.rows));
    m_ui->Label1->setText(r.label1);
    m_ui->Label26->setText(r.label26);
}

void TFMain::UpdatePersonMenus() {
    const bool sel = m_ui->LVSchue->hasSelection();
    m_ui->SchuelerLoeschen->setEnabled(sel);
    m_ui->Schbearb1->setEnabled(sel);
}

void TFMain::UpdateBuchsatzMenus() {
    m_ui->BBestand->setEnabled(m_ui->BLV1->hasSelection());
    // Deleting and withdrawing need a selected set with the book page TS3 current; BBestand needs
    // only the selection.
    const bool loeschen = m_ui->BBestand->isEnabled() && m_ui->PC->currentWidget() == m_ui->TS3;
    m_ui->Buchsatzloeschen1->setEnabled(loeschen);
    m_ui->Ausmust1->setEnabled(loeschen);
}

bool TFMain::SondereintraegeExist(const QString &signatur) const {
    // Linear scan that stops at the first match.
    for (const auto &e : g.Sonderliste)
        if (e->Signatur == signatur)
            return true;
    return false;
}

void TFMain::DeleteSondereintraegeOfSignatur(const QString &signatur) {
    int i = 0;
    // i advances only past kept entries; after an extraction the same index is tested again.
    while (i < g.Sonderliste.Count()) {
        TSoEintrag *e = g.Sonderliste[i];
        if (e->Signatur != signatur) {
            ++i;
            continue;
        }
        const quint16 id = e->Id;
        {
            BusyGuard busy(*this);
            // The entry's row in LVBue, if shown, is removed before the entry itself is freed.
            const auto &rows = m_ui->LVBue->listModel()->rows();
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r].key.kind == ListRowKey::SoEintrag && rows[r].key.id == id) {
                    m_ui->LVBue->listModel()->removeRowAt(int(r));
                    break;
                }
        }
        g.Sonderliste.Extract(i); // freed here
    }
}

void TFMain::BLV1SelectItem() {
    FillExemplarList();
    UpdateBuchsatzMenus();
}

// Without the desk, the window fills the loan list itself and restarts the idle timer.
void TFMain::LVSchueSelectItem() {
    if (m_deskLVSchueSelectItem) {
        m_deskLVSchueSelectItem();
    } else {
        m_timer->Restart();
        FillAusleiheList();
    }
    UpdatePersonMenus();
}

// Loan selections go to the desk only; without it nothing happens.
void TFMain::LVBueSelectItem() {
    if (m_deskLVBueSelectItem)
        m_deskLVBueSelectItem();
}

void TFMain::BLV1DblClick() {
    if (m_ui->BLV1->hasSelection())
        BBestandClick();
}

void TFMain::LVSchueDblClick() {
    // Editing runs through the hook; without it a double click does nothing.
    if (m_ui->LVSchue->hasSelection() && hooks.personBearbeiten)
        hooks.personBearbeiten();
}

void TFMain::BBestandClick() {
    if (g.LibraryInUse)
        m_s.prompts->info(LibraryInUseText());
    else if (g.ReadOnlyFile)
        m_s.prompts->info(
            S(u"Die aktuelle Datei ist nur zur Ansicht geöffnet, Sie können keine "
              u"Änderungen am Buchsatz übernehmen, bevor Sie nicht die aktuelle Datei "
              u"als Standardbuchdatei eingerichtet haben (siehe Menü/Datei)."));
    const int row = m_ui->BLV1->selectedRow();
    if (row < 0)
        return;
    TBuchSatz *set = BuchSatzOfRow(g, m_ui->BLV1->row(row));
    if (!set || !hooks.bearbeiteBuchsatz)
        return;
    bool geaendert = false;
    // The signature shown before editing, compared afterwards to see whether the set was renamed.
    const QString caption = m_ui->BLV1->row(row).texts.value(0);
    if (hooks.bearbeiteBuchsatz(*set, geaendert)) {
        // The dialog may have refilled the lists: look the set up again.
        set = nullptr;
        const int r = m_ui->BLV1->selectedRow();
        if (r >= 0)
            set = BuchSatzOfRow(g, m_ui->BLV1->row(r));
        // A renamed set refills the list selecting its new signature, so its row is found again
        // under that name.
        if (set && caption != set->Signatur) {
            FillBuchsatzList(set->Signatur);
            m_ui->BLV1->makeVisible(m_ui->BLV1->selectedRow());
        }
        const int sel = m_ui->BLV1->selectedRow();
        // Title and remark are written into the selected row in place.
        if (set && sel >= 0) {
            m_ui->BLV1->listModel()->setText(sel, 1, set->Titel);
            m_ui->BLV1->listModel()->setText(sel, 2, set->Bemerkung);
        }
        UpdateBuchsatzMenus();
    }
    // geaendert is set by the hook; when it is true the loan list is built again.
    if (geaendert)
        FillAusleiheList();
    m_ui->BLV1->setFocus();
}

void TFMain::LVBueDblClick(ReportListView *list) {
    // Only a single selected row opens anything.
    if (list->selectedCount() != 1)
        return;
    const int row = list->selectedRow();
    const ListRow r = list->row(row);
    // Special-entry rows occur in LVBue only; any result of their dialog other than Cancel refills
    // the loans.
    if (list == m_ui->LVBue && IsSonderRow(r)) {
        const TSoEintrag *e = SoEintragOfRow(g, r);
        if (e && ShowSoEintr(e->Id) != DeskResult::Cancel)
            FillAusleiheList();
        return;
    }
    TExemplar *copy = ExemplarOfRow(g, r);
    if (!copy || !hooks.exemplarEigenschaften)
        return;
    // Properties open read-only when g.KommBearbErlauben is false; a returned comment is trimmed
    // into column 3.
    if (auto comment = hooks.exemplarEigenschaften(*copy, !g.KommBearbErlauben))
        list->listModel()->setText(row, 3, comment->trimmed());
}

int TFMain::ShowSoEintr(quint16 id) {
    // The hook takes precedence; otherwise the dialog uses the desk's services, so m_desk must
    // exist.
    if (hooks.sonderEintrag)
        return hooks.sonderEintrag(id);
    return ShowSoEintrDialog(m_desk->logic().services(), id, this,
                             [this](TExemplar *copy) { ShowExemplarReadOnly(copy); });
}

void TFMain::ShowExemplarReadOnly(TExemplar *copy) {
    if (copy && hooks.exemplarEigenschaften)
        hooks.exemplarEigenschaften(*copy, true);
}

void TFMain::BuAnzSort1Click(bool descending) {
    ReportListView *lv = m_ui->LVSchue;
    // An empty list is left alone.
    if (lv->rowCount() == 0)
        return;
    ReportListModel *m = lv->listModel();
    // Book counts per person number go into each row's key only for this sort and are set back to
    // 0 afterwards; a person without an entry counts 0.
    const QHash<int, int> counts = BuecherAnzahlen(g);
    for (int i = 0; i < m->rowCount(); ++i)
        m->rowRef(i).key.count = counts.value(m->row(i).key.schueler);
    // Column -1 with all factors -1 marks no column as current after this sort.
    m_schuelerSort.column = -1;
    m_schuelerSort.factors = {-1, -1, -1};
    setHourglass(true);
    {
        BusyGuard busy(*this);
        lv->deselectAll();
        m->applyOrder(SortOrderLVSchue(g, m->rows(), descending ? 0x104 : 4, m_schuelerSort));
    }
    // Outside the BusyGuard, so selecting the first row in the new order reaches LVSchueSelectItem
    // and the desk.
    lv->selectRow(0);
    lv->setFocus();
    lv->makeVisible(0);
    for (int i = 0; i < m->rowCount(); ++i)
        m->rowRef(i).key.count = 0;
    setHourglass(false);
}

// --- DeskHost ---

TSchueler *TFMain::selectedPerson() const {
    const int row = m_ui->LVSchue->selectedRow();
    return row >= 0 ? SchuelerOfRow(g, m_ui->LVSchue->row(row)) : nullptr;
}

bool TFMain::selectSchuelerByNummer(const QString &nummerText) {
    // Under a BusyGuard, a match found by number does not run the desk's selection handler.
    BusyGuard busy(*this);
    return SelectSchuelerByNummer(nummerText, m_ui->LVSchue);
}

void TFMain::selectPerson(std::optional<int> nummer) {
    BusyGuard busy(*this);
    // No number, or a number with no row, clears the selection.
    const int row = nummer ? schuelerRowOf(*nummer) : -1;
    if (row < 0) {
        m_ui->LVSchue->deselectAll();
        return;
    }
    m_ui->LVSchue->selectRow(row);
    m_ui->LVSchue->makeVisible(row);
}

int TFMain::schuelerRowOf(int nummer) const {
    // Linear search by person number; -1 when the person is not shown.
    const auto &rows = m_ui->LVSchue->listModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key.schueler == nummer)
            return int(i);
    return -1;
}

void TFMain::typeAheadToPersonList(QChar ch) {
    m_ui->LVSchue->setFocus();
    // Key code 0 with the character as text, sent synchronously to the person list after it takes
    // the focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(m_ui->LVSchue, &press);
}

void TFMain::focusPersonList() {
    m_ui->LVSchue->setFocus();
}

QList<LoanRowRef> TFMain::selectedLoanRows() const {
    QList<LoanRowRef> out;
    // One reference per selected loan row, in the order selectedRows gives; the id is cut to 16
    // bits.
    for (int row : m_ui->LVBue->selectedRows()) {
        const ListRow &r = m_ui->LVBue->row(row);
        LoanRowRef ref;
        ref.sonder = r.key.kind == ListRowKey::SoEintrag;
        ref.signatur = r.key.signatur;
        ref.nummer = r.key.exemplar;
        ref.id = quint16(r.key.id);
        out.append(ref);
    }
    return out;
}

void TFMain::selectLoanRow(const QString &signatur, int nummer) {
    BusyGuard busy(*this);
    const auto &rows = m_ui->LVBue->listModel()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key.kind == ListRowKey::Exemplar && rows[i].key.signatur == signatur &&
            rows[i].key.exemplar == nummer) {
            m_ui->LVBue->selectRow(int(i), false);
            m_ui->LVBue->makeVisible(int(i));
            return;
        }
}

void TFMain::clearLoanSelection() {
    BusyGuard busy(*this);
    m_ui->LVBue->deselectAll();
}

void TFMain::setLoanMultiSelect(bool on) {
    BusyGuard busy(*this);
    m_ui->LVBue->setMultiSelect(on);
}

bool TFMain::loanListFocused() const {
    return m_ui->LVBue->hasFocus();
}

void TFMain::clearBookSetSelection() {
    BusyGuard busy(*this);
    m_ui->BLV1->deselectAll();
}

void TFMain::setSonderPageVisible(bool visible) {
    // The page goes away under the user's eyes: the person page takes its place.
    if (!visible && m_ui->PC->currentWidget() == m_ui->TS6)
        m_ui->PC->setCurrentWidget(m_ui->TS2);
    m_ui->PC->setTabVisible(m_ui->PC->indexOf(m_ui->TS6), visible);
}

void TFMain::sondereintraegeRemoved(const QList<quint16> &ids) {
    BusyGuard busy(*this);
    ReportListModel *m = m_ui->LVBue->listModel();
    // Runs from the last row down, so removing a row does not shift rows still to be checked.
    for (int r = m->rowCount() - 1; r >= 0; --r)
        if (m->row(r).key.kind == ListRowKey::SoEintrag && ids.contains(quint16(m->row(r).key.id)))
            m->removeRowAt(r);
}

bool TFMain::deskPageActive() const {
    return m_ui->PC->currentWidget() == m_ui->TS2;
}

// Without its temporary file a booking would live in memory only until the
// next save: the data file is saved at once instead. When that save fails
// too, the user learns at once that the booking is kept nowhere else. When
// the temporary file is refused (the user has been told why, or the test
// phase keeps nothing), a save would be refused for the same reason: the
// booking stays unsaved, and the idle save tries again.
void TFMain::saveTemp(const TBuchSatz &b) {
    saveInstead(m_files->SaveTempFile(b));
}

void TFMain::saveSonderTemp() {
    saveInstead(m_files->SaveSonderTempFile());
}

void TFMain::saveInstead(DataFileController::TempWrite written) {
    // Returns unless the temporary file failed; after that, a save that succeeds, or one that
    // leaves nothing modified, needs no message.
    if (written != DataFileController::TempWrite::Failed || SaveWithBackups() || !g.Modified)
        return;
    m_s.prompts->message({kBookingOnlyInMemory, S(u"Nicht gespeichert"), MsgIcon::Warning,
                          MsgButtons::Ok, MsgButton::None});
}

void TFMain::restartTimer() {
    m_timer->Restart();
}

void TFMain::enableTimer() {
    m_timer->SetEnabled(true);
}

void TFMain::setLetzteAktion(const QString &text) {
    // Wide mode gives panel 0 the status bar's width for the text.
    SetStatusBarMode(true);
    m_panels[0]->setText(S(u"Letzte Aktion: ") + text);
}

int TFMain::showIrrtum(IrrtumLogic &logic) {
    return dialogs().showIrrtum(this, logic);
}

void TFMain::showSonderRueck(SonderRueckLogic &logic) {
    dialogs().showSonderRueck(this, logic);
}

PendingAnswer TFMain::askPendingInput(int tag, const QString &aktion) {
    return dialogs().askPendingInput(this, tag, aktion);
}

void TFMain::processEvents() {
    // User input stays queued, so clicks and keys do not act while a longer operation is still
    // running.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
