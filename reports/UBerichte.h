#pragma once
// The reports page of the main window (page TS4): the page control PC2 with
// its four pages of choices and previews, and the print button. The previews
// and what a print command does are decided in ReportPreviews and
// ReportCommands; this class moves values between them and the controls.

#include "reports/ReportCommands.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Help;
class PrintDevice;
class PrintTarget;
class Prompts;
class QAbstractButton;
class QButtonGroup;
class QListWidget;
class TGlobals;

namespace Ui {
class TFBerichte;
}

// What the page needs from the window that hosts it.
struct BerichteServices {
    TGlobals *g = nullptr;
    Prompts *prompts = nullptr;
    PrintTarget *target = nullptr;
    PrintDevice *dev = nullptr;
    Help *help = nullptr;
    QString schulName = QStringLiteral("Lehrbuch-Bücherei");
    // The person search (TFSSuch): the chosen borrower number, nullopt when cancelled.
    std::function<std::optional<int>()> personSuchen;
    // The book set selected on the books page (BLV1), empty when none.
    std::function<QString()> gewaehlterBuchsatz;
    // Lets pending screen updates run.
    std::function<void()> processEvents;
};

class TFBerichte : public QWidget {
    Q_OBJECT
public:
    explicit TFBerichte(BerichteServices s, QWidget *parent = nullptr);
    ~TFBerichte() override;

    Ui::TFBerichte *ui() const { return m_ui.get(); }
    ReportEnv env();

    // --- the main window's page events ---
    // First activation: before the settings are read, and after.
    void FormActivateVorher();
    void FormActivateNachher();
    // Entering the page (and the page's refill after the data changed).
    void PageEnter();
    // Leaving the page.
    void PageLeave();
    // Another page was entered.
    void OtherPageEntered();

    // --- handlers ---
    void RGClick();
    void C1Change();
    void Edit1Change();
    void SWahlClick();
    void BuildAusleihListe();
    void UpdateEinzelpersonPreview();
    void FillAusleiherPreview();
    void CxFilterClick(int which); // 0 CxK, 1 CxJ, 2 CxS
    void CBKChange(int which);
    void RGr3Click();
    void CBWahlChange();
    void CBWahlDropDown();
    void UpdateKlassenPreview();
    void RG1Click();
    void CmitKlasseClick();
    void LB_4Click();
    void LB_5Click();
    void LB_5SelectAll();
    void CBestandClick();
    void CBFachSigChange();
    void CInventurClick();
    void FillPersonenlistePreview();
    void FillBuchsatzlistePreview();
    void BDruClick();
    // Popup of LBSaetze: the lent sets as a book list.
    void DieseListedrucken1Click(bool mitVerlag);
    void Timer1Timer();
    void setDruckerHinweis(const QString &hint);

    // --- menu jumps (after the main window brought this page to the front) ---
    void BSch1Jump(int d);
    void BABJump();
    void BBu1Jump(int d);
    void BerListe0Jump(int d);
    void Inventurlisten1Jump();

    // The help context of the control or page in front (F1).
    int helpContext() const;

    // --- state read by tests ---
    std::optional<int> berichtSchueler() const { return m_berichtSchueler; }
    bool berichtBusy() const { return m_berichtBusy; }
    int lvbBerichtTag() const { return m_lvbTag; }
    QTimer &timer1() { return m_timer1; }
    static QStringList lines(const QListWidget *list);
    // A radio group's chosen item, -1 with none.
    static int itemIndex(const QButtonGroup *g);
    QButtonGroup *group(const QString &name) const;
    // Selects (marks) rows of a multi-select list as a Ctrl-click does.
    static void mark(QListWidget *list, int row, bool on);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void setUpGroups();
    void connectHandlers();
    void setItemIndex(QButtonGroup *g, int index);
    static void fill(QListWidget *list, const QStringList &lines);
    void fillRows(QListWidget *list, QList<BerichtKey> &keys, const PreviewRows &rows);
    static QList<int> markedRows(const QListWidget *list);
    QList<const TBuchSatz *> saetzeOf(const QList<BerichtKey> &keys, const QList<int> *only) const;
    QList<const TBuchSatz *> lvbSelected() const;
    QList<const TSchueler *> lbPersonen() const;
    void refillLVBBericht();

    std::unique_ptr<Ui::TFBerichte> m_ui;
    BerichteServices m_s;
    QButtonGroup *m_rg = nullptr, *m_rg4 = nullptr, *m_rgr3 = nullptr, *m_rg1 = nullptr,
                 *m_rg2 = nullptr, *m_rg3 = nullptr, *m_rb = nullptr;
    QTimer m_timer1;

    std::optional<int> m_berichtSchueler; // BerichtSchueler by borrower number
    bool m_berichtBusy = false;           // BerichtBusy
    bool m_optionenSperre = false;        // OptionenSperre
    int m_lvbTag = 0;                     // the Tag of LVBBericht
    EinzelpersonPreview m_einzel;
    // Keys of the rows of LB, LB4, LBSaetze and LB_5.
    QList<BerichtKey> m_lbKeys, m_lb4Keys, m_saetzeKeys, m_lb5Keys;
};
