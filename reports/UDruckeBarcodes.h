#pragma once
// Copy label sheets: the Code 128 label of every copy number of a range,
// printed field by field on sheets of self-adhesive labels arranged in
// columns and rows, beginning at any field of a partly used sheet.

#include <QString>

class PrintDevice;
class TBuchSatz;
class TGlobals;
struct ReportEnv;

// The text a copy label encodes: "$" + signature + "%.3d" with 5-character
// signatures, signature + "%.4d" with 8-character ones.
QString EtikettText(const TGlobals &g, const QString &signatur, int nummer);

// The geometry of one label field and its symbol, in cm and printer pixels.
struct EtikettenLayout {
    double px = 0, py = 0; // printer pixels per cm
    double W = 0, H = 0;   // label field, cm
    double bw = 0, bh = 0; // bar area (bw: the symbol's real width), cm
    int n = 0;             // symbol characters of a label text
    int ModuleWidth = 0;   // pixels
    int BarHeight = 0;     // pixels
    // Whether a symbol fits a field and can still be scanned: at least one
    // pixel per module, and bars at least 1.2 mm high (the text line covers
    // their lowest 0.2 mm).
    bool lesbar() const;
};

// The layout of `rows` × `columns` fields on the printable area of `dev`.
EtikettenLayout BerechneEtikettenLayout(const PrintDevice &dev, int sigLen, int rows, int columns);

// The message for a layout whose fields cannot hold a readable symbol.
QString EtikettenZuKleinText();

// Prints labels first..last of the set, starting at the field (startColumn,
// startRow), 1-based. Reads the printer afresh; refuses a layout without room
// for a readable symbol with a message before any job. True when a job ran.
bool PrintExemplarBarcodes(ReportEnv &env, const TBuchSatz &set, int first, int last,
                           int startColumn, int startRow, int rows, int columns);
