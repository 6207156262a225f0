#pragma once
// Code 128 symbols (code sets B and C only) as bars and spaces placed in
// device pixels, drawn on any canvas, with an optional grouped text line.

#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Canvas;

// Bar height in device pixels for the symbols created next and for the text
// line of the symbols drawn next; set by the users before they create a symbol.
extern int BarHeight;

constexpr QRgb kSchwarz = qRgb(0, 0, 0);
constexpr QRgb kWeiss = qRgb(255, 255, 255);

// Element widths (bar, space, bar, space, bar, space) of the values 0..106;
// 106 is the stop character without its terminating bar.
extern const std::array<std::array<std::uint8_t, 6>, 107> kCode128Breiten;

class TBalkenobjekt {
public:
    TBalkenobjekt(int x, int y, int breite, int hoehe) : X(x), Y(y), Breite(breite), Hoehe(hoehe) {}
    virtual ~TBalkenobjekt() = default;
    virtual void Draw(Canvas &canvas, int moduleWidth) const = 0;

    int X, Y;
    int Breite; // in modules
    int Hoehe;  // in pixels
};

// A list that owns its items.
class TObjekteFreiListe {
public:
    using Item = std::unique_ptr<TBalkenobjekt>;
    void Add(Item item) { m_items.push_back(std::move(item)); }
    void Insert(int index, Item item) { m_items.insert(m_items.begin() + index, std::move(item)); }
    int Count() const { return int(m_items.size()); }
    TBalkenobjekt *operator[](int i) const { return m_items[size_t(i)].get(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Item> m_items;
};

// One bar or one space (spaces are painted white).
class TBalken : public TBalkenobjekt {
public:
    TBalken(int x, int y, int breite, int hoehe, QRgb farbe)
        : TBalkenobjekt(x, y, breite, hoehe), Farbe(farbe) {}
    void Draw(Canvas &canvas, int moduleWidth) const override;
    QRgb Farbe;
};

// One symbol character of 11 modules.
class TZeichenCode128 : public TBalkenobjekt {
public:
    TZeichenCode128(int x, int y, std::uint8_t value, int moduleWidth);
    void Draw(Canvas &canvas, int moduleWidth) const override;
    std::uint8_t Value;
    TObjekteFreiListe Balken;
};

class TCode128vollst {
public:
    TCode128vollst(int x, int y, const QString &text, int moduleWidth);
    void Build();
    void Draw(Canvas &canvas, int moduleWidth, bool withText) const;

    // The values placed in order (start, data, switches, check, stop).
    std::vector<int> Werte() const;
    // The check value (after Build).
    int Pruefzeichen() const { return m_check; }

    // The grouped text line of a symbol text ("$AB123001" -> "AB123 - 001").
    static QString Klarschrift(const QString &text);
    // Point size of the text line for a grouped text and a bar height.
    static int KlarschriftGroesse(const QString &grouped, int barHeight, double pixelProCmY);

    int X, Y;
    int Pos = 0;
    QString Text;
    bool Built = false;
    TObjekteFreiListe Objekte;
    int ModuleWidth;

private:
    void Place(int value);
    int m_check = 0;
};
