/*
 * Draws report pages in centimetres on a canvas that a PrintTarget hands out for one job,
 * converting every position to printer pixels through the PrintDevice. ZeileY is the line cursor
 * in cm from the top of the printable area; text and cells go on that line, and callers advance it
 * themselves. BeginDoc must succeed before any drawing call, since every drawing method goes
 * through m_canvas. EndDoc, or the destructor, closes the job. The page-head helpers reset or
 * advance ZeileY and start new pages when the space runs out.
 */
#include "reports/UDrucken.h"

#include "platform/TextRules.h"
#include "records/Globals.h"

PrintLayout::PrintLayout(TGlobals &g, PrintDevice &dev, PrintTarget &target)
    : m_g(g), m_dev(dev), m_target(target) {}

PrintLayout::~PrintLayout() {
    // An early return in a report still leaves a started job closed, because the destructor ends
    // it.
    if (m_canvas)
        EndDoc();
}

bool PrintLayout::BeginDoc(const QString &title, const QString &fileName) {
    // A null canvas means the target started no job, and Active() then stays false.
    m_canvas = m_target.beginDoc(title, fileName);
    ZeileY = 0;
    return m_canvas != nullptr;
}

void PrintLayout::NewPage() {
    m_canvas->newPage();
    ZeileY = 0;
}

void PrintLayout::EndDoc() {
    // Repeated calls do nothing, so an explicit EndDoc followed by the destructor ends the job
    // only once.
    if (!m_canvas)
        return;
    m_target.endDoc();
    m_canvas = nullptr;
    m_target.resetDevice();
}

void PrintLayout::SetFont(const QString &name, double size, bool bold, bool italic) {
    m_canvas->setFont(CanvasFont{name, size, bold, italic});
}

void PrintLayout::SetBold(bool on) {
    CanvasFont f = m_canvas->font();
    f.bold = on;
    m_canvas->setFont(f);
}

void PrintLayout::SetItalic(bool on) {
    CanvasFont f = m_canvas->font();
    f.italic = on;
    m_canvas->setFont(f);
}

void PrintLayout::SetTextAlign(int align) {
    m_canvas->setTextAlign(align);
}

void PrintLayout::PrintTextAt(const QString &text, double x) {
    // The current alignment decides whether x is the left edge, the right edge or the centre of
    // the text.
    m_canvas->textOut(PosToPixelX(x), PosToPixelY(ZeileY), text);
}

void PrintLayout::DrawCell(const QString &text, double x1, double x2, int flags) {
    // Empty text draws nothing at all, not even an empty rectangle.
    if (text.isEmpty())
        return;
    const int top = PosToPixelY(ZeileY);
    // The cell is exactly one Zeilenhoehe (0.5 cm) tall. Its right and bottom edges stop one pixel
    // short, so neighbouring cells that share x2 and x1 do not overlap.
    const QRect r(QPoint(PosToPixelX(x1), top),
                  QPoint(PosToPixelX(x2) - 1, top + CmToPixelY(Zeilenhoehe) - 1));
    m_canvas->drawText(r, text, CellFlags::EndEllipsis | CellFlags::ModifyString | flags);
}

void PrintLayout::PrintCell(const QString &text, double x1, double x2) {
    DrawCell(text, x1, x2, CellFlags::Left);
}

void PrintLayout::PrintCellRight(const QString &text, double x1, double x2) {
    DrawCell(text, x1, x2, CellFlags::Right);
}

void PrintLayout::PrintWrapped(const QString &text, double x1, double x2, double height) {
    const int top = PosToPixelY(ZeileY);
    const QRect r(QPoint(PosToPixelX(x1), top),
                  QPoint(PosToPixelX(x2) - 1, PosToPixelY(ZeileY + height) - 1));
    m_canvas->drawText(r, text, CellFlags::WordBreak);
}

void PrintLayout::PrintHLine(double x1, double x2, double y) {
    m_canvas->line(PosToPixelX(x1), PosToPixelY(y), PosToPixelX(x2), PosToPixelY(y));
}

void PrintLayout::PrintLine(double x1, double y1, double x2, double y2) {
    m_canvas->line(PosToPixelX(x1), PosToPixelY(y1), PosToPixelX(x2), PosToPixelY(y2));
}

void PrintLayout::PrintRect(double x1, double y1, double x2, double y2) {
    m_canvas->frameRect(QRect(QPoint(PosToPixelX(x1), PosToPixelY(y1)),
                              QPoint(PosToPixelX(x2) - 1, PosToPixelY(y2) - 1)));
}

int PrintLayout::WrappedHeight(const QString &text, double x1, double x2) const {
    return m_canvas->wrappedTextHeight(text, PosToPixelX(x2) - PosToPixelX(x1));
}

void PrintLayout::SetPenWidth(int pixels) {
    m_canvas->setPenWidth(pixels);
}

int PrintLayout::PenWidth() const {
    return m_canvas->penWidth();
}

int PrintLayout::ZeilenPixel() const {
    // "Mfy" has a capital, an ascender and a descender, so its height covers a full text line in
    // the current font.
    return m_canvas->textHeight(QStringLiteral("Mfy"));
}

QDate PrintLayout::GetStandDatum() const {
    // A read-only file shows the date stored in m_g.Today rather than the current date.
    if (m_g.ReadOnlyFile)
        return DateTimeToDate(m_g.Today);
    return m_g.CurrentDate();
}

QString PrintLayout::FormatDatum(const QDate &d, bool longYear) {
    return d.toString(longYear ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yy"));
}

void PrintLayout::PrintSeitenkopf(const QString &title) {
    // The head always goes on the top line, wherever the cursor was.
    ZeileY = 0;
    SetFont(QStringLiteral("Times New Roman"), 11, false, true);
    SetTextAlign(TextAlign::Left);
    PrintTextAt(title, 0);
    SetTextAlign(TextAlign::Right);
    PrintTextAt(QStringLiteral("Stand: ") + FormatDatum(GetStandDatum(), true),
                m_dev.DruckbereichBreite);
    SetTextAlign(TextAlign::Left);
    ZeileY += Zeilenhoehe;
}

bool PrintLayout::CheckSeitenumbruch(const QString &title, int &page, double need) {
    // The space left under the line, plus the extra `need`, is measured in cm and converted to
    // pixels. For example, a printable height of 27 cm, ZeileY 26 and need 0.75 leave 0.25 cm. If
    // that is less than one line of the current font, a new page starts.
    const int rest = CmToPixelY(m_dev.DruckbereichHoehe - (ZeileY + need));
    if (rest >= ZeilenPixel())
        return false;
    NewPage();
    // A page counter of 0 stays 0. The head then shows "(Fortsetzung)" and no page number. A
    // positive counter is incremented, and the date and "Seite n" are shown instead.
    if (page > 0)
        ++page;
    SetFont(QStringLiteral("Times New Roman"), 11, false, true);
    PrintTextAt(title, 0);
    SetTextAlign(TextAlign::Right);
    PrintTextAt(page != 0 ? FormatDatum(GetStandDatum(), false) : QStringLiteral("(Fortsetzung)"),
                m_dev.DruckbereichBreite);
    SetTextAlign(TextAlign::Left);
    // The rows that follow are printed in Arial 10.
    SetFont(QStringLiteral("Arial"), 10);
    if (page > 0)
        PrintTextAt(QStringLiteral("Seite ") + QString::number(page),
                    0.75 * m_dev.DruckbereichBreite);
    // NewPage has set ZeileY to 0, so the body starts one line below the continuation head.
    ZeileY += Zeilenhoehe;
    return true;
}
