#pragma once
// Book sets and their numbered copies.

#include "records/RecordPool.h"
#include "records/UTPFCV.h"

#include <QHash>
#include <QList>

class TBuchSatz;
class TGlobals;

// Borrower number of a withdrawn copy (stored as the word 65535 in files).
constexpr int kAusgeschieden = -1;

// A copy is written by its set's list and never through the record base: it
// has no virtual functions, so that its fields fill one cache line.
class TExemplar final {
public:
    TExemplar(int nummer, int schueler, const QString &kommentar, TDateTime ausleihdatum,
              TDateTime rueckgabedatum, int anzahlAusleihen, bool zurueck, TBuchSatz *buchSatz);
    // Reads one copy record of the given file version.
    TExemplar(TDatenStream &stream, TBuchSatz *buchSatz, int fileVersion);
    // Size of a copy record of version 6 on without a comment, and the copy it
    // holds (the reader's fast way for most copies).
    static constexpr int kPlainRecordBytes = 13;
    struct Plain {
        const char *bytes;
    };
    TExemplar(Plain record, TBuchSatz *buchSatz);

    void SaveToStream(TDatenStream &stream) const;

    LQT_POOLED_RECORD(TExemplar)

    // Lends the copy to borrower `n` on `heute` and re-sorts the owning list.
    void Ausleihen(int n, TDateTime heute);
    // Takes the copy back on `heute`; a return on the lending day undoes the lending.
    void Zurueckgeben(TDateTime heute);

    bool IsAusgeschieden() const { return !Zurueck && Schueler == kAusgeschieden; }
    bool IsAusgeliehen() const { return !Zurueck && Schueler >= 1; }

    QString Kommentar;
    TDateTime Rueckgabedatum = 0;
    TDateTime Ausleihdatum = 0;
    TBuchSatz *BuchSatz = nullptr;
    int Schueler = 0;        // signed 16-bit: 0 none, -1 withdrawn, else borrower number
    int Nummer = 0;          // unsigned 16-bit copy number
    int AnzahlAusleihen = 0; // signed 16-bit, -1 = not counted
    bool Zurueck = true;     // in stock

private:
    // The two dates, the in-stock flag and the counter of version 6 on.
    // Number and borrower (4 bytes); returns the borrower word as stored.
    quint16 readHead(const char *p);
    void readTail(const char *p, quint16 schuelerWord);
};

int CompareExemplare(const TExemplar *a, const TExemplar *b);

class TExemplarliste : public TLoadSaveList<TExemplar> {
public:
    void SortExemplare() { Sort(CompareExemplare); }
    // False when no copy at the lent front of the list is lent to borrower
    // `n`; true when one may be. Answers from a summary of the lenders that is
    // made anew whenever the list has changed (every change of a copy's
    // borrower or stock flag is followed by SortExemplare). Like the lists
    // themselves, for one thread at a time.
    bool MayBeLentTo(int n) const {
        if (m_lenderChanges != Changes()) // a list with copies has changed at least once
            summariseLenders();
        const unsigned bit = unsigned(n) % 256u;
        return (m_lenders[bit / 64] >> (bit % 64)) & 1u;
    }

private:
    void summariseLenders() const;
    mutable quint64 m_lenders[4] = {};
    mutable quint64 m_lenderChanges = 0;
};

class TBuchSatz final : public TLoadSaveObject {
public:
    TBuchSatz(const QString &titel, const QString &autor, const QString &verlag,
              const QString &signatur, const QString &preis, const QString &bemerkung);
    TBuchSatz(TDatenStream &stream, int fileVersion);

    void SaveToStream(TDatenStream &stream) const override;

    int MaxExemplarNummer() const;
    TExemplar *FindExemplar(int nummer) const;
    void CountAusgeliehen(int &ausgeschieden, int &ausgeliehen) const;
    void CollectAusleihen(QList<TExemplar *> &list, int schueler) const;
    TExemplar *AddExemplar(std::unique_ptr<TExemplar> e);

    QString Titel, Autor, Verlag, Signatur;
    TExemplarliste Exemplare;
    QString Preis, Bemerkung;
};

class TBuchliste : public TLoadSaveList<TBuchSatz> {
public:
    TBuchliste() = default;
    TBuchliste(TDatenStream &stream, int fileVersion);

    TBuchSatz *FindBySignatur(const QString &signatur) const;
    // Index of the first set with this (upper-cased) signature, or -1.
    int IndexOfSignatur(const QString &key) const;
    bool CollectAusleihen(QList<TExemplar *> &list, int schueler) const;
    int ExemplarCount() const;

private:
    // Upper-cased signature -> index of its first set, made anew once the
    // list has changed. A signature changed in place is followed by sorting
    // the list (TGlobals::SortBuchliste), which makes the index anew; a found
    // entry is still checked against the set at its place.
    mutable QHash<QString, int> m_signaturIndex;
    mutable quint64 m_signaturIndexChanges = 0;
};

int CompareBuchSatz(const TGlobals &g, const TBuchSatz *a, const TBuchSatz *b);

int SignaturCharClass(QChar c);
bool IsValidSignatur(const QString &s);
// Normalises a typed signature (AB12 -> AB000012 in long mode) and looks it up.
bool FindBuchSatzByText(const TGlobals &g, TBuchSatz *&b, const QString &s);
