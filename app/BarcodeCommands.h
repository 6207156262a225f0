#pragma once
// Barcode labels and card pictures: "Datei" → "Drucken ..." → "Barcode-Etiketten"
// opens the label window, which keeps its choice and layout between showings.

class TFMain;

void installBarcodeCommands(TFMain &w);
