/*
 * Each function builds one desk dialog on the stack over `parent`, runs it and returns its result.
 * The dialog lives only for the call.
 */
#include "lending/DeskDialogs.h"

#include "lending/UEinzlCloseQu.h"
#include "lending/UIrrtum.h"
#include "lending/USoEintr.h"
#include "lending/USonderRueck.h"

int ShowIrrtumDialog(IrrtumLogic &logic, QWidget *parent) {
    TFIrrtum d(logic, parent);
    return d.run();
}

void ShowSonderRueckDialog(SonderRueckLogic &logic, QWidget *parent) {
    TFSonderRueck d(logic, parent);
    d.run();
}

PendingAnswer ShowPendingInputDialog(int tag, const QString &aktion, QWidget *parent) {
    TFEinzlCloseQu d(parent);
    return d.ask(tag, aktion);
}

int ShowSoEintrDialog(DeskServices &s, quint16 id, QWidget *parent,
                      const std::function<void(TExemplar *)> &showExemplar) {
    // The entry's logic is built here from the services and the id, and it lasts only as long as
    // the dialog that uses it.
    SoEintrLogic logic(s, id);
    TFSoEintr d(logic, parent);
    // This must be set before `run()`, because the dialog's copy button calls it while the dialog
    // is open.
    d.showExemplar = showExemplar;
    return d.run();
}
