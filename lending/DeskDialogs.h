#pragma once
// The desk's modal dialogs for a DeskHost implementation: each shows one
// dialog over `parent` and returns its result.

#include "lending/DeskHost.h"
#include "lending/SpecialEntries.h"

#include <functional>

class QWidget;

int ShowIrrtumDialog(IrrtumLogic &logic, QWidget *parent);
void ShowSonderRueckDialog(SonderRueckLogic &logic, QWidget *parent);
PendingAnswer ShowPendingInputDialog(int tag, const QString &aktion, QWidget *parent);
// FSoEintr for one entry (by id); `showExemplar` is the read-only copy-comment
// dialog of its button "Aktuelle Exemplareigenschaften ...". Returns 2 (nothing
// deleted), 6 (entry and partner deleted) or 7 (only the entry deleted).
int ShowSoEintrDialog(DeskServices &s, quint16 id, QWidget *parent,
                      const std::function<void(TExemplar *)> &showExemplar);
