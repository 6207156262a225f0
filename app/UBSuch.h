#pragma once
// TFBSuch: finds a book set by the beginning of its signature, by words of
// title and author, or by words of its remark (one criterion at a time).
// Also the choosing dialog of other windows: Choose() with a preset.

#include <QDialog>

#include <memory>
#include <optional>

class TGlobals;

namespace Ui {
class TFBSuch;
}

class TFBSuch : public QDialog {
    Q_OBJECT
public:
    explicit TFBSuch(TGlobals &g, QWidget *parent = nullptr);
    ~TFBSuch() override;

    Ui::TFBSuch *ui() const { return m_ui.get(); }

    // Preset and result: the chosen set's signature, empty for none.
    QString SelectedBuchSatz;
    // Preselect the preset on the next activation.
    bool KeepSelection = false;
    // The dialog sets its fields itself: no new search.
    bool Aktualisierung = false;

    // Shows the dialog modally; the chosen set's signature on Ok (nullopt when
    // cancelled or none chosen). With a preset its row is preselected.
    std::optional<QString> Choose(const QString &presetSignatur = QString());
    void FillList();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void FormActivate();
    void fieldChanged(int field);
    void rowClicked();
    void Button2Click();
    void updateButton();

    std::unique_ptr<Ui::TFBSuch> m_ui;
    TGlobals &g;
};
