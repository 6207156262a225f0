#pragma once
// "Barcode für Schülernummer erzeugen": previews the barcode of a borrower
// number and saves it, or a numbered series, as metafile pictures. The rules
// are SchuelerBarcodeBild's.

#include <QDialog>
#include <QImage>

#include <memory>

class Help;
class Prompts;
class SchuelerBarcodeBild;

namespace Ui {
class TFSchueBarcode;
}

class TFSchueBarcode : public QDialog {
    Q_OBJECT
public:
    TFSchueBarcode(SchuelerBarcodeBild &bild, Prompts &prompts, Help &help,
                   QWidget *parent = nullptr);
    ~TFSchueBarcode() override;

    Ui::TFSchueBarcode *ui() const { return m_ui.get(); }
    // The picture shown in Image1.
    QImage previewImage() const { return m_preview; }

    void FormShow();
    void Edit1Change();
    void Edit2Change();
    void CheckBox2Click();
    void Button1Click();

    static constexpr int kHelpContext = 7146;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::unique_ptr<Ui::TFSchueBarcode> m_ui;
    SchuelerBarcodeBild &m_bild;
    Prompts &m_prompts;
    Help &m_help;
    QImage m_preview;
};
