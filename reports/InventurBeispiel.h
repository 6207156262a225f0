#pragma once
// The example picture beside the inventory explanation of the reports page:
// the top of an inventory sheet for a small made-up set, drawn by the same
// layout as the printed list.

#include <QImage>

class Prompts;
class TGlobals;

// `g` supplies the signature mode and the margins; nothing of it is changed.
// The example set has copies, so nothing is asked.
QImage InventurBeispielBild(TGlobals &g, Prompts &prompts, int breitePixel);
