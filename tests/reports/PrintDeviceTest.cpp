/*
 * Tests how PrintDevice turns printer capabilities into centimetre sizes, minimum margins and
 * pixel positions, how it falls back when no printer answers, how it checks the user's margins
 * against the unprintable edges, and how it runs the page setup through a recording print target.
 * Margin checks and dialogs talk to the user through FakePrompts, which are told in advance which
 * texts will appear and which button to answer. Every test builds its own TestWorld, so each
 * change a test makes to the global margins stays within that test.
 */
#include "reports/PrintDevice.h"
#include "reports/PrintTargetRecording.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A printer whose pixels are 1/100 cm: 254 dpi.
DeviceCaps Caps254(int offX = 0, int offY = 0, int right = 0, int bottom = 0) {
    // horzRes and vertRes count only printable pixels, i.e. the paper minus the unprintable
    // strips. For example, Caps254(20, 20, 20, 20) prints 2060 × 2930 px of a 2100 × 2970 px (21.0
    // × 29.7 cm) sheet.
    DeviceCaps c;
    c.dpiX = c.dpiY = 254;
    c.physWidth = 2100;
    c.physHeight = 2970;
    c.offsetX = offX;
    c.offsetY = offY;
    c.horzRes = 2100 - offX - right;
    c.vertRes = 2970 - offY - bottom;
    return c;
}

// These are the texts the margin check shows: the Yes/No question, then one of the two notes
// depending on the answer. The tests expect exactly these strings, with \r between lines.
const QString kZuKlein = QStringLiteral(
    "Die Seitenränder sind z.T. zu klein eingestellt.\rSollen sie automatisch korrigiert werden?");
const QString kKorrigiert = QStringLiteral(
    "Die Seitenränder wurden korrigiert\r\rRufen Sie den Seiteeinrichten-Dialog erneut auf, um die "
    "geänderten Einstellungen zu sehen.");
const QString kNichtKorrigiert = QStringLiteral(
    "Die Seitenränder wurden nicht korrigiert.\r\rRufen Sie den Seiteeinrichten-Dialog erneut auf, "
    "um die Einstellungen von Hand zu ändern.\r\rMit zu kleinen Seitenrändern können die Ausdrucke "
    "fehlerhaft werden.");
} // namespace

TEST(PrintDeviceMetrics, PrinterWithOffsets) {
    TestWorld w;
    w.g->SeitenrandLinks = 1.5;
    PrintDevice d(*w.g);
    DeviceCaps c;
    c.dpiX = c.dpiY = 600;
    c.physWidth = 4960;
    c.physHeight = 7016;
    c.offsetX = 100;
    c.offsetY = 120;
    c.horzRes = 4760; // 100 px unprintable on the right
    c.vertRes = 6776; // 120 px at the bottom
    RecordingPrintTarget t(c);
    EXPECT_TRUE(d.ReadPrinterMetrics(t));
    // Minimum margins are the unprintable pixels in cm, rounded to hundredths: 100 px / 600 dpi ×
    // 2.54 = 0.4233 gives 0.42, and 120 px gives 0.508, so 0.51. The right and bottom strips come
    // from physWidth − offsetX − horzRes.
    EXPECT_DOUBLE_EQ(d.RandMinLinks, 0.42);
    EXPECT_DOUBLE_EQ(d.RandMinRechts, 0.42);
    EXPECT_DOUBLE_EQ(d.RandMinOben, 0.51);
    EXPECT_DOUBLE_EQ(d.RandMinUnten, 0.51);
    EXPECT_EQ(d.RandRechtsPixel, 100);
    // 4960 px / 600 dpi × 2.54 = 20.9973 cm.
    EXPECT_NEAR(d.PapierBreite, 20.9973, 1e-4);
    EXPECT_NEAR(d.DruckbereichBreite, 20.9973 - 1.5 - 1.5, 1e-4);
    EXPECT_EQ(d.PosToPixelX(0), 254);       // round(1.5 × 236.22 − 100)
    EXPECT_EQ(d.PosToPixelY(0), 354 - 120); // round(1.5 × 236.22) − 120
    // 0.015 cm × 236.22 px/cm = 3.54 px, which rounds to 4.
    EXPECT_EQ(d.CmToPixelX(0.015), 4);      // 3.54
}

// An absent caps object and an all-default one both make ReadPrinterMetrics return false and
// install A4 at 300 dpi. 2483 px is 21.0227 cm and 3511 px is 29.7265 cm. The default margins are
// left 2.0, top 1.5, right 1.5, bottom 2.0.
TEST(PrintDeviceMetrics, FallbackWithoutPrinter) {
    TestWorld w;
    PrintDevice d(*w.g);
    for (std::optional<DeviceCaps> caps :
         {std::optional<DeviceCaps>(), std::optional(DeviceCaps{})}) {
        // The same device is reused in both passes, so the second pass also shows that the
        // fallback overwrites the earlier values.
        RecordingPrintTarget t(caps);
        EXPECT_FALSE(d.ReadPrinterMetrics(t));
        EXPECT_EQ(d.DpiX, 300);
        EXPECT_EQ(d.Caps.physWidth, 2483);
        EXPECT_EQ(d.Caps.horzRes, 2483);
        EXPECT_EQ(d.Caps.physHeight, 3511);
        EXPECT_EQ(d.DruckerOffsetX, 0);
        EXPECT_NEAR(d.PapierBreite, 21.0227, 1e-4);
        EXPECT_NEAR(d.PapierHoehe, 29.7265, 1e-4);
        EXPECT_NEAR(d.DruckbereichBreite, 21.0227 - 2.0 - 1.5, 1e-4);
        EXPECT_NEAR(d.DruckbereichHoehe, 29.7265 - 1.5 - 2.0, 1e-4);
        EXPECT_NEAR(d.PixelProCmX, 118.11, 1e-2);
        EXPECT_DOUBLE_EQ(d.RandMinLinks, 0.0);
        EXPECT_DOUBLE_EQ(d.PixelVerhaeltnis, 1.0);
    }
}

// With 600 dpi across and 300 dpi down, each axis converts with its own resolution.
// PixelVerhaeltnis is dpiY / dpiX = 0.5, and 4961 px / 600 × 2.54 = 21.0016 cm.
TEST(PrintDeviceMetrics, UnequalResolutionsKeepAxesApart) {
    TestWorld w;
    PrintDevice d(*w.g);
    DeviceCaps c;
    c.dpiX = 600;
    c.dpiY = 300;
    c.physWidth = c.horzRes = 4961;
    c.physHeight = c.vertRes = 3508;
    c.offsetX = 60;
    c.horzRes -= 60;
    c.offsetY = 30;
    c.vertRes -= 30;
    ASSERT_TRUE(d.ApplyCaps(c));
    EXPECT_DOUBLE_EQ(d.PixelVerhaeltnis, 0.5);
    EXPECT_NEAR(d.PapierBreite, 21.0016, 1e-4);
    EXPECT_NEAR(d.PapierHoehe, 29.70, 1e-2);
    EXPECT_DOUBLE_EQ(d.RandMinLinks, 0.25); // 60 px at 600 dpi
    EXPECT_DOUBLE_EQ(d.RandMinOben, 0.25);  // 30 px at 300 dpi
    // Widths and x positions in horizontal pixels, heights and y in vertical ones.
    EXPECT_EQ(d.CmToPixelX(2.54), 600);
    EXPECT_EQ(d.CmToPixelY(2.54), 300);
    // 0.54 cm plus the left margin of 2.0 cm is one inch, which is 600 px, less the 60 px offset,
    // giving 540.
    EXPECT_EQ(d.PosToPixelX(0.54), 600 - 60); // (0.54 + 2.0) cm from the paper edge
    EXPECT_EQ(d.PosToPixelY(1.04), 300 - 30); // (1.04 + 1.5) cm
}

TEST(PrintDeviceMargins, TooSmallRule) {
    struct Case {
        int offsetX; // at 254 dpi: 1 px = 0.01 cm
        bool prompt;
        MsgButton answer;
        bool corrected;
        double left;
    };
    // The right strip is 30 px (0.30 cm) against a 1.5 cm margin, so only the left side can be too
    // small. An edge at or up to 0.01 cm above the margin is tolerated. At 0.02 cm above it, the
    // check asks: Yes raises the margin to the edge and returns true, while No keeps 0.5 and shows
    // the other note.
    const Case cases[] = {
        {42, false, MsgButton::None, false, 0.5}, // edge 0.42 < margin
        {51, false, MsgButton::None, false, 0.5}, // difference exactly 0.01
        {52, true, MsgButton::Yes, true, 0.52},   // difference 0.02
        {52, true, MsgButton::No, false, 0.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.offsetX);
        TestWorld w;
        w.g->SeitenrandLinks = 0.5;
        PrintDevice d(*w.g);
        d.ApplyCaps(Caps254(k.offsetX, 0, 30, 0));
        FakePrompts p;
        if (k.prompt) {
            p.expectFull({kZuKlein, k.answer, std::nullopt, MsgButtons::YesNo, std::nullopt});
            p.expect(k.answer == MsgButton::Yes ? kKorrigiert : kNichtKorrigiert);
        }
        EXPECT_EQ(d.CheckSeitenraender(p), k.corrected);
        EXPECT_DOUBLE_EQ(w.g->SeitenrandLinks, k.left);
        EXPECT_DOUBLE_EQ(w.g->SeitenrandRechts, 1.5); // other sides stay
        // 2100 px at 254 dpi is 21.0 cm, and the printable width follows the corrected left
        // margin.
        EXPECT_NEAR(d.DruckbereichBreite, 21.0 - k.left - 1.5, 1e-9);
    }
}

TEST(PrintDeviceMargins, CorrectsOnlyTheSidesThatAreTooSmall) {
    TestWorld w;
    w.g->SeitenrandOben = 0.3;
    w.g->SeitenrandUnten = 0.3;
    PrintDevice d(*w.g);
    // The top edge is 0.40 cm and the bottom edge 0.63 cm, both above the 0.3 cm margins. One
    // question covers both sides, each side is raised to its own edge, and the left margin keeps
    // its default of 2.0.
    d.ApplyCaps(Caps254(0, 40, 0, 63));
    FakePrompts p;
    p.expect(kZuKlein, MsgButton::Yes).expect(kKorrigiert);
    EXPECT_TRUE(d.CheckSeitenraender(p));
    EXPECT_DOUBLE_EQ(w.g->SeitenrandOben, 0.4);
    EXPECT_DOUBLE_EQ(w.g->SeitenrandUnten, 0.63);
    EXPECT_DOUBLE_EQ(w.g->SeitenrandLinks, 2.0);
    EXPECT_NEAR(d.DruckbereichHoehe, 29.7 - 0.4 - 0.63, 1e-9);
}

TEST(PrintDevicePageSetup, ConfirmedUnchangedCancelledAndChanged) {
    TestWorld w;
    PrintDevice d(*w.g);
    RecordingPrintTarget t(Caps254(20, 20, 20, 20),
                           {QStringLiteral("Laser"), QStringLiteral("Tinte")});
    d.ReadPrinterMetrics(t);
    FakePrompts p;

    // Cancelled: nothing changes.
    EXPECT_FALSE(d.ExecPageSetupDialog(t, p));
    // The dialog receives the margins in thousandths of a cm, so 2.0 cm is sent as 2000. With no
    // setupAnswer set, the dialog counts as cancelled and returns false.
    ASSERT_EQ(t.setupRequests.size(), 1u);
    EXPECT_EQ(t.setupRequests[0].margins.left, 2000);
    EXPECT_EQ(t.setupRequests[0].margins.top, 1500);
    EXPECT_EQ(t.setupRequests[0].margins.right, 1500);
    EXPECT_EQ(t.setupRequests[0].margins.bottom, 2000);
    EXPECT_EQ(t.setupRequests[0].minMargins.left, 100);
    EXPECT_FALSE(t.setupRequests[0].marginsOnly);

    // Confirmed without a change: printer data taken, no margin to store.
    t.setupAnswer = PageSetupResult{{2000, 1500, 1500, 2000}, QString()};
    // Margins equal to the ones sent still count as confirmed printer data, but
    // SeitenraenderGeaendert stays false.
    EXPECT_TRUE(d.ExecPageSetupDialog(t, p));
    EXPECT_TRUE(d.DruckerEingerichtet);
    EXPECT_FALSE(d.SeitenraenderGeaendert);

    // A changed margin and another printer, named in other case.
    t.setupAnswer = PageSetupResult{{1200, 1500, 1500, 2000}, QStringLiteral("TINTE")};
    EXPECT_TRUE(d.ExecPageSetupDialog(t, p));
    EXPECT_TRUE(d.SeitenraenderGeaendert);
    EXPECT_DOUBLE_EQ(w.g->SeitenrandLinks, 1.2);
    EXPECT_EQ(t.current, QStringLiteral("Tinte"));
    EXPECT_NEAR(d.DruckbereichBreite, 21.0 - 1.2 - 1.5, 1e-9);
}

TEST(PrintDevicePageSetup, MarginsOnlyWithoutPrinterData) {
    TestWorld w;
    PrintDevice d(*w.g);
    // With PdfCaps and no printers, the dialog is asked for margins only, and a note says that
    // printer properties were not reachable. Unchanged margins then give false and leave
    // DruckerEingerichtet unset.
    RecordingPrintTarget t(PrintDevice::PdfCaps(), {});
    d.ReadPrinterMetrics(t);
    FakePrompts p;
    p.expect(
        QStringLiteral("Es werden nur die Seitenränder ausgewertet.\rAuf Drucker-Eigenschaften "
                       "konnte nicht zugegriffen werden."));
    t.setupAnswer = PageSetupResult{{2000, 1500, 1500, 2000}, QString()};
    EXPECT_FALSE(d.ExecPageSetupDialog(t, p)); // nothing changed, no printer data
    ASSERT_EQ(t.setupRequests.size(), 1u);
    EXPECT_TRUE(t.setupRequests[0].marginsOnly);
    EXPECT_FALSE(d.DruckerEingerichtet);
}

TEST(PrintDevicePageSetup, TooSmallMarginsAfterSetupAreOffered) {
    TestWorld w;
    PrintDevice d(*w.g);
    RecordingPrintTarget t(Caps254(60, 20, 20, 20));
    d.ReadPrinterMetrics(t);
    FakePrompts p;
    p.expect(kZuKlein, MsgButton::Yes).expect(kKorrigiert);
    // 300 thousandths is 0.3 cm, below the 0.6 cm left edge. The too-small check therefore runs
    // after the dialog, and Yes lifts the margin to 0.6.
    t.setupAnswer = PageSetupResult{{300, 1500, 1500, 2000}, QString()};
    EXPECT_TRUE(d.ExecPageSetupDialog(t, p));
    EXPECT_TRUE(d.SeitenraenderGeaendert);
    EXPECT_DOUBLE_EQ(w.g->SeitenrandLinks, 0.6);
}

TEST(PrintDeviceMetrics, PdfPrinterIsA4At600Dpi) {
    // PdfCaps describes A4 at 600 dpi as 4961 × 7016 px, with no unprintable edge.
    const DeviceCaps c = PrintDevice::PdfCaps();
    EXPECT_EQ(c.dpiX, 600);
    EXPECT_EQ(c.physWidth, 4961);
    EXPECT_EQ(c.physHeight, 7016);
    EXPECT_EQ(c.offsetX, 0);
}
