#include "platform/FileOps.h"
#include "platform/gui/CanvasPainter.h"
#include "reports/SchuelerBarcodeBild.h"
#include "reports/UCode128vollst.h"
#include "reports/UMetafile.h"
#include "tests/reports/BarcodeDecode.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace {
struct BildWorld {
    TestWorld w;
    FakePrompts prompts;
    SchuelerBarcodeBild bild{*w.g, DefaultFileOps(), prompts};
};

QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Renders a placeable metafile with libwmf into a PNG.
QImage RenderWmf(const QString &wmf, const QString &dir, QSize size) {
    const QString tool = NeededTool("wmf2gd", "libwmf-bin");
    const QString png = dir + QStringLiteral("/render.png");
    QFile::remove(png);
    // At the picture's own 96 dpi: its size in pixels.
    RunTool(tool, {QStringLiteral("-t"), QStringLiteral("png"),
                   QStringLiteral("--maxwidth=%1").arg(size.width()),
                   QStringLiteral("--maxheight=%1").arg(size.height()), QStringLiteral("--maxsize"),
                   QStringLiteral("-o"), png, wmf});
    return QImage(png);
}
} // namespace

TEST(SchuelerBarcode, WmfRendersAndDecodes) {
    BildWorld b;
    b.w.g->NummerZaehlerAus = false;
    for (bool klar : {false, true}) {
        b.bild.Klarschrift = klar;
        const QString file = b.w.path(QStringLiteral("0042.wmf"));
        ASSERT_TRUE(b.bild.SaveBarcodeWmf(42, file));
        const QImage img = RenderWmf(file, b.w.dir.path(), QSize(177, 80));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(177, 80));
        EXPECT_EQ(DecodePadded(img, b.w.dir.path()), QStringList{QStringLiteral("0042")}) << klar;
        img.save(QStringLiteral("/tmp/x/wmf%1.png").arg(klar));
    }
}

TEST(SchuelerBarcode, EmfRendersAndDecodes) {
    BildWorld b;
    b.w.g->NummerZaehlerAus = false;
    const QString conv = NeededTool("emf2svg-conv", "emf2svg");
    const QString rsvg = NeededTool("rsvg-convert", "librsvg2-bin");
    for (bool klar : {false, true}) {
        b.bild.Klarschrift = klar;
        const QString file = b.w.path(QStringLiteral("karte.emf"));
        ASSERT_TRUE(b.bild.SaveBarcodeWmf(42, file));
        const QString svg = b.w.path(QStringLiteral("karte.svg"));
        const QString png = b.w.path(QStringLiteral("karte.png"));
        RunTool(conv, {QStringLiteral("-i"), file, QStringLiteral("-o"), svg});
        RunTool(rsvg, {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, svg});
        const QImage img(png);
        ASSERT_FALSE(img.isNull());
        img.save(QStringLiteral("/tmp/x/emf%1.png").arg(klar));
        EXPECT_EQ(DecodePadded(img, b.w.dir.path()), QStringList{QStringLiteral("0042")}) << klar;
    }
}
