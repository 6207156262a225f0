#pragma once
// The program-wide state: the three lists, the settings and the working state,
// with the small routines built on them (number layouts, grade scheme, ...).
// main owns one instance; tests build a fresh one each.

#include "platform/Clock.h"
#include "records/UBuch.h"
#include "records/USchue.h"
#include "records/USonder.h"

#include <QStringList>

#include <array>
#include <memory>

class TGlobals {
public:
    explicit TGlobals(const Clock *clock = nullptr, const QString &progDir = QString());
    TGlobals(const TGlobals &) = delete;
    TGlobals &operator=(const TGlobals &) = delete;

    // --- the lists ---
    TBuchliste Buchliste;
    TSchuelerliste Schuelerliste;
    TSoListe Sonderliste;

    // --- file and numbering state ---
    int FileVersion = 0;
    bool NumericSignatureSort = false;
    bool PCSpeakerTon = false;
    bool NummerZaehlerAus = true;
    quint16 NummerZaehler = 65535;
    bool ScannerYZ = false;
    bool SigAendZulassen = false;
    qint32 JgStart = 12;
    qint32 JgEnde = 13;
    bool Stufenwahl = true;
    bool SondereintragDrucken = false;
    bool IsVistaOrLater = false;
    bool ShortSignatureMode = false;
    qint32 SigLen = 0, NrLen = 0, BarcodeLen = 0;
    QString SigFormat, NrFormat;
    bool ScanStartGross = false;
    QString VersionString;
    QString ProgDir;
    QString DatenPfad;
    QString ImportPfad;
    QString SichrgPfad;
    QString DefName = QStringLiteral("Biblioth.bd");
    QString DataFilePath;
    bool ReadOnlyFile = false;
    // Another program holds the standard file: it is open for reading only
    // (ReadOnlyFile is set too), and nothing can be changed or saved.
    bool LibraryInUse = false;
    bool ScanLaeuft = false;
    bool Modified = false;
    quint16 BkH = 3;
    quint16 BkC = 5;
    bool PwV = true, PwL = true, PwB = true;
    QStringList GradeLabels{QStringLiteral("E"), QStringLiteral("QI"), QStringLiteral("QII"),
                            QString()};
    bool JahrgangsAusleihe = false;
    bool KommBearbErlauben = false;
    bool M1R = false;
    bool Einzelrueckgabe = false;
    bool KCA = false, KommentarKonstant = false;
    bool KLV = true, KommentarErsetzen = false;
    bool KBVk = true, GleicherKommentar = false;
    bool KBV = false, KommentarVorschlagen = false;
    TDateTime Today = 0;
    TDateTime LetzteVersetzung = 0;
    bool VersetzungImmer = false;
    bool NummerSperreAus = false;
    bool Testphase = false;
    quint8 SNL = 3;
    QString SchuelerNrFormat = QStringLiteral("%.3d");
    quint16 MinSch = 34;
    TDateTime FileDateTime = 0;
    bool Ausg_End = false;
    bool SNR_KL = false;
    quint8 Flags = 0; // as on the NT platform family
    quint32 ColA = 0x02D0E8D0, ColR = 0x02E0D0E8;
    QString LehrerKlasse = QStringLiteral("Le");
    qint32 lzx = 0;
    // Image of the last data file written to drive A:, kept for its check.
    std::unique_ptr<TDatenStream> SaveImage;

    // Page margins in cm, as the print unit starts with them.
    double SeitenrandOben = 1.5, SeitenrandLinks = 2.0, SeitenrandRechts = 1.5,
           SeitenrandUnten = 2.0;

    // --- clock ---
    const Clock &clock() const { return *m_clock; }
    void setClock(const Clock *c);
    QDate CurrentDate() const { return m_clock->today(); }
    TDateTime Heute() const { return DateToDateTime(CurrentDate()); }

    // --- number layouts ---
    void SetNummernFormate();
    void SetSchuelerNrFormat(); // from SNL
    QString FormatSchuelerNr(int nummer) const;
    QString FormatExemplarNr(int nummer) const;
    quint8 OptionsToByte() const;
    void OptionsFromByte(quint8 b);

    // --- grade scheme ---
    int JahrgangOfKlasse(const QString &klasse) const;
    int JahrgangOfLabel(const QString &text) const;
    int CompareKlassen(const QString &a, const QString &b) const;

    // --- signatures and scanned codes ---
    int CompareSignaturen(const QString &a, const QString &b) const;
    bool SplitBarcode(const QString &code, QString &signatur, QString &nummerText) const;
    QChar FixScannerYZ(QChar c) const;
    void SortBuchliste();

    // --- paths ---
    QString GetBackupBaseName() const;
    QString StandardFilePath() const { return JoinPath(DatenPfad, DefName); }
    static QString AddBackslash(const QString &path);
    static QString JoinPath(const QString &dir, const QString &name);
    QString GetDateiDatum(const QString &fileName);

    // --- lists for combo boxes ---
    void FillJahrgangList(QStringList &items) const;
    void FillKlassenList(QStringList &items, bool onlyLower) const;
    void FillSonderKlassenList(QStringList &items) const;
    void FillFachList(QStringList &items) const;
    void AddSignaturenForJahrgang(int grade, QStringList &items) const;
    void AddSignaturenForKlasse(const QString &klasse, QStringList &items) const;

    // --- orphan loans ---
    void CollectVerwaisteAusleihen(QList<TExemplar *> &list) const;
    static bool NummerUnbenutzt(int nummer, const QList<TExemplar *> &list);

private:
    QStringList distinctKlassen() const;
    SystemClock m_systemClock;
    const Clock *m_clock;
};

// Splits a name particle off a surname ("Goethe, von" or "von Goethe").
void SplitNamensZusatz(QString &zusatz, QString &nachname);

// Folder separator of the program's paths ("/" on every platform; Qt accepts it on Windows).
constexpr QChar kPathSep = u'/';
