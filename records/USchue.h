#pragma once
// Borrowers (students and teachers).

#include "records/RecordPool.h"
#include "records/UTPFCV.h"

class TGlobals;

class TSchueler final : public TLoadSaveObject {
public:
    TSchueler(const QString &vorname, const QString &zusatz, const QString &nachname,
              const QString &klasse, quint16 nummer);
    // Reads one borrower record; repairKlasse applies the class-name repair of
    // the "0" command-line switch.
    TSchueler(TDatenStream &stream, int fileVersion, bool repairKlasse = false);

    void SaveToStream(TDatenStream &stream) const override;

    LQT_POOLED_RECORD(TSchueler)

    QString GetName() const;
    QString GetNachnameZusatz() const;
    QString GetNameKomma() const;
    QString GetNameKlasse(const TGlobals &g) const;
    QString GetNameSortKey() const;
    // Promotes the borrower by one grade.
    void Versetzen(const TGlobals &g);

    // Number as the signed value the lists are ordered by.
    int SignedNummer() const { return int(qint16(Nummer)); }

    QString Vorname, Zusatz, Nachname;
    quint16 Nummer = 0;
    qint32 SchuelerID = 0;
    QString Klasse;
    QString Bemerkung;
    bool Zugeordnet = false; // working mark of the import, never stored
};

int CompareSchuelerByNummer(const TSchueler *a, const TSchueler *b);
int CompareSchuelerByName(const TSchueler *a, const TSchueler *b);
int CompareSchuelerByKlasse(const TGlobals &g, const TSchueler *a, const TSchueler *b);

class TSchuelerliste : public TLoadSaveList<TSchueler> {
public:
    TSchuelerliste() = default;
    // Reads a count and that many borrowers, and leaves them in number order.
    TSchuelerliste(TDatenStream &stream, int fileVersion, bool repairKlassen = false);

    // Highest number as unsigned 16-bit; 65535 for an empty list.
    quint16 MaxNummer() const;
    TSchueler *FindByNummer(int nummer) const;
    void SortByNummer() { Sort(CompareSchuelerByNummer); }
    // Inserts a borrower at its place in number order.
    TSchueler *AddSorted(std::unique_ptr<TSchueler> s);
};

// Class-name repair of the "0" switch: leading zeros dropped, "1" -> "01",
// "12-" -> "12", "13-" -> "13".
QString RepairKlasse(QString klasse);

// Removes the borrower and every reference to him (frees him).
void DeleteSchueler(TGlobals &g, TSchueler *s);
