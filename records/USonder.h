#pragma once
// Special entries: lending and return conflicts.

#include "records/UTPFCV.h"

#include <QList>

class TBuchliste;
class TExemplar;

// Schueler2 value meaning "no other borrower".
constexpr quint16 kKeinSchueler2 = 65535;

class TSoEintrag final : public TLoadSaveObject {
public:
    TSoEintrag(const QString &signatur, quint16 exemplar, quint16 id, quint16 partner,
               TDateTime datum, quint16 schueler, quint16 schueler2, const QString &text,
               quint8 zustand, quint8 art);
    explicit TSoEintrag(TDatenStream &stream, int fileVersion);

    void SaveToStream(TDatenStream &stream) const override;

    TExemplar *GetExemplar(const TBuchliste &buchliste) const;
    quint16 GetKategorie() const;
    int SignedSchueler() const { return int(qint16(Schueler)); }

    QString Signatur;
    quint16 Exemplar = 0;
    quint16 Id = 0;
    quint16 Partner = 0;
    TDateTime Datum = 0;
    quint16 Schueler2 = kKeinSchueler2;
    quint16 Schueler = 0;
    QString Text;
    quint8 Zustand = 0; // 0 lent, 1 in stock, 2 did not exist
    quint8 Art = 0;     // bit 0 main entry, bit 1 return
};

QChar SoArtChar(int art);
QChar SoArtCharCount(int &counter, int art);

int CompareSoById(const TSoEintrag *a, const TSoEintrag *b);
int CompareSoBySchueler(const TSoEintrag *a, const TSoEintrag *b);
int CompareSoForAnzeige(const TSoEintrag *a, const TSoEintrag *b);

class TSoListe : public TLoadSaveList<TSoEintrag> {
public:
    TSoListe() = default;
    TSoListe(TDatenStream &stream, int fileVersion);

    TSoEintrag *FindById(quint16 id) const;
    // Clears the partner's link, removes and frees the entry.
    void DeleteEintrag(TSoEintrag *e);
    // Smallest unused id from 1; 0 when every id up to 65535 is taken.
    // The list's order is left as it was.
    quint16 NextFreeId() const;
    bool CollectForExemplar(QList<TSoEintrag *> &list, const TExemplar *e,
                            const TBuchliste &buchliste) const;
    bool CollectForSchueler(QList<TSoEintrag *> &list, int schueler, bool all) const;
    void SortBySchueler() { Sort(CompareSoBySchueler); }
};

bool ExemplarHasSondereintrag(const TSoListe &liste, const TExemplar *e);
