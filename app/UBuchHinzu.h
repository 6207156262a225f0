#pragma once
// TFBuchHinzu "Neuer Buchsatz": the data of one new book set. Made for each
// use; it creates nothing itself (BookSet::CreateBuchSatz does, on Ok).

#include "app/BookSetCommands.h"

#include <QDialog>

#include <memory>

class Help;
class QLineEdit;

namespace Ui {
class TFBuchHinzu;
}

class TFBuchHinzu : public QDialog {
    Q_OBJECT
public:
    explicit TFBuchHinzu(const TGlobals &g, QWidget *parent = nullptr);
    ~TFBuchHinzu() override;

    Ui::TFBuchHinzu *ui() const { return m_ui.get(); }
    // What the fields hold (for the creation after Ok).
    BookSet::NewSetData data() const;
    bool RangeValid() const;
    // F1 opens the dialog's help topic when set.
    Help *help = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void FormActivate();
    void Edit1Change();
    void Edit1Exit();
    void Edit3Change();
    void Edit3Exit(QLineEdit *edit);
    void focusField(QWidget *w);
    bool handleKey(QObject *obj, int key);

    const TGlobals &g;
    std::unique_ptr<Ui::TFBuchHinzu> m_ui;
    bool m_activated = false;
};
