#pragma once
// The small dialogs of the label window: the copy range (TFAuswahl), the
// label page setup (TFEinricht) and the label margins in millimetres
// (TFBarcodeRand). The rules are in BarcodeEtiketten.

#include <QDialog>

#include <memory>
#include <utility>

class Prompts;
class TBuchSatz;
class TGlobals;

namespace Ui {
class TFAuswahl;
class TFEinricht;
class TFBarcodeRand;
} // namespace Ui

// "Etiketten für ...": first and last copy number of the labels.
class TFAuswahl : public QDialog {
    Q_OBJECT
public:
    TFAuswahl(const TBuchSatz &set, Prompts &prompts, QWidget *parent = nullptr);
    ~TFAuswahl() override;
    Ui::TFAuswahl *ui() const { return m_ui.get(); }
    // The range confirmed with "Ok".
    std::pair<int, int> Bereich() const { return m_bereich; }

    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<Ui::TFAuswahl> m_ui;
    const TBuchSatz &m_set;
    Prompts &m_prompts;
    std::pair<int, int> m_bereich{-1, -1};
};

// "Seite einrichten": start field, columns and rows, and the margins.
class TFEinricht : public QDialog {
    Q_OBJECT
public:
    TFEinricht(TGlobals &g, Prompts &prompts, QWidget *parent = nullptr);
    ~TFEinricht() override;
    Ui::TFEinricht *ui() const { return m_ui.get(); }

    // Presets the spin fields.
    void Preset(int spalten, int zeilen, int startSpalte, int startZeile);
    int Spalten() const;
    int Zeilen() const;
    int StartSpalte() const;
    int StartZeile() const;

    void FormShow();
    // "ändern ...": the margins in millimetres.
    void Button1Click();
    // "Ok": closes when the numbers keep to their limits; otherwise says which
    // range is allowed and goes back to the field.
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<Ui::TFEinricht> m_ui;
    TGlobals &m_g;
    Prompts &m_prompts;
};

// "Seitenränder für Etiketten einstellen".
class TFBarcodeRand : public QDialog {
    Q_OBJECT
public:
    explicit TFBarcodeRand(QWidget *parent = nullptr);
    ~TFBarcodeRand() override;
    Ui::TFBarcodeRand *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TFBarcodeRand> m_ui;
};
