#pragma once
// What every printed report shares: coordinates in cm from the top-left
// corner of the printable area, the line cursor, the drawing primitives, the
// page heads and the frame of a print job.

#include "platform/gui/Canvas.h"
#include "reports/PrintDevice.h"

#include <QDate>
#include <QString>

class TGlobals;

class PrintLayout {
public:
    PrintLayout(TGlobals &g, PrintDevice &dev, PrintTarget &target);
    PrintLayout(const PrintLayout &) = delete;
    PrintLayout &operator=(const PrintLayout &) = delete;
    ~PrintLayout();

    // --- job frame ---
    // Sets the job title and begins the document; false when no job started.
    // `fileName`: the name proposed when the job goes to a file (empty: the title).
    bool BeginDoc(const QString &title, const QString &fileName = QString());
    void NewPage();
    // Ends the document and lets the printer drop its device state.
    void EndDoc();
    bool Active() const { return m_canvas != nullptr; }
    Canvas &canvas() const { return *m_canvas; }

    // --- conversions (printer pixels) ---
    int CmToPixelX(double w) const { return m_dev.CmToPixelX(w); }
    int CmToPixelY(double h) const { return m_dev.CmToPixelY(h); }
    int PosToPixelX(double x) const { return m_dev.PosToPixelX(x); }
    int PosToPixelY(double y) const { return m_dev.PosToPixelY(y); }

    // --- drawing ---
    void SetFont(const QString &name, double size, bool bold = false, bool italic = false);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetTextAlign(int align);
    void PrintTextAt(const QString &text, double x);
    void PrintCell(const QString &text, double x1, double x2);
    void PrintCellRight(const QString &text, double x1, double x2);
    // Word-wrapped text in the box from (x1, ZeileY) to (x2, ZeileY + height).
    void PrintWrapped(const QString &text, double x1, double x2, double height);
    void PrintHLine(double x1, double x2, double y);
    // Height in pixels of "Mfy" in the current font.
    int ZeilenPixel() const;

    // --- stock and sheet reports: shapes in cm, wrapped-text height ---
    void PrintLine(double x1, double y1, double x2, double y2);
    // Outlined with the pen, filled white.
    void PrintRect(double x1, double y1, double x2, double y2);
    // Height in pixels of a text word-wrapped into the column x1..x2.
    int WrappedHeight(const QString &text, double x1, double x2) const;
    void SetPenWidth(int pixels);
    int PenWidth() const;

    QDate GetStandDatum() const;
    static QString FormatDatum(const QDate &d, bool longYear); // dd.MM.yyyy / dd.MM.yy

    void PrintSeitenkopf(const QString &title);
    bool CheckSeitenumbruch(const QString &title, int &page, double need);

    double ZeileY = 0;
    const double Zeilenhoehe = 0.5;

    TGlobals &g() const { return m_g; }
    PrintDevice &dev() const { return m_dev; }

private:
    // One line of text into the cell x1..x2 of the current line, ellipsis at the end.
    void DrawCell(const QString &text, double x1, double x2, int flags);

    TGlobals &m_g;
    PrintDevice &m_dev;
    PrintTarget &m_target;
    Canvas *m_canvas = nullptr;
};
