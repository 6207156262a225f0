#pragma once
// TFMain: the main window. It carries the start-up after the single-instance
// check (start password, layout, settings, the standard data file, the
// recovery of temporary files), the four lists of borrowers, book sets, lent
// copies and loans, the status bar, and the close path (pending desk input,
// the save, the layout written back).
//
// The window is the host of the data-file controller (open, save, backups)
// and of the lending desk. Dialogs of other parts are reached through
// MainDialogs and the hooks in MainHooks, so tests can script them.

#include "app/MainLists.h"
#include "lending/DeskHost.h"
#include "records/DataFileController.h"
#include "records/Passwords.h"
#include "reports/BogenDruck.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FileOps;
class Help;
class KursDesk;
class PageChangeGuard;
class Printers;
class PrintDevice;
class PrintTarget;
class Prompts;
class QLabel;
class QMenu;
class QSplitter;
class SettingsStore;
class Sound;
class TGlobals;
class TMTimer;
class TFDesk;
class TFSoPage;
class ReportListView;
class ReviewCommands;
struct ReportEnv;

namespace Ui {
class TFMain;
}

// The modal questions of the start and of the data-file commands. The
// program shows its real dialogs; tests answer them.
class MainDialogs {
public:
    virtual ~MainDialogs() = default;
    // TFFrage1 "Standard-Buchdatei neu einrichten?".
    virtual Frage1Result askFrage1(QWidget *parent, const Frage1Texts &texts) = 0;
    // TFTemp: with `takeOver` the user may change the rows' check marks,
    // else they are only listed; true on OK.
    virtual bool askTempFiles(QWidget *parent, QList<TempFileEntry> &rows, const QString &label1,
                              const QString &label2, bool takeOver) = 0;
    // TFHinweisSp "Daten werden gespeichert ...": shown without activation, and hidden.
    virtual void showSavingNotice(bool visible) = 0;
    // The desk's dialogs: FIrrtum (1, 2 or 6), FSonderRueck, FEinzlCloseQu.
    virtual int showIrrtum(QWidget *parent, IrrtumLogic &logic) = 0;
    virtual void showSonderRueck(QWidget *parent, SonderRueckLogic &logic) = 0;
    virtual PendingAnswer askPendingInput(QWidget *parent, int tag, const QString &aktion) = 0;
};

// Commands of other parts that the lists lead to. Unset hooks do nothing.
struct MainHooks {
    // The book-set dialog (FBearbB) for a set; true on OK. `geaendert` tells
    // whether copies were changed (TFBearbB.Geaendert).
    std::function<bool(TBuchSatz &set, bool &geaendert)> bearbeiteBuchsatz;
    // The copy properties (FExmplCmmt); the new comment on OK.
    std::function<std::optional<QString>(TExemplar &copy, bool nurLesen)> exemplarEigenschaften;
    // In place of the special-entry dialog FSoEintr (by entry id): 2 nothing
    // deleted, 6 or 7 deleted. Unset: the program's dialog.
    std::function<int(quint16 id)> sonderEintrag;
    // The person dialog for the selected person (SHinzuClick with SB2).
    std::function<void()> personBearbeiten;
    // The page-change handler of the pages (PCChange): after the user's page
    // changes, not after the program's own.
    std::function<void(int page)> pageChanged;
    // Before the user leaves page `from` (after the window's own rules
    // allowed it): false keeps the page.
    std::function<bool(int from)> pageChanging;
    // The reports page at the first activation: before the settings are read
    // (PC2 on TabSheet1, LBuchsatzAnzahl, the tab stops of LB4 and LB0) and
    // after (the caption of RGr3's item 1 from JgStart).
    std::function<void()> reportsBeforeSettings;
    std::function<void()> reportsAfterSettings;
    // Barcode labels: the book-set search (TFBSuch) in its choosing mode, given
    // the signature chosen so far; the chosen signature on Ok (empty: none),
    // nullopt when cancelled.
    std::function<std::optional<QString>(const QString &preset)> buchsatzWaehlen;
    // Group desks: the grade-year sheet of one set (PrintJahrgangsausleihe
    // with the grade-year text and the set's signature; an empty signature
    // prints every member of the grade year without a set); what became of
    // the print. Unset: the course desk hides its print item.
    std::function<BogenDruck(const QString &jahrgang, const QString &signatur)>
        printJahrgangsausleihe;
    // Persons: the single deletion of the selected person (SchuelerLoeschenClick),
    // the book-set search choosing a set (the chosen signature, nullopt when
    // cancelled) and the person search (the chosen number).
    std::function<void()> schuelerLoeschen;
    std::function<std::optional<QString>(const QString &presetSignatur)> chooseBuchSatz;
    std::function<std::optional<int>()> chooseSchueler;
    // --- reports ---
    // Before the user leaves page `from` (after the desk allowed it).
    std::function<void(int from)> pageLeaving;
    // The person search (TFSSuch) for the reports page: the chosen borrower
    // number, nullopt when cancelled.
    std::function<std::optional<int>()> personSuchen;
    // Group desks, the class desk: the class sheet of a set (PrintKlassenausleihe
    // with the class label and the set's signature; an empty signature prints
    // the sheet without a set, every member with empty copy columns) and the
    // list of the persons just lent to in a grade year (PrintAktuelleAusleihe
    // with the title, the persons' numbers, each once, and the signature);
    // what became of the print. Unset: the desk hides the item.
    // In grade-year mode the class desk's sheet is printJahrgangsausleihe.
    std::function<BogenDruck(const QString &klasse, const QString &signatur)> printKlassenausleihe;
    std::function<BogenDruck(const QString &titel, const QList<int> &personen,
                             const QString &signatur)>
        printAktuelleAusleihe;
};

// What the window works with. Every pointer must outlive the window.
struct MainServices {
    TGlobals *g = nullptr;
    Prompts *prompts = nullptr;
    SettingsStore *settings = nullptr;
    Sound *sound = nullptr;
    Help *help = nullptr;
    Printers *printers = nullptr;
    MainDialogs *dialogs = nullptr;     // nullptr: the program's own dialogs
    FileOps *fileOps = nullptr;         // nullptr: the real file system
    PrintTarget *printTarget = nullptr; // nullptr: the system's printers (PDF without one)
    QStringList args;                   // command-line arguments (without the program)
};

class TFMain : public QMainWindow, public DataFileHost, public DeskHost {
    Q_OBJECT
public:
    explicit TFMain(const MainServices &services, QWidget *parent = nullptr);
    ~TFMain() override;

    Ui::TFMain *ui() const { return m_ui.get(); }
    TGlobals &globals() const { return g; }
    DataFileController &files() { return *m_files; }
    // The two passwords, read at creation.
    TPasswoerter &passwoerter() { return m_pw; }
    MainHooks hooks;

    // --- services shared with the command families ---
    Prompts &prompts() const { return *m_s.prompts; }
    SettingsStore &settingsStore() const { return *m_s.settings; }
    Sound &sound() const { return *m_s.sound; }
    Help &help() const { return *m_s.help; }
    // Group desks: the command-line arguments (without the program).
    const QStringList &arguments() const { return m_s.args; }
    PrintTarget &printTarget() const { return *m_s.printTarget; }
    PrintDevice &printDevice() const { return *m_printDevice; }
    // The program state with the printer and the prompts, for print jobs.
    ReportEnv *reportEnv() override { return m_reportEnv.get(); }
    // Review lists: the "Extras" page and its menu items.
    ReviewCommands *reviewCommands() const { return m_review.get(); }
    // The captions of the class-lending group on TS1 from JahrgangsAusleihe.
    void UpdateKlassenausleiheHinweis();
    // --- options ---
    FileOps &fileOps() const { return *m_s.fileOps; }
    // The year-end captions that name the leavers' grade (JgEnde + 1).
    void UpdateGradeCaptions();

    // --- lifecycle ---
    // Reads the passwords and asks the start password; false: the program ends.
    bool FormCreate();
    // Runs the first activation now unless it ran already.
    void runFirstActivation();
    bool firstActivationDone() const { return m_activated; }
    void MIEndClick() { close(); }
    // Connects a menu command. Items without a command stay hidden.
    void wire(QAction *action, std::function<void()> handler);
    void Hi1Click();
    // "Personen aus Datei importieren ..." (ImpNeuS, SchImp1).
    void ImpNeuSClick();
    // Group desks: "Ausleihe" (Button2) and "Rückgabe" (Button3) of the course desk.
    void Button2Click(bool ausleihe);
    KursDesk &kursDesk() { return *m_kurs; }

    // --- pages ---
    // Before the user leaves page `from`: false keeps the page.
    bool PCChanging(int from);
    // After the user changed to page `index` (menus, focus, page set-up).
    void PCChange(int index);
    PageChangeGuard *pageGuard() const { return m_pageGuard; }
    // A user's command (menu item, popup, button) brings `page` to the front:
    // the same page change as a click on its tab, with its questions. True
    // when `page` is the active page afterwards; false when the user stays
    // where he is (the command then does not go on).
    bool showPageForCommand(QWidget *page);

    // --- the save of the program ---
    bool SaveWithBackups();
    bool EnsureStandardFile();
    bool CheckPendingInput(int reason);
    // TMTimer.Restart and Timer1 enabled.
    void restartAutosave();
    // The autosave timer's event (TMTimer.Timer1Timer).
    void Timer1Timer();
    bool autosaveActive() const;
    // Holds a pending autosave back (true) while the window waits with
    // timers running; false starts it again with its full interval.
    void holdAutosave(bool hold);

    // --- lists ---
    void FillSchuelerList(quint16 selectNummer);
    void RefillSchuelerListSorted(quint16 selectNummer);
    void ResetSchuelerSort();
    void FillAusleiheList();
    void FillBuchsatzList(const QString &selectSignatur);
    void FillExemplarList();
    void SetStatusBarMode(bool wide);
    void UpdatePersonMenus();
    void UpdateBuchsatzMenus();
    bool SondereintraegeExist(const QString &signatur) const;
    void DeleteSondereintraegeOfSignatur(const QString &signatur);
    void ResetSortStates();

    // --- list events ---
    void LVSchueColumnClick(int column);
    void BLV1ColumnClick(int column);
    void BLV2ColumnClick(int column);
    void BLV1SelectItem();
    void LVSchueSelectItem();
    void LVBueSelectItem();
    void BLV1DblClick();
    void LVSchueDblClick();
    void LVBueDblClick(ReportListView *list);
    void BBestandClick();
    void BuAnzSort1Click(bool descending);
    // FSoEintr for one entry (by id); 2 nothing deleted, 6 or 7 deleted.
    int ShowSoEintr(quint16 id);
    // The copy properties, read-only (FExmplCmmt with NurLesen).
    void ShowExemplarReadOnly(TExemplar *copy);

    // --- status bar ---
    QString statusPanelText(int i) const;
    int statusPanelWidth(int i) const;

    // --- sort states (for the fills and the tests) ---
    const ListSortState &schuelerSort() const { return m_schuelerSort; }
    const ListSortState &buchSort() const { return m_buchSort; }
    const ListSortState &exemplarSort() const { return m_exemplarSort; }
    bool Busy() const { return m_busy; }

    // The desk's tab as restored from the layout (0 lending, 1 return).
    int deskTab() const;
    TFDesk *desk() const { return m_desk; }
    // The special-entry page on TS6.
    TFSoPage *soPage() const { return m_soPage; }
    // The layout record "design" (72 bytes) as it was read or will be written.
    const QByteArray &design() const { return m_design; }

    // --- DataFileHost ---
    void setWindowTitle(const QString &title) override { QMainWindow::setWindowTitle(title); }
    void setStatusText(const QString &text) override;
    void setStatusBarWide(bool wide) override { SetStatusBarMode(wide); }
    void setHourglass(bool on) override;
    void setStandardFileItemsVisible(bool visible) override;
    void showDeskPage() override;
    void refreshReportsPage() override;
    void refillLists() override;
    Frage1Result askFrage1(const Frage1Texts &texts) override;
    bool askAdminPassword() override;
    bool askTempFiles(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                      bool takeOver) override;

    // --- DeskHost ---
    TSchueler *selectedPerson() const override;
    bool selectSchuelerByNummer(const QString &nummerText) override;
    void selectPerson(std::optional<int> nummer) override;
    void typeAheadToPersonList(QChar ch) override;
    void focusPersonList() override;
    void fillAusleiheList() override { FillAusleiheList(); }
    QList<LoanRowRef> selectedLoanRows() const override;
    void selectLoanRow(const QString &signatur, int nummer) override;
    void clearLoanSelection() override;
    void setLoanMultiSelect(bool on) override;
    bool loanListFocused() const override;
    void clearBookSetSelection() override;
    void setSonderPageVisible(bool visible) override;
    void sondereintraegeRemoved(const QList<quint16> &ids) override;
    bool deskPageActive() const override;
    void saveTemp(const TBuchSatz &b) override;
    void saveSonderTemp() override;
    void saveWithBackups() override { SaveWithBackups(); }
    void restartTimer() override;
    void enableTimer() override;
    void setLetzteAktion(const QString &text) override;
    int showIrrtum(IrrtumLogic &logic) override;
    void showSonderRueck(SonderRueckLogic &logic) override;
    PendingAnswer askPendingInput(int tag, const QString &aktion) override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    class BusyGuard;
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void setUpLists();
    void setUpDesk();
    void setUpStatusBar();
    void applyPanelWidths();
    void setUpMenus();
    void hideUnwiredActions();
    void widenColumn(ReportListView *list, int column, int listWidth);
    int designedListWidth(ReportListView *list) const;
    static void setSplitterFirst(QSplitter *splitter, int width);
    void applyDesignOnShow();
    void fillDesignOnClose();
    void sortSchuelerList(int param);
    void sortList(ReportListView *lv, const std::vector<int> &order);
    // The row of LVSchue that shows this borrower number, -1 with none.
    int schuelerRowOf(int nummer) const;
    MainDialogs &dialogs();
    void refreshReviewList(); // review lists

    std::unique_ptr<Ui::TFMain> m_ui;
    MainServices m_s;
    TGlobals &g;
    std::unique_ptr<MainDialogs> m_ownDialogs;
    std::unique_ptr<FileOps> m_ownFileOps;
    std::unique_ptr<PrintTarget> m_ownPrintTarget;
    std::unique_ptr<PrintDevice> m_printDevice;
    std::unique_ptr<ReportEnv> m_reportEnv;
    std::unique_ptr<ReviewCommands> m_review; // review lists
    // The saving notice is hidden before any message of a save appears.
    std::unique_ptr<Prompts> m_savePrompts;
    bool m_closeNotice = false; // the notice of the save on closing is up
    void hideSavingNotices();
    // A booking's temporary file could not be written: the data file is
    // saved at once, and a failure of both is said.
    void saveInstead(DataFileController::TempWrite written);
    std::unique_ptr<DataFileController> m_files;
    TPasswoerter m_pw;
    QMenu *m_pmSchu1 = nullptr;
    PageChangeGuard *m_pageGuard = nullptr;
    std::array<QLabel *, 4> m_panels{};
    std::array<int, 4> m_panelWidths{220, 150, 180, 50};

    bool m_busy = false;
    bool m_shown = false;
    bool m_activated = false;
    bool m_designRead = false;
    QByteArray m_design;
    int m_hourglass = 0;

    ListSortState m_buchSort{4};
    ListSortState m_schuelerSort{3};
    ListSortState m_exemplarSort{3};
    std::unique_ptr<TMTimer> m_timer;
    int m_autosaveHeld = 0; // nested holds
    bool m_autosaveWasOn = false;

    // The lending desk of page TS2 (set when the desk is embedded).
    TFDesk *m_desk = nullptr;
    TFSoPage *m_soPage = nullptr;
    int m_soSortColumn = 1;                      // remembered sort column of the special-entry list
    int m_deskTab = 0;                           // TabCtrlAuslRueck: 0 lending, 1 return
    std::function<void(int)> m_deskTabChanged;   // TabCtrlAuslRueckChange
    std::function<void()> m_deskReset;           // ResetAuslRueckPanel
    std::function<void()> m_deskClearBookFields; // EdSig and EdNum emptied
    std::function<bool(int)> m_checkPendingInput;  // CheckPendingInput
    std::function<void()> m_deskLVSchueSelectItem; // the desk's person selection
    std::function<void()> m_deskLVBueSelectItem;   // the desk's loan selection
    std::function<void()> m_sonderSortReset;       // special-entry list sort column := 1
    std::unique_ptr<KursDesk> m_kurs;              // group desks: the course desk
};
