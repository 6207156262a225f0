#pragma once
// Reading barcodes back as a scanner would: pictures rendered by the real
// tools (pdftoppm, wmf2gd, emf2svg-conv, rsvg-convert) and decoded by zbarimg.
// A missing tool fails the test.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// The path of a tool; empty (and a failure) when it is not installed.
inline QString NeededTool(const char *name, const char *package) {
    const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (p.isEmpty())
        ADD_FAILURE() << name << " is needed for this test (Debian package " << package << ")";
    return p;
}

// Runs a tool; its standard output, or a failure with its error output.
inline QByteArray RunTool(const QString &tool, const QStringList &args, int timeoutMs = 120000) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return {};
    }
    if (p.exitCode() != 0 && !tool.endsWith(QStringLiteral("zbarimg")))
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

struct DecodedSymbol {
    QString text;
    QRect box; // bounding box of the symbol's outline, in image pixels
};

// Every Code 128 symbol zbarimg finds in a picture, with its place.
inline std::vector<DecodedSymbol> DecodeBarcodes(const QString &imageFile) {
    std::vector<DecodedSymbol> r;
    const QString zbar = NeededTool("zbarimg", "zbar-tools");
    if (zbar.isEmpty())
        return r;
    const QString xml = QString::fromUtf8(
        RunTool(zbar, {QStringLiteral("--xml"), QStringLiteral("--nodbus"), QStringLiteral("-q"),
                       QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable"), imageFile}));
    qsizetype pos = 0;
    while ((pos = xml.indexOf(QStringLiteral("<symbol "), pos)) >= 0) {
        const qsizetype end = xml.indexOf(QStringLiteral("</symbol>"), pos);
        const QString sym = xml.mid(pos, end - pos);
        pos = end;
        DecodedSymbol d;
        const qsizetype cdata = sym.indexOf(QStringLiteral("<![CDATA["));
        if (cdata >= 0)
            d.text = sym.mid(cdata + 9, sym.indexOf(QStringLiteral("]]>"), cdata) - cdata - 9);
        const qsizetype pts = sym.indexOf(QStringLiteral("points='"));
        if (pts >= 0) {
            const QString list = sym.mid(pts + 8, sym.indexOf(u'\'', pts + 8) - pts - 8);
            int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
            for (const QString &pt : list.split(u' ', Qt::SkipEmptyParts)) {
                const QStringList xy = pt.split(u',');
                const int x = xy.value(0).toInt(), y = xy.value(1).toInt();
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
            d.box = QRect(QPoint(x1, y1), QPoint(x2, y2));
        }
        r.push_back(d);
    }
    return r;
}

// The texts of the symbols in a picture, with a white border added first (a
// scanner needs a quiet zone around a symbol).
inline QStringList DecodePadded(const QImage &img, const QString &scratchDir, int border = 60) {
    QImage padded(img.width() + 2 * border, img.height() + 2 * border, QImage::Format_RGB32);
    padded.fill(Qt::white);
    {
        QImage src = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = src.pixel(x, y);
                // transparent pixels count as white paper
                padded.setPixel(x + border, y + border,
                                qAlpha(p) < 128 ? qRgb(255, 255, 255) : (p | 0xFF000000u));
            }
    }
    const QString file = scratchDir + QStringLiteral("/padded.png");
    EXPECT_TRUE(padded.save(file));
    QStringList texts;
    for (const DecodedSymbol &d : DecodeBarcodes(file))
        texts.append(d.text);
    return texts;
}
