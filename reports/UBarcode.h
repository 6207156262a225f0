#pragma once
// "Barcode-Etiketten für LQT drucken": choose a book set and a range of copy
// numbers, set up the label sheet, print the labels; opens the borrower
// barcode pictures. The state and rules are BarcodeEtiketten's, which lives
// longer than one showing of the window.

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class BarcodeEtiketten;
class Help;
class Prompts;
class PrintTarget;
class SchuelerBarcodeBild;
class TGlobals;

namespace Ui {
class TFBarcode;
}

// The book-set search in its choosing mode: gets the signature of the set
// chosen so far (empty: none) and gives the signature chosen with "Ok"
// (empty: none), nullopt when cancelled.
using BuchsatzWahl = std::function<std::optional<QString>(const QString &preset)>;

class TFBarcode : public QDialog {
    Q_OBJECT
public:
    TFBarcode(BarcodeEtiketten &logic, SchuelerBarcodeBild &bild, TGlobals &g, Prompts &prompts,
              Help &help, PrintTarget &target, BuchsatzWahl waehle, QWidget *parent = nullptr);
    ~TFBarcode() override;
    Ui::TFBarcode *ui() const { return m_ui.get(); }

    void FormShow();
    void FormHide();
    void ShowLayout();
    void BitBtn1Click();
    void SpeedButton2Click();
    void BitBtn2Click();
    void BitBtn4Click();

    static constexpr int kHelpContext = 7145;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showRange();
    std::unique_ptr<Ui::TFBarcode> m_ui;
    BarcodeEtiketten &m_logic;
    SchuelerBarcodeBild &m_bild;
    TGlobals &m_g;
    Prompts &m_prompts;
    Help &m_help;
    PrintTarget &m_target;
    BuchsatzWahl m_waehle;
    bool m_shown = false;
};
