#include "platform/SettingsStore.h"
#include "reports/BarcodeEtiketten.h"
#include "reports/UCode128vollst.h"
#include "reports/UDruckeBarcodes.h"
#include "tests/reports/ReportFixture.h"

#include <QtEndian>

#include <cstring>

namespace {
// A printer of the given resolution on a paper of w × h pixels, printable to its edges.
DeviceCaps Printer(int dpi, int w, int h) {
    DeviceCaps c;
    c.dpiX = c.dpiY = dpi;
    c.physWidth = c.horzRes = w;
    c.physHeight = c.vertRes = h;
    return c;
}

struct LabelWorld {
    TestWorld w;
    PrintDevice dev{*w.g};
    RecordingPrintTarget target;
    FakePrompts prompts;
    MemorySettingsStore settings;
    BarcodeEtiketten logic{BarcodeEnv{*w.g, dev, target, settings, prompts}};

    explicit LabelWorld(bool shortMode = true, DeviceCaps caps = CentimetrePrinter())
        : w(shortMode), target(caps) {}

    void margins(double l, double o, double r, double u) {
        w.g->SeitenrandLinks = l, w.g->SeitenrandOben = o, w.g->SeitenrandRechts = r,
        w.g->SeitenrandUnten = u;
    }
    RecordingCanvas &canvas(size_t job = 0) { return *target.jobs.at(job).canvas; }
    void putDouble(const char *name, double d) {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &d, 8);
        settings.createKey();
        settings.setValue(QString(), QString::fromLatin1(name), RegValue{RegType::Binary, b});
    }
    void putDword(const char *name, qint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian<qint32>(v, b.data());
        settings.createKey();
        settings.setValue(QString(), QString::fromLatin1(name), RegValue{RegType::DWord, b});
    }
};

// The symbols of a job: the texts of their lines with the page and the left
// edge and top of their first bar.
struct Label {
    int page;
    QString text;
    int x, y;
};
std::vector<Label> Labels(const RecordingCanvas &c) {
    std::vector<Label> r;
    bool start = true;
    QPoint first;
    for (const auto &k : c.calls) {
        if (k.op == RecordingCanvas::Op::Fill && start) {
            first = k.rect.topLeft();
            start = false;
        } else if (k.op == RecordingCanvas::Op::Text) {
            r.push_back({k.page, k.text, first.x(), first.y()});
            start = true;
        }
    }
    return r;
}

int NewPages(const RecordingCanvas &c) {
    int n = 0;
    for (const auto &k : c.calls)
        n += k.op == RecordingCanvas::Op::NewPage;
    return n;
}
} // namespace

// 300 dpi, fields of 5.0 × 2.0 cm, 5-character signatures: 4-pixel modules,
// a symbol of 448 pixels, bars of 142 pixels and a 12-point line.
TEST(Etiketten, WorkedExample) {
    LabelWorld l(true, Printer(300, 2480, 3508));
    // Margins that leave 20 × 20 cm: 4 columns and 10 rows of 5.0 × 2.0 cm.
    const double paperW = 2480 / 300.0 * 2.54, paperH = 3508 / 300.0 * 2.54;
    l.margins(0.5, 0.5, paperW - 20.5, paperH - 20.5);
    TBuchSatz *set = l.w.addSet(QStringLiteral("AB123"), 0);
    ASSERT_TRUE(l.dev.ReadPrinterMetrics(l.target));
    const EtikettenLayout lay = BerechneEtikettenLayout(l.dev, l.w.g->SigLen, 10, 4);
    EXPECT_NEAR(lay.W, 5.0, 1e-9);
    EXPECT_NEAR(lay.H, 2.0, 1e-9);
    EXPECT_EQ(lay.ModuleWidth, 4);
    EXPECT_EQ(lay.BarHeight, 142);

    ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
    ASSERT_TRUE(PrintExemplarBarcodes(env, *set, 1, 1, 1, 1, 10, 4));
    const RecordingCanvas &c = l.canvas();
    EXPECT_EQ(l.target.jobs[0].title, QStringLiteral("Barcodes für AB123"));
    int left = INT_MAX, right = INT_MIN;
    for (const auto &k : c.calls)
        if (k.op == RecordingCanvas::Op::Fill) {
            left = std::min(left, k.rect.left());
            right = std::max(right, k.rect.right() + 1);
            EXPECT_EQ(k.rect.height(), 142);
        }
    EXPECT_EQ(right - left, 448);
    // Centred in the first field: 0.5 cm margin + 2.5 cm − half the symbol.
    EXPECT_EQ(left, int(std::nearbyint((0.5 + 2.5 - 448 / (300 / 2.54) / 2) * 300 / 2.54)));
    EXPECT_EQ(c.calls.front().rect.top(), int(std::nearbyint(0.7 * 300 / 2.54)));
    const auto *t = c.findText(QStringLiteral("AB123 - 001"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font.pointSize, 12);
    EXPECT_EQ(t->font.name, QStringLiteral("Times New Roman"));
}

// Start field (3, 2) with 4 columns: the third field of the second row first,
// then the rest of the sheet; a new page only while labels remain.
TEST(Etiketten, StartFieldAndPages) {
    LabelWorld l;
    TBuchSatz *set = l.w.addSet(QStringLiteral("AB123"), 0);
    ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
    // 4 × 2 fields: the start leaves 2 fields on the first sheet.
    ASSERT_TRUE(PrintExemplarBarcodes(env, *set, 1, 10, 3, 2, 2, 4));
    const auto labels = Labels(l.canvas());
    ASSERT_EQ(labels.size(), 10u);
    const double W = l.dev.DruckbereichBreite / 4, H = l.dev.DruckbereichHoehe / 2;
    auto field = [&](const Label &x) {
        // column and row of the field that holds the symbol's left edge
        const double cm = (x.x + l.dev.DruckerOffsetX) / l.dev.PixelProCmX - l.w.g->SeitenrandLinks;
        const double cmY = (x.y + l.dev.DruckerOffsetY) / l.dev.PixelProCmY - l.w.g->SeitenrandOben;
        return QPoint(int(cm / W), int(cmY / H));
    };
    EXPECT_EQ(labels[0].text, QStringLiteral("AB123 - 001"));
    EXPECT_EQ(field(labels[0]), QPoint(2, 1));
    EXPECT_EQ(field(labels[1]), QPoint(3, 1));
    EXPECT_EQ(labels[1].page, 1);
    EXPECT_EQ(labels[2].page, 2);
    EXPECT_EQ(field(labels[2]), QPoint(0, 0));
    EXPECT_EQ(field(labels[9]), QPoint(3, 1));
    EXPECT_EQ(labels[9].page, 2);
    // The second sheet is exactly full: no empty page follows.
    EXPECT_EQ(NewPages(l.canvas()), 1);
    EXPECT_EQ(labels[9].text, QStringLiteral("AB123 - 010"));
}

// Long signatures print their grouped line at 10 pt; a 4-digit copy number in
// short mode keeps the module width and comes out wider.
TEST(Etiketten, LongModeAndWideNumbers) {
    {
        LabelWorld l(false);
        TBuchSatz *set = l.w.addSet(QStringLiteral("AB123456"), 0);
        ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
        ASSERT_TRUE(PrintExemplarBarcodes(env, *set, 1, 1, 1, 1, 15, 4));
        const auto *t = l.canvas().findText(QStringLiteral("AB 123456 - 0001"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->font.pointSize, 10);
        EXPECT_EQ(EtikettText(*l.w.g, QStringLiteral("ab123456"), 1),
                  QStringLiteral("AB1234560001"));
    }
    LabelWorld l;
    TBuchSatz *set = l.w.addSet(QStringLiteral("AB123"), 0);
    ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
    ASSERT_TRUE(PrintExemplarBarcodes(env, *set, 999, 1000, 1, 1, 15, 1));
    const EtikettenLayout lay = BerechneEtikettenLayout(l.dev, 5, 15, 1);
    auto extent = [&](int page) {
        int lo = INT_MAX, hi = INT_MIN, row = 0;
        for (const auto &k : l.canvas().calls) {
            if (k.op == RecordingCanvas::Op::Text)
                ++row;
            else if (k.op == RecordingCanvas::Op::Fill && row == page)
                lo = std::min(lo, k.rect.left()), hi = std::max(hi, k.rect.right() + 1);
        }
        return std::pair(lo, hi);
    };
    const auto a = extent(0), b = extent(1);
    EXPECT_EQ(a.second - a.first, 112 * lay.ModuleWidth);
    EXPECT_EQ(a.first, b.first);
    // "$AB1231000" takes Code C, three pairs, Code B and a digit: two characters more.
    EXPECT_EQ(b.second - b.first, (112 + 22) * lay.ModuleWidth);
    EXPECT_NE(l.canvas().findText(QStringLiteral("AB123 - 1000")), nullptr);
}

// Fields that cannot hold a readable symbol are refused before any job.
TEST(Etiketten, TooSmallLayoutIsRefused) {
    struct Case {
        int rows, columns;
        double margin;
        bool ok;
    } cases[] = {
        {15, 4, 1.0, true},   // the default sheet
        {28, 12, 1.5, true},  // the smallest fields that still take a symbol
        {15, 13, 1.5, false}, // too narrow
        {29, 4, 1.5, false},  // too low
        {15, 4, 11.0, false}, // margins leave no page
        {0, 4, 1.0, false},   // no rows
        {15, 0, 1.0, false},  // no columns
    };
    for (const Case &c : cases) {
        LabelWorld l(true, PrintDevice::PdfCaps());
        l.margins(c.margin, 1.5, c.margin, 2.0);
        TBuchSatz *set = l.w.addSet(QStringLiteral("AB123"), 0);
        ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
        if (!c.ok)
            l.prompts.expect(EtikettenZuKleinText());
        EXPECT_EQ(PrintExemplarBarcodes(env, *set, 1, 3, 1, 1, c.rows, c.columns), c.ok)
            << c.rows << "x" << c.columns;
        EXPECT_EQ(l.target.jobs.size(), c.ok ? 1u : 0u);
    }
    // No printer answers: no job either.
    LabelWorld l;
    l.target.deviceCaps = std::nullopt;
    TBuchSatz *set = l.w.addSet(QStringLiteral("AB123"), 0);
    ReportEnv env{*l.w.g, l.dev, l.target, l.prompts, QString()};
    l.prompts.expect(QStringLiteral("Es konnte kein Drucker erkannt werden!"));
    EXPECT_FALSE(PrintExemplarBarcodes(env, *set, 1, 3, 1, 1, 15, 4));
    EXPECT_TRUE(l.target.jobs.empty());
}

// The label values are read in order up to the first that is missing or of
// another type; columns and rows below 1 read as the defaults.
TEST(Etiketten, SettingsAtOpening) {
    {
        LabelWorld l;
        l.putDouble("EtRL", 0.7);
        l.putDword("EtRO", 3); // of another type: the rest is skipped
        l.putDouble("EtRR", 0.9);
        l.logic.FormShow();
        EXPECT_EQ(l.w.g->SeitenrandLinks, 0.7);
        EXPECT_EQ(l.w.g->SeitenrandOben, 1.5);
        EXPECT_EQ(l.w.g->SeitenrandRechts, 1.5);
        EXPECT_EQ(l.logic.Spalten, 4);
        EXPECT_EQ(l.logic.Zeilen, 15);
    }
    for (auto [sp, ze, wantSp, wantZe] : {std::tuple{3, 8, 3, 8}, {0, 8, 4, 15}, {3, -1, 4, 15}}) {
        LabelWorld l;
        for (const char *n : {"EtRL", "EtRO", "EtRR", "EtRU"})
            l.putDouble(n, 0.5);
        l.putDword("EtSp", sp);
        l.putDword("EtZe", ze);
        l.logic.FormShow();
        EXPECT_EQ(l.w.g->SeitenrandUnten, 0.5);
        EXPECT_EQ(l.logic.Spalten, wantSp);
        EXPECT_EQ(l.logic.Zeilen, wantZe);
        const auto t = l.logic.ShowLayout();
        EXPECT_EQ(t.Edit9,
                  QString::number(wantSp) + QStringLiteral(" × ") + QString::number(wantZe));
        EXPECT_EQ(t.Edit10, QStringLiteral("(1 | 1)"));
    }
}

// The page setup: the start field wraps around the sheet with a warning, the
// values are written only while a printer answers, and closing the window
// gives the report margins back exactly.
TEST(Etiketten, PageSetupWarningSettingsAndMargins) {
    LabelWorld l;
    l.margins(2.0, 1.5, 1.5, 2.0);
    l.logic.FormShow();
    l.w.g->SeitenrandLinks = 0.45; // changed in the margin dialog
    l.prompts.expectFull({QStringLiteral("Verwenden Sie nie auf einem Laserdrucker ein "
                                         "Etikettenpapier, von dem Sie bereits einige Etiketten "
                                         "abgelöst haben. Das gewachste Papier, das die Etiketten "
                                         "trägt, könnte die Walze beschädigen."),
                          MsgButton::Ok, QStringLiteral("Wichtiger Hinweis"), MsgButtons::Ok,
                          std::nullopt});
    l.logic.EinrichtOk(4, 15, 6, 1);
    EXPECT_EQ(l.logic.StartSpalte, 2);
    EXPECT_EQ(l.logic.StartZeile, 1);
    EXPECT_EQ(l.prompts.shown.back().icon, MsgIcon::Information);
    const auto v = l.settings.value(QString(), QStringLiteral("EtRL"));
    ASSERT_TRUE(v);
    double d;
    std::memcpy(&d, v->data.constData(), 8);
    EXPECT_EQ(d, 0.45);
    EXPECT_EQ(l.settings.value(QString(), QStringLiteral("EtSp"))->type, RegType::DWord);
    const auto t = l.logic.ShowLayout();
    EXPECT_EQ(t.Edit10, QStringLiteral("(2 | 1)"));
    EXPECT_EQ(t.Edit8,
              QLocale().toString(l.dev.DruckbereichBreite / 4, 'f', 2) + QStringLiteral("cm × ") +
                  QLocale().toString(l.dev.DruckbereichHoehe / 15, 'f', 2) + QStringLiteral("cm"));
    // (1, 1): no warning.
    l.logic.EinrichtOk(4, 15, 5, 16);
    EXPECT_EQ(l.logic.StartSpalte, 1);
    EXPECT_EQ(l.logic.StartZeile, 1);

    l.logic.FormHide();
    EXPECT_EQ(l.w.g->SeitenrandLinks, 2.0);
    EXPECT_EQ(l.w.g->SeitenrandOben, 1.5);
    EXPECT_EQ(l.w.g->SeitenrandRechts, 1.5);
    EXPECT_EQ(l.w.g->SeitenrandUnten, 2.0);

    // No printer answers: nothing written, the layout shown all the same.
    LabelWorld ohne(true, CentimetrePrinter());
    ohne.target.deviceCaps = std::nullopt;
    ohne.logic.EinrichtOk(3, 10, 1, 1);
    EXPECT_FALSE(ohne.settings.keyExists());
    EXPECT_EQ(ohne.logic.ShowLayout().Edit9, QStringLiteral("3 × 10"));
}

// The chosen set is held by its signature: a set deleted meanwhile, or
// another data file, asks for a new choice; a single-label range survives
// closing and reopening the window.
TEST(Etiketten, ChosenSetAndRange) {
    LabelWorld l;
    l.w.g->DataFilePath = l.w.path(QStringLiteral("Biblioth.bd"));
    l.w.addSet(QStringLiteral("AB123"), 9);
    l.prompts.expect(QStringLiteral("Exemplare neu wählen!"));
    l.logic.Drucken(); // nothing chosen yet
    l.logic.FormShow();
    l.logic.SetBuchSatz(QStringLiteral("AB123"));
    l.logic.BereichBestaetigt(5, 5);
    EXPECT_EQ(l.logic.Edit7Text(), QStringLiteral("0005"));
    EXPECT_EQ(l.logic.Edit11Text(), QStringLiteral("1"));
    l.logic.FormHide();
    l.logic.FormShow();
    EXPECT_EQ(l.logic.ErstesExemplar, 5);
    EXPECT_EQ(l.logic.LetztesExemplar, 5);
    l.logic.Drucken();
    ASSERT_EQ(l.target.jobs.size(), 1u);
    ASSERT_EQ(Labels(l.canvas()).size(), 1u);
    EXPECT_EQ(Labels(l.canvas())[0].text, QStringLiteral("AB123 - 005"));

    l.logic.BereichBestaetigt(10000, 10005);
    EXPECT_EQ(l.logic.Edit7Text(), QStringLiteral("10000 - 10005"));
    EXPECT_EQ(l.logic.Edit11Text(), QStringLiteral("6"));

    // Another data file: the set of the old one is gone.
    l.w.g->DataFilePath = l.w.path(QStringLiteral("Andere.bd"));
    EXPECT_EQ(l.logic.BarcodeBuchSatz(), nullptr);
    l.prompts.expect(QStringLiteral("Exemplare neu wählen!"));
    l.logic.Drucken();
    // Back in the first file, but the set was deleted.
    l.w.g->DataFilePath = l.w.path(QStringLiteral("Biblioth.bd"));
    ASSERT_NE(l.logic.BarcodeBuchSatz(), nullptr);
    l.w.g->Buchliste.Clear();
    l.prompts.expect(QStringLiteral("Exemplare neu wählen!"));
    l.logic.Drucken();
    EXPECT_EQ(l.target.jobs.size(), 1u);
}

// The copy range dialog's "Ok".
TEST(Etiketten, RangeDialogRules) {
    struct Case {
        const char *a, *b;
        std::optional<std::pair<int, int>> range;
        bool cancelled, message;
        const char *newA, *newB;
    } cases[] = {
        {"3", "12", std::pair(3, 12), false, false, "003", "012"},
        {"-4", "4", std::pair(4, 4), false, false, "004", "004"},
        {"9", "5", std::nullopt, false, false, "009", "005"}, // stays open silently
        {"", "", std::nullopt, true, false, "", ""},          // closes as cancelled
        {"", "5", std::nullopt, false, true, "", "5"},        // one empty field
        {"x", "5", std::nullopt, false, true, "x", "5"},      // not a number
        {"1", "65535", std::pair(1, 65535), false, false, "001", "65535"},
        {"1", "65536", std::nullopt, false, true, "1", "65536"}, // would spool for hours
        {"1", "123456789", std::nullopt, false, true, "1", "123456789"},
    };
    for (const Case &c : cases) {
        FakePrompts prompts;
        if (c.message)
            prompts.expect(QStringLiteral("Fehler beim Exemplarnummern-Bereich"));
        QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
        bool cancelled = true;
        EXPECT_EQ(AuswahlOk(a, b, prompts, cancelled), c.range) << c.a << "/" << c.b;
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(a, QString::fromLatin1(c.newA));
        EXPECT_EQ(b, QString::fromLatin1(c.newB));
    }
    TestWorld w(true);
    const AuswahlStart leer = AuswahlActivate(*w.addSet(QStringLiteral("CD001"), 0));
    EXPECT_TRUE(leer.focusOk);
    EXPECT_TRUE(leer.Edit1.isEmpty());
    TBuchSatz *set = w.addSet(QStringLiteral("AB123"), 0, QStringLiteral("Mathe 7"));
    for (int n : {4, 2, 17})
        set->AddExemplar(std::make_unique<TExemplar>(n, 0, QString(), 0, 0, 0, true, nullptr));
    const AuswahlStart a = AuswahlActivate(*set);
    EXPECT_EQ(a.Label2, QStringLiteral("AB123 - Mathe 7"));
    EXPECT_EQ(a.Edit1, QStringLiteral("002"));
    EXPECT_EQ(a.Edit2, QStringLiteral("017"));
}

// Margins in millimetres: the German comma, and the defaults for unreadable text.
TEST(Etiketten, MarginMillimetres) {
    EXPECT_EQ(RandMmText(1.5), QStringLiteral("15"));
    EXPECT_EQ(RandMmText(1.12), QStringLiteral("11,2"));
    EXPECT_DOUBLE_EQ(RandAusMm(QStringLiteral("1,7"), 11.2), 0.17);
    EXPECT_DOUBLE_EQ(RandAusMm(QStringLiteral(" 12.5 "), 11.2), 1.25);
    for (auto [text, def] : {std::pair("abc", 11.2),
                             {"abc", 10.1},
                             {"", 10.0},
                             {"-3", 11.0},
                             {"nan", 11.0},
                             {"inf", 11.0}})
        EXPECT_DOUBLE_EQ(RandAusMm(QString::fromLatin1(text), def), def / 10) << text;
}
