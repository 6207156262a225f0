#pragma once
// The "Extras" page in the main window: its review-list widget on page TS5,
// what the page needs from the window, and the menu items that jump to a
// review list ("Extras" and "Datei" > "Drucken ...").

#include "reports/ReviewLists.h"

#include <QString>

class QAction;
class TFMain;
class TFPruefPage;

class ReviewCommands : public PruefHost {
public:
    explicit ReviewCommands(TFMain &w);
    TFPruefPage *page() const { return m_page; }

    // Page changes of the main window.
    void PageEnter();
    void PageLeave();
    // Records were replaced or deleted: the shown list is built again.
    void DataChanged();

    // Menu jumps; the digit of the item's name picks the list.
    void ExSch1Click(const QString &name);
    void ExBu1Click(const QString &name);
    void Ex1Click();
    void Existenz1Click();

    // --- PruefHost ---
    QList<int> personOrder() const override;
    bool ensureStandardFile() override;
    void saveWithBackups() override;
    void refillPersonList() override;
    void showExemplar(TExemplar &copy, bool nurLesen) override;
    void deletePerson(int nummer) override;
    void copiesChanged() override;

private:
    // Brings page TS5 to the front as the user's click would; false when refused.
    bool showPage();
    QAction *action(const QString &name, const QString &text, const QString &menu);
    TFMain &w;
    TFPruefPage *m_page = nullptr;
};

std::unique_ptr<ReviewCommands> installReviewCommands(TFMain &w);
