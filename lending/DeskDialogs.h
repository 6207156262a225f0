#pragma once
// The desk's modal dialogs for a DeskHost implementation: each shows one
// dialog over `parent` and returns its result.

#include "lending/DeskHost.h"

class QWidget;

int ShowIrrtumDialog(IrrtumLogic &logic, QWidget *parent);
void ShowSonderRueckDialog(SonderRueckLogic &logic, QWidget *parent);
PendingAnswer ShowPendingInputDialog(int tag, const QString &aktion, QWidget *parent);
