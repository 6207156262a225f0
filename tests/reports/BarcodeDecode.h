#pragma once
// Reading barcodes back as a scanner would: pictures rendered by the real
// tools (pdftoppm, wmf2gd, emf2svg-conv, rsvg-convert) and decoded by zbarimg.
// A missing tool fails the test.

#include <QImage>
#include <QProcess>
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
        ADD_FAILURE() << tool.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The texts of the Code 128 symbols that zbarimg finds in each picture, in
// the order of the files.
inline std::vector<QStringList> DecodeBarcodes(const QStringList &imageFiles) {
    std::vector<QStringList> r(size_t(imageFiles.size()));
    const QString zbar = NeededTool("zbarimg", "zbar-tools");
    if (zbar.isEmpty() || imageFiles.isEmpty())
        return r;
    const QString xml = QString::fromUtf8(RunTool(
        zbar, QStringList{QStringLiteral("--xml"), QStringLiteral("--nodbus"), QStringLiteral("-q"),
                          QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable")} +
                  imageFiles));
    // <source href='file'> ... <symbol ...><data><![CDATA[text]]></data></symbol> ... </source>
    for (const QString &src : xml.split(QStringLiteral("<source href='"), Qt::SkipEmptyParts)) {
        const qsizetype q = src.indexOf(u'\'');
        if (q < 0)
            continue;
        const qsizetype i = imageFiles.indexOf(src.left(q));
        if (i < 0)
            continue;
        qsizetype pos = 0;
        while ((pos = src.indexOf(QStringLiteral("<![CDATA["), pos)) >= 0) {
            const qsizetype end = src.indexOf(QStringLiteral("]]>"), pos);
            r[size_t(i)].append(src.mid(pos + 9, end - pos - 9));
            pos = end;
        }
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
    return DecodeBarcodes({file}).front();
}
