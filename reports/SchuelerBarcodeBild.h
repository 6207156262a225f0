#pragma once
// Barcode pictures of borrower numbers for library cards: the text of a
// number, the preview, and the pictures written as metafiles, one or a
// numbered series. No widgets here.

#include <QByteArray>
#include <QRgb>
#include <QString>

class Canvas;
class FileOps;
class Prompts;
class TGlobals;

class SchuelerBarcodeBild {
public:
    SchuelerBarcodeBild(const TGlobals &g, FileOps &files, Prompts &prompts)
        : m_g(g), m_files(files), m_prompts(prompts) {}

    // CheckBox1 "Bild mit Klarschrift" and CheckBox3 "%" voranstellen.
    bool Klarschrift = false;
    bool Prozent = false;

    // The most digits the number fields take: SNL while freed numbers are
    // reused, else 5.
    int MaxLength() const;
    // The barcode text of a number: SNL digits while freed numbers are reused
    // and without "%", else 4; "%" in front when asked for.
    QString FormatSchuelerNr(int nummer) const;

    // The preview (313 × 80) on a canvas filled with `hintergrund`.
    void DrawPreview(Canvas &c, int nummer, QRgb hintergrund) const;
    // The picture of a number as a file's bytes: a placeable Windows metafile
    // for a ".wmf" name, else an enhanced metafile.
    QByteArray Bild(int nummer, const QString &fileName) const;
    // Writes one picture beside the target and gives it the name when whole;
    // false (with a message) when the file cannot be written.
    bool SaveBarcodeWmf(int nummer, const QString &fileName);

    // The caption of Button1 for the texts of Edit1 and Edit2.
    static QString ButtonCaption(const QString &edit1, const QString &edit2);
    // Button1 after the file choice: a series from Edit1 to Edit2 when
    // `serie`, else one picture of Edit1. Numbers above 32767 are refused
    // before anything is written; a series stops at the first failure.
    // Returns the number of pictures written.
    int Speichern(const QString &edit1, const QString &edit2, bool serie, const QString &fileName);

    static constexpr int kMaxNummer = 32767;
    static constexpr int kBildHoehe = 80;

private:
    bool NummerZuGross(int nummer);
    const TGlobals &m_g;
    FileOps &m_files;
    Prompts &m_prompts;
};
