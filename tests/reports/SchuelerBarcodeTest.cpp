#include "platform/FileOps.h"
#include "platform/gui/CanvasPainter.h"
#include "reports/SchuelerBarcodeBild.h"
#include "reports/UCode128vollst.h"
#include "reports/UMetafile.h"
#include "tests/reports/BarcodeDecode.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QDir>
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
        RunTool(rsvg,
                {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, svg});
        const QImage img(png);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(DecodePadded(img, b.w.dir.path()), QStringList{QStringLiteral("0042")}) << klar;
    }
}

// The text of a number: SNL digits only while freed numbers are reused and
// without "%", else 4; wider numbers keep all their digits.
TEST(SchuelerBarcode, FormatSchuelerNr) {
    struct Case {
        int snl;
        bool zaehlerAus, prozent;
        int nummer;
        const char *text;
        int maxLength;
    } cases[] = {
        {5, true, false, 42, "00042", 5}, {5, false, false, 42, "0042", 5},
        {5, true, true, 42, "%0042", 5},  {5, false, true, 42, "%0042", 5},
        {3, true, false, 7, "007", 3},    {3, true, false, 12345, "12345", 3},
        {4, true, false, 42, "0042", 4},  {3, false, false, 42, "0042", 5},
    };
    for (const Case &c : cases) {
        BildWorld b;
        b.w.g->SNL = quint8(c.snl);
        b.w.g->NummerZaehlerAus = c.zaehlerAus;
        b.bild.Prozent = c.prozent;
        EXPECT_EQ(b.bild.FormatSchuelerNr(c.nummer), QString::fromLatin1(c.text));
        EXPECT_EQ(b.bild.MaxLength(), c.maxLength);
    }
}

// The placeable header: key, bounding box in pixels, 96 units per inch and
// the checksum; the picture is 3 pixels a module plus 6 wide and 80 high.
TEST(SchuelerBarcode, PlaceableHeader) {
    BildWorld b;
    b.w.g->SNL = 5;
    struct Case {
        bool zaehlerAus, prozent;
        int width;
    } cases[] = {{false, false, 177}, {true, false, 243}, {false, true, 243}};
    for (const Case &c : cases) {
        b.w.g->NummerZaehlerAus = c.zaehlerAus;
        b.bild.Prozent = c.prozent;
        const QString file = b.w.path(QStringLiteral("BILD.WMF"));
        ASSERT_TRUE(b.bild.SaveBarcodeWmf(42, file));
        const QByteArray d = ReadFile(file);
        ASSERT_GE(d.size(), 40);
        auto word = [&](int i) { return qFromLittleEndian<quint16>(d.constData() + i); };
        EXPECT_EQ(qFromLittleEndian<quint32>(d.constData()), 0x9AC6CDD7u);
        EXPECT_EQ(word(6), 0);
        EXPECT_EQ(word(8), 0);
        EXPECT_EQ(word(10), c.width);
        EXPECT_EQ(word(12), 80);
        EXPECT_EQ(word(14), 96);
        quint16 x = 0;
        for (int i = 0; i < 10; ++i)
            x ^= word(2 * i);
        EXPECT_EQ(word(20), x);
        // The metafile header's size counts the whole file after the placeable header.
        EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 22 + 6) * 2, quint32(d.size() - 22));
        // Brush fills and an Arial text record only with the number printed.
        EXPECT_TRUE(d.contains(QByteArray::fromHex("fc02")));
        EXPECT_FALSE(d.contains("Arial"));
    }
    b.bild.Klarschrift = true;
    EXPECT_TRUE(b.bild.Bild(42, QStringLiteral("x.wmf")).contains("Arial"));
    // Any other name: an enhanced metafile.
    const QByteArray emf = b.bild.Bild(42, QStringLiteral("x.emf"));
    EXPECT_EQ(qFromLittleEndian<quint32>(emf.constData()), 1u);
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(qFromLittleEndian<quint32>(emf.constData() + 48), quint32(emf.size()));
}

// A series goes into the chosen file's folder, one picture a number; every
// picture decodes to its own text.
TEST(SchuelerBarcode, SeriesAndRefusals) {
    BildWorld b;
    b.w.g->NummerZaehlerAus = false;
    const QString karten = b.w.path(QStringLiteral("Karten"));
    ASSERT_TRUE(QDir().mkpath(karten));
    const QString first = karten + QStringLiteral("/0005.wmf");
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("5"), QStringLiteral("7"), true, first), 3);
    for (const char *n : {"0005", "0006", "0007"}) {
        const QString f = karten + u'/' + QString::fromLatin1(n) + QStringLiteral(".wmf");
        ASSERT_TRUE(QFile::exists(f)) << n;
        EXPECT_FALSE(QFile::exists(f + QStringLiteral(".neu")));
        EXPECT_EQ(DecodePadded(RenderWmf(f, b.w.dir.path(), QSize(177, 80)), b.w.dir.path()),
                  QStringList{QString::fromLatin1(n)});
    }
    EXPECT_EQ(QDir(karten).entryList(QDir::Files).size(), 3);
    // A last number below the first writes the first only; a first below 1 nothing.
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("9"), QStringLiteral("3"), true,
                               karten + QStringLiteral("/neun.wmf")),
              1);
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("0"), QStringLiteral("3"), true,
                               karten + QStringLiteral("/null.wmf")),
              0);
    // With "%" the series' names carry it too.
    b.bild.Prozent = true;
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("11"), QStringLiteral("12"), true,
                               karten + QStringLiteral("/a.wmf")),
              2);
    EXPECT_TRUE(QFile::exists(karten + QStringLiteral("/%0012.wmf")));
    b.bild.Prozent = false;

    // Numbers above 32767 are refused before anything is written.
    const int before = int(QDir(karten).entryList(QDir::Files).size());
    b.prompts.expect(
        QStringLiteral("Die Nummer 40000 ist zu groß: FT-Nummern reichen höchstens bis 32767."));
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("40000"), QString(), false,
                               karten + QStringLiteral("/gross.wmf")),
              0);
    b.prompts.expect(
        QStringLiteral("Die Nummer 99999 ist zu groß: FT-Nummern reichen höchstens bis 32767."));
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("32760"), QStringLiteral("99999"), true,
                               karten + QStringLiteral("/32760.wmf")),
              0);
    EXPECT_EQ(QDir(karten).entryList(QDir::Files).size(), before);
    // An empty field saves the number 0.
    EXPECT_EQ(b.bild.Speichern(QString(), QString(), false, karten + QStringLiteral("/leer.wmf")),
              1);
}

// A file that cannot be written is reported; a series stops there and the
// target's old content stays whole.
TEST(SchuelerBarcode, UnwritableFiles) {
    BildWorld b;
    b.w.g->NummerZaehlerAus = false;
    const QString missing = b.w.path(QStringLiteral("fehlt/0001.wmf"));
    b.prompts.expect(QStringLiteral("Die Datei \"") + missing +
                     QStringLiteral("\" konnte nicht geschrieben werden."));
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("1"), QString(), false, missing), 0);

    const QString dir = b.w.dir.path();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/0021.wmf"))); // a folder in the way
    b.prompts.expect(QStringLiteral("Die Datei \"") + dir + QStringLiteral("/0021.wmf") +
                     QStringLiteral("\" konnte nicht geschrieben werden."));
    EXPECT_EQ(b.bild.Speichern(QStringLiteral("20"), QStringLiteral("23"), true,
                               dir + QStringLiteral("/0020.wmf")),
              1);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/0020.wmf")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/0022.wmf")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/0021.wmf.neu")));
}

// The preview as Image1 shows it, with and without the number.
TEST(SchuelerBarcode, PreviewDecodes) {
    BildWorld b;
    for (bool klar : {false, true}) {
        b.bild.Klarschrift = klar;
        QImage img(313, 80, QImage::Format_RGB32);
        {
            QPainter p(&img);
            PainterCanvas c(&p, 96, 96);
            b.bild.DrawPreview(c, 1234, qRgb(240, 240, 240));
        }
        EXPECT_EQ(DecodePadded(img, b.w.dir.path()), QStringList{QStringLiteral("1234")});
    }
}
