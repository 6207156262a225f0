/*
 * Runs the barcode label dialog: a grid of columns and rows, label margins held in the global page
 * margins, a start field on a partly used sheet, and a range of copies of one book. FormShow saves
 * the global margins and loads the stored margins and grid. FormHide puts the saved margins back,
 * so the label margins apply only while the form is open. EinrichtOk clamps the layout and stores
 * it. Drucken checks that a book and a range were chosen and hands everything to
 * PrintExemplarBarcodes. Helpers for the copy range dialog and for margin texts in millimetres
 * follow.
 */
#include "reports/BarcodeEtiketten.h"

#include "platform/Prompts.h"
#include "platform/SettingsStore.h"
#include "platform/TextRules.h"
#include "records/Globals.h"
#include "records/RegFunc.h"
#include "reports/PrintDevice.h"
#include "reports/UDruckeBarcodes.h"
#include "reports/UDruckenAusleihe.h"

#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {
const QString kSubkey; // the program's key

// A label value as stored: margins as 8-byte doubles, counts as DWORDs.
// nullopt when the value is missing or of another type.
std::optional<double> ReadDoubleValue(const SettingsStore &s, const QString &name) {
    // The size check makes the memcpy read exactly 8 bytes.
    const auto v = s.value(kSubkey, name);
    if (!v || v->type != RegType::Binary || v->data.size() != 8)
        return std::nullopt;
    double d;
    std::memcpy(&d, v->data.constData(), 8);
    return d;
}

std::optional<qint32> ReadDwordValue(const SettingsStore &s, const QString &name) {
    const auto v = s.value(kSubkey, name);
    if (!v || v->type != RegType::DWord || v->data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(v->data.constData());
}

QString Nr4(int n) {
    return TextRules::padNumber(n, 4);
}
} // namespace

void BarcodeEtiketten::FormShow() {
    TGlobals &g = m_e.g;
    // The margins are saved before ReadSettings overwrites them, so that FormHide can restore
    // them.
    AlterRandOben = g.SeitenrandOben;
    AlterRandLinks = g.SeitenrandLinks;
    AlterRandRechts = g.SeitenrandRechts;
    AlterRandUnten = g.SeitenrandUnten;
    ReadSettings();
    // The start field goes back to the top left each time the form is shown.
    StartSpalte = 1;
    StartZeile = 1;
    m_e.dev.ReadPrinterMetrics(m_e.target);
}

void BarcodeEtiketten::ReadSettings() {
    TGlobals &g = m_e.g;
    const SettingsStore &s = m_e.settings;
    // Read in order up to the first value that is missing or of another type.
    auto read = [&]() -> bool {
        if (!s.keyExists(kSubkey))
            return false;
        double *margins[] = {&g.SeitenrandLinks, &g.SeitenrandOben, &g.SeitenrandRechts,
                             &g.SeitenrandUnten};
        const char *names[] = {"EtRL", "EtRO", "EtRR", "EtRU"};
        for (int i = 0; i < 4; ++i) {
            const auto d = ReadDoubleValue(s, QString::fromLatin1(names[i]));
            if (!d)
                return false;
            *margins[i] = *d;
        }
        const auto sp = ReadDwordValue(s, QStringLiteral("EtSp"));
        if (!sp)
            return false;
        Spalten = *sp;
        const auto ze = ReadDwordValue(s, QStringLiteral("EtZe"));
        if (!ze)
            return false;
        Zeilen = *ze;
        return true;
    };
    // Columns and rows outside what the page setup offers read as the defaults.
    if (!read() || Spalten < 1 || Zeilen < 1 || Spalten > kMaxFelder || Zeilen > kMaxFelder) {
        Spalten = 4;
        Zeilen = 15;
    }
}

void BarcodeEtiketten::FormHide() {
    TGlobals &g = m_e.g;
    g.SeitenrandOben = AlterRandOben;
    g.SeitenrandLinks = AlterRandLinks;
    g.SeitenrandRechts = AlterRandRechts;
    g.SeitenrandUnten = AlterRandUnten;
    m_e.dev.UpdateDruckbereich();
}

BarcodeEtiketten::LayoutTexts BarcodeEtiketten::ShowLayout() {
    const QLocale loc;
    LayoutTexts t;
    t.Edit9 = QString::number(Spalten) + QStringLiteral(" × ") + QString::number(Zeilen);
    // The std::max guards against division by zero. A print area 19 cm wide with 4 columns gives
    // labels 4.75 cm wide.
    EtikettBreite = m_e.dev.DruckbereichBreite / std::max(1, Spalten);
    EtikettHoehe = m_e.dev.DruckbereichHoehe / std::max(1, Zeilen);
    t.Edit8 = loc.toString(EtikettBreite, 'f', 2) + QStringLiteral("cm × ") +
              loc.toString(EtikettHoehe, 'f', 2) + QStringLiteral("cm");
    t.Edit10 = u'(' + QString::number(StartSpalte) + QStringLiteral(" | ") +
               QString::number(StartZeile) + u')';
    return t;
}

TBuchSatz *BarcodeEtiketten::BarcodeBuchSatz() const {
    // The book is kept by signature and data file path. After another file is opened, this gives
    // nullptr instead of a book that happens to have the same signature.
    if (m_signatur.isEmpty() || m_datei != m_e.g.DataFilePath)
        return nullptr;
    return m_e.g.Buchliste.FindBySignatur(m_signatur);
}

void BarcodeEtiketten::SetBuchSatz(const QString &signatur) {
    m_signatur = signatur;
    m_datei = m_e.g.DataFilePath;
}

void BarcodeEtiketten::BereichBestaetigt(int erstes, int letztes) {
    SatzGewaehlt = true;
    ErstesExemplar = erstes;
    LetztesExemplar = letztes;
}

QString BarcodeEtiketten::Edit7Text() const {
    // A negative number marks that no range was chosen. A single copy is shown once, not as a
    // range.
    if (ErstesExemplar < 0 || LetztesExemplar < 0)
        return QString();
    if (ErstesExemplar == LetztesExemplar)
        return Nr4(ErstesExemplar);
    return Nr4(ErstesExemplar) + QStringLiteral(" - ") + Nr4(LetztesExemplar);
}

QString BarcodeEtiketten::Edit11Text() const {
    if (ErstesExemplar < 0 || LetztesExemplar < 0)
        return QString();
    // The range is inclusive: copies 5 to 8 give 4.
    return QString::number(LetztesExemplar + 1 - ErstesExemplar);
}

QString BarcodeEtiketten::EinrichtFehler(int spalten, int zeilen, int startSpalte, int startZeile,
                                         QString *feld) {
    const struct {
        const char *control;
        const char16_t *was;
        int wert, hoechstens;
    } felder[] = {
        {"Edit3", u"Spalte des Start-Felds", startSpalte, kMaxStartFeld},
        {"Edit4", u"Zeile des Start-Felds", startZeile, kMaxStartFeld},
        {"Edit1", u"Spalten", spalten, kMaxFelder},
        {"Edit2", u"Zeilen", zeilen, kMaxFelder},
    };
    // Fields are checked in table order. The first one out of its range names its control in
    // *feld, if given, and yields the range message. An empty result means all fields are valid.
    for (const auto &f : felder) {
        if (f.wert >= 1 && f.wert <= f.hoechstens)
            continue;
        if (feld)
            *feld = QString::fromLatin1(f.control);
        return TextRules::rangeText(QString::fromUtf16(f.was), 1, f.hoechstens);
    }
    return QString();
}

void BarcodeEtiketten::EinrichtOk(int spalten, int zeilen, int startSpalte, int startZeile) {
    Zeilen = std::clamp(zeilen, 1, kMaxFelder);
    Spalten = std::clamp(spalten, 1, kMaxFelder);
    // The start field wraps into the grid: with 4 columns, start column 6 gives (5 % 4) + 1 = 2.
    // Values below 1 become 1.
    StartSpalte = (std::max(1, startSpalte) - 1) % Spalten + 1;
    StartZeile = (std::max(1, startZeile) - 1) % Zeilen + 1;
    // The warning appears only when the sheet is already partly used.
    if (StartSpalte > 1 || StartZeile > 1)
        m_e.prompts.info(
            QStringLiteral("Verwenden Sie nie auf einem Laserdrucker ein Etikettenpapier, von dem "
                           "Sie bereits einige Etiketten abgelöst haben. Das gewachste Papier, das "
                           "die Etiketten trägt, könnte die Walze beschädigen."),
            QStringLiteral("Wichtiger Hinweis"), MsgIcon::Information);
    // The layout is stored only when ReadPrinterMetrics succeeds. The names match the ones
    // ReadSettings reads.
    if (m_e.dev.ReadPrinterMetrics(m_e.target)) {
        const TGlobals &g = m_e.g;
        RegKey key;
        if (RegCreateKeyWrite(key, m_e.settings, RegKeyPath())) {
            RegWriteDouble(key, QStringLiteral("EtRL"), g.SeitenrandLinks);
            RegWriteDouble(key, QStringLiteral("EtRO"), g.SeitenrandOben);
            RegWriteDouble(key, QStringLiteral("EtRR"), g.SeitenrandRechts);
            RegWriteDouble(key, QStringLiteral("EtRU"), g.SeitenrandUnten);
            RegWriteInteger(key, QStringLiteral("EtSp"), Spalten);
            RegWriteInteger(key, QStringLiteral("EtZe"), Zeilen);
            RegCloseKey(key);
        }
    }
}

void BarcodeEtiketten::Drucken() {
    const TBuchSatz *set = BarcodeBuchSatz();
    // A book, a confirmed range and valid numbers are all needed; otherwise the user is asked to
    // choose the copies again.
    if (!SatzGewaehlt || !set || ErstesExemplar < 0 || LetztesExemplar < 0) {
        m_e.prompts.info(QStringLiteral("Exemplare neu wählen!"));
        return;
    }
    ReportEnv env{m_e.g, m_e.dev, m_e.target, m_e.prompts, QString()};
    PrintExemplarBarcodes(env, *set, ErstesExemplar, LetztesExemplar, StartSpalte, StartZeile,
                          Zeilen, Spalten);
}

// --- TFAuswahl ---

AuswahlStart AuswahlActivate(const TBuchSatz &set) {
    // The fields are prefilled with the lowest copy number and MaxExemplarNummer, three digits
    // wide. For a book without copies they stay empty and the focus goes to OK.
    AuswahlStart a;
    a.Label2 = set.Signatur + QStringLiteral(" - ") + set.Titel;
    if (set.Exemplare.Count() == 0) {
        a.focusOk = true;
        return a;
    }
    int lowest = set.Exemplare[0]->Nummer;
    for (const auto &e : set.Exemplare)
        lowest = std::min(lowest, e->Nummer);
    a.Edit1 = TextRules::padNumber(lowest, 3);
    a.Edit2 = TextRules::padNumber(set.MaxExemplarNummer(), 3);
    return a;
}

std::optional<std::pair<int, int>> AuswahlOk(QString &edit1, QString &edit2, Prompts &prompts,
                                             bool &cancelled) {
    // Two empty fields mean cancel. A sign is dropped, so "-5" reads as 5. Text that is not a
    // number, or is above kMaxExemplarNummer, gives the error message. The fields are rewritten
    // padded even for a reversed range, which returns nullopt without a message and with cancelled
    // false.
    cancelled = false;
    if (edit1.isEmpty() && edit2.isEmpty()) {
        cancelled = true;
        return std::nullopt;
    }
    auto number = [](const QString &t) -> std::optional<int> {
        bool ok = false;
        const qlonglong v = t.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        const qlonglong a = v < 0 ? -v : v;
        if (a > BarcodeEtiketten::kMaxExemplarNummer)
            return std::nullopt;
        return int(a);
    };
    const auto a = number(edit1);
    const auto b = number(edit2);
    if (!a || !b) {
        prompts.info(QStringLiteral("Fehler beim Exemplarnummern-Bereich"));
        return std::nullopt;
    }
    edit1 = TextRules::padNumber(*a, 3);
    edit2 = TextRules::padNumber(*b, 3);
    if (*a > *b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

// --- margins in millimetres ---

QString RandMmText(double cm) {
    // Converts centimetres to millimetres with the German decimal comma and up to 15 significant
    // digits: 1.5 cm gives "15" and 0.25 cm gives "2,5".
    return QLocale(QLocale::German).toString(cm * 10, 'g', 15);
}

// Accepts a comma or a point as the decimal sign. Text that is not a number, is not finite or is
// negative gives the fallback, which is given in millimetres. The result is in centimetres: "2,5"
// gives 0.25.
double RandAusMm(const QString &text, double ersatzMm) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double mm = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(mm) || mm < 0)
        return ersatzMm / 10;
    return mm / 10;
}
