#pragma once
// The reports family in the main window: the reports page on TS4, the items
// of the "Berichte" menu and of "Datei" > "Drucken ...", page and printer
// setup, and the print items of the lists' popups. Other families reach the
// commands through reportMenusOf(main).

#include "reports/ReportCommands.h"

#include <QObject>

class QAction;
class QMenu;
class TFBerichte;
class TFMain;

class ReportMenus : public QObject {
    Q_OBJECT
public:
    explicit ReportMenus(TFMain &main);

    TFBerichte *page() const { return m_page; }
    ReportEnv env();

    // --- menu jumps: bring TS4 to the front (as the user would), then the page ---
    bool showReportsPage();
    void BSch1Click(const QString &itemName);
    void BABClick();
    void BBu1Click(const QString &itemName);
    void BerListe0Click(const QString &itemName);
    void Inventurlisten1Click();

    // --- print commands (also for the popups and dialogs of other families) ---
    void S1r1Click();
    void DruEinr1Click();
    // Person list popup: "Liste aller Personen drucken ..." and the selected person's loans.
    void SLK1Click();
    void DruSA1Click();
    // Book list popup and the copy list popup.
    void ListeDr1Click();
    void Inventurliste2Click();
    void Dru1Click();
    // Opening the copy list's popup: the copy items need a selected copy.
    void PMAuslBPopup(QMenu *menu);
    // The book-set dialog's "Exemplarliste drucken ..." (ExDru1): refused while
    // the dialog holds changes not taken over, else TFFrage3 for the copies in
    // the order the dialog shows them.
    void ExDru1Click(QWidget *parent, bool ungespeicherteAenderungen,
                     const QList<const TExemplar *> &gezeigt);
    // Adds the report items to a popup of the main window by its object name
    // (PMSchu1, PMAuslS, PMBu1, PMAuslB); other menus are left alone.
    void addPopupItems(QMenu *menu);

    // In place of the modal option dialogs (tests): unset shows TFFrage2 / runs TFFrage3.
    std::function<std::optional<Frage2Antwort>()> frage2;

private:
    QAction *action(QMenu *menu, const QString &name, const QString &text,
                    std::function<void()> handler);
    void setUpMenus();

    TFMain &m;
    TFBerichte *m_page = nullptr;
};

// Builds the family into the window (called once from its set-up).
void installReportMenus(TFMain &main);
ReportMenus *reportMenusOf(TFMain &main);
