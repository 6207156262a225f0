#pragma once
// Typing in the main window's person list (LVSchue) and book-set list
// (BLV1): the keys go to the GUI-free type-ahead rules, and this object
// carries out what they decide (select a row, beep, hand a scan to the desk,
// open a copy's properties or the book-set dialog).

#include "app/TypeAhead.h"

#include <QObject>

class QKeyEvent;
class TFMain;

class MainTypeAhead : public QObject {
    Q_OBJECT
public:
    explicit MainTypeAhead(TFMain &w);

    PersonTypeAhead person;
    BookSetTypeAhead bookSets;

    // The handlers of the two lists (key down runs before the character).
    bool LVSchueKeyPress(QKeyEvent *e);
    void LVSchueKeyUp(QKeyEvent *e);
    void LVSchueExit();
    bool SLV1KeyPress(QKeyEvent *e);
    void SLV1KeyUp(QKeyEvent *e);
    void SLV1Exit();
    void BLV1MouseDown();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    QString &lbSuch();
    void showLbSuch();
    // Opens the properties of copy `nummer` of the selected set (none: nothing).
    void openCopy(int nummer);
    TFMain &w;
    QString m_noDesk; // the buffer when the window has no desk
};

MainTypeAhead *installTypeAhead(TFMain &w);
