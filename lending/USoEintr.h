#pragma once
// One special entry in detail: comment edit, copy properties, delete.

#include "lending/SpecialEntries.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFSoEintr;
}

class TFSoEintr : public QDialog {
    Q_OBJECT
public:
    TFSoEintr(SoEintrLogic &logic, QWidget *parent = nullptr);
    ~TFSoEintr() override;
    // 2 nothing deleted, 6 the entry (and its partner) deleted, 7 only the entry deleted.
    int run();

    // The copy-comment dialog, read-only, for an existing copy (the main window's).
    std::function<void(TExemplar *)> showExemplar;
    // Asks for the new conflict comment; nullopt when cancelled. Default: an input box.
    std::function<std::optional<QString>(const QString &caption, const QString &text)> inputComment;

private:
    void FormActivate();
    void bEditCommentClick();
    void Button1Click();
    std::unique_ptr<Ui::TFSoEintr> ui;
    SoEintrLogic &logic;
};
