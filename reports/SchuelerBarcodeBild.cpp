/*
 * Turns borrower numbers into barcode pictures. FormatSchuelerNr gives the text, TCode128vollst
 * builds the bars from it, and then either DrawPreview paints them on a given canvas or Bild
 * renders them into a metafile canvas whose bytes SaveBarcodeWmf writes. Speichern reads the two
 * number fields, refuses numbers above kMaxNummer, and writes one picture or a series. The caller
 * sets Klarschrift and Prozent beforehand; they change the text and whether it is printed beside
 * the bars.
 */
#include "reports/SchuelerBarcodeBild.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/Globals.h"
#include "reports/UCode128vollst.h"
#include "reports/UMetafile.h"

#include <QFileInfo>

#include <memory>

namespace {
// Scale passed to the symbol and to Draw; a sum of Breite values times this gives canvas pixels,
// as in Bild's width.
constexpr int kModul = 3;

// The number in a field; `ersatz` when it holds none.
int Zahl(const QString &text, int ersatz) {
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12, while "" or "12a" give `ersatz`.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : ersatz;
}
} // namespace

int SchuelerBarcodeBild::MaxLength() const {
    return m_g.NummerZaehlerAus ? int(m_g.SNL) : 5;
}

QString SchuelerBarcodeBild::FormatSchuelerNr(int nummer) const {
    const int snl = m_g.SNL;
    // Only an SNL of 3 to 5 is used as the digit count; an SNL of 6, or any number with "%", gets
    // 4 digits.
    const int digits = (m_g.NummerZaehlerAus && !Prozent && snl >= 3 && snl <= 5) ? snl : 4;
    const QString s = TextRules::padNumber(nummer, digits);
    return Prozent ? u'%' + s : s;
}

void SchuelerBarcodeBild::DrawPreview(Canvas &c, int nummer, QRgb hintergrund) const {
    BarHeight = kBildHoehe;
    c.fillRect(QRect(0, 0, 313, kBildHoehe), hintergrund);
    c.setFont(CanvasFont{QStringLiteral("Arial"), 10, false, false});
    const QString s = FormatSchuelerNr(nummer);
    TCode128vollst symbol(8, 0, s, kModul);
    if (symbol.Built) {
        // A white margin of 3 modules on either side.
        const TBalkenobjekt *letztes = symbol.Objekte[symbol.Objekte.Count() - 1];
        symbol.Objekte.Insert(0, std::make_unique<TBalken>(0, 0, 3, BarHeight, kWeiss));
        symbol.Objekte.Add(
            std::make_unique<TBalken>(letztes->X + 2 * kModul, 0, 3, BarHeight, kWeiss));
    }
    symbol.Draw(c, kModul, false);
    // The total includes both margin bars when the symbol was built, so the text ends 9 pixels
    // left of the drawn width.
    if (Klarschrift) {
        int total = 0;
        for (const auto &o : symbol.Objekte)
            total += o->Breite;
        c.setOpaqueBackground(true, kWeiss);
        c.setTextAlign(TextAlign::Right | TextAlign::Bottom);
        c.textOut(kModul * total - 9, kBildHoehe, s);
        c.setOpaqueBackground(false);
        // Alignment goes back to left/top so later text on the same canvas is not placed
        // right/bottom.
        c.setTextAlign(TextAlign::Left | TextAlign::Top);
    }
}

QByteArray SchuelerBarcodeBild::Bild(int nummer, const QString &fileName) const {
    BarHeight = kBildHoehe;
    const QString s = FormatSchuelerNr(nummer);
    TCode128vollst symbol(3, 0, s, kModul);
    int total = 0;
    for (const auto &o : symbol.Objekte)
        total += o->Breite;
    // Three modules of slack past the bars; for a total of 60 the picture is 186 pixels wide.
    const int w = kModul * total + 6;
    std::unique_ptr<MetafileCanvas> c;
    if (IsWmfName(fileName))
        c = std::make_unique<WmfCanvas>(w, kBildHoehe);
    else
        c = std::make_unique<EmfCanvas>(w, kBildHoehe);
    symbol.Draw(*c, kModul, false);
    if (Klarschrift) {
        c->setOpaqueBackground(true, kWeiss);
        c->setFont(CanvasFont{QStringLiteral("Arial"), 8, false, false});
        const int tw = c->textWidth(s), th = c->textHeight(s);
        // A white box behind the text, whose right edge is w - 1, the same as the text's end at
        // kModul * total + 5.
        c->fillRect(QRect(QPoint(w - tw - 2, kBildHoehe - th), QPoint(w - 1, kBildHoehe - 1)),
                    kWeiss);
        c->setTextAlign(TextAlign::Right | TextAlign::Bottom);
        c->textOut(kModul * total + 5, kBildHoehe, s);
    }
    return c->bytes();
}

bool SchuelerBarcodeBild::SaveBarcodeWmf(int nummer, const QString &fileName) {
    if (WriteFileSafely(m_files, fileName, Bild(nummer, fileName)))
        return true;
    m_prompts.info(QStringLiteral("Die Datei \"") + fileName +
                       QStringLiteral("\" konnte nicht geschrieben werden."),
                   QString(), MsgIcon::Error);
    return false;
}

QString SchuelerBarcodeBild::ButtonCaption(const QString &edit1, const QString &edit2) {
    // The two fallbacks differ, so empty fields give the singular: both empty compares -2 > -1,
    // and "5" with an empty Edit2 compares -2 > 5.
    return Zahl(edit2, -2) > Zahl(edit1, -1) ? QStringLiteral("Bilder speichern ...")
                                             : QStringLiteral("Bild speichern ...");
}

bool SchuelerBarcodeBild::NummerZuGross(int nummer) {
    if (nummer <= kMaxNummer)
        return false;
    m_prompts.info(QStringLiteral("Die Nummer ") + QString::number(nummer) +
                       QStringLiteral(" ist zu groß: FT-Nummern reichen höchstens bis 32767."),
                   QString(), MsgIcon::Warning);
    return true;
}

int SchuelerBarcodeBild::Speichern(const QString &edit1, const QString &edit2, bool serie,
                                   const QString &fileName) {
    if (!serie) {
        // An empty field gives 0, which is not refused here.
        const int n = Zahl(edit1, 0);
        if (NummerZuGross(n))
            return 0;
        return SaveBarcodeWmf(n, fileName) ? 1 : 0;
    }
    const int first = Zahl(edit1, -1);
    // An empty Edit2, or one below Edit1, makes a series of just Edit1.
    const int last = std::max(first, Zahl(edit2, -1));
    // Checking only `last` is enough because it is the largest; an empty Edit1 gives -1 and writes
    // nothing.
    if (first < 1 || NummerZuGross(last))
        return 0;
    const QString folder = QFileInfo(fileName).absolutePath() + kPathSep;
    int written = 0;
    for (int n = first; n <= last; ++n) {
        // The first picture takes the chosen name, and the others go in its folder named by their
        // formatted number, so with Prozent the names begin with "%".
        const QString name =
            n == first ? fileName : folder + FormatSchuelerNr(n) + QStringLiteral(".wmf");
        // SaveBarcodeWmf has already shown its message; the return counts only the pictures
        // written before the failure.
        if (!SaveBarcodeWmf(n, name))
            break;
        ++written;
    }
    return written;
}
