/*
 * Writes the library as tab-separated text tables in Windows-1252 with CR LF line ends. Table
 * joins the cells of a line with tabs and encodes each line as it comes. Text cells go through
 * TextCell, which quotes them, while numbers and numeric headers stay bare. The book-set table
 * numbers its sets from 1 in list order, and BuildCopiesTable expects the same number as
 * `position`.
 */
#include "settings/TextExport.h"

#include "platform/CodePage.h"
#include "records/Globals.h"

namespace {

QString OneLine(QString s) {
    // CR LF is replaced first, so such a pair becomes one blank rather than two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString Date(double t) {
    // A date value of 0 gives an empty cell.
    return t == 0 ? QString() : DateTimeToDate(t).toString(QStringLiteral("dd.MM.yyyy"));
}

class Table {
public:
    void line(const QStringList &cells) {
        m_out += CodePage::toCp1252(cells.join(QLatin1Char('\t')));
        m_out += "\r\n";
    }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

} // namespace

// Example: He said "hi" becomes "He said ""hi""".
QString TextCell(const QString &text) {
    QString t = OneLine(text);
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString PersonsFileName(int year) { return QStringLiteral("Schü%1.txt").arg(year); }
QString BookSetsFileName(int year) { return QStringLiteral("Büch%1.txt").arg(year); }

QByteArray BuildPersonsTable(const TGlobals &g) {
    Table t;
    t.line({TextCell(QStringLiteral("Nachname")), TextCell(QStringLiteral("Vorname")),
            QStringLiteral("SNR"), QStringLiteral("ID"), TextCell(QStringLiteral("Klasse")),
            TextCell(QStringLiteral("Notiz"))});
    for (const auto &s : g.Schuelerliste) {
        // A Zusatz goes before the surname, joined by one blank.
        const QString name = s->Zusatz.isEmpty() ? s->Nachname : s->Zusatz + QLatin1Char(' ') + s->Nachname;
        QString bem = OneLine(s->Bemerkung);
        // A note that was only a single line break is blank after OneLine, and it is written as an
        // empty cell.
        if (bem == QLatin1String(" "))
            bem.clear();
        t.line({TextCell(name), TextCell(s->Vorname), QString::number(s->SignedNummer()),
                QString::number(s->SchuelerID), TextCell(s->Klasse), TextCell(bem)});
    }
    return t.take();
}

QByteArray BuildBookSetsTable(const TGlobals &g) {
    Table t;
    t.line({QStringLiteral("Nr"), TextCell(QStringLiteral("Sig")), TextCell(QStringLiteral("Autor")),
            TextCell(QStringLiteral("Titel")), TextCell(QStringLiteral("Verlag")),
            TextCell(QStringLiteral("Preis")), TextCell(QStringLiteral("Bemerkung"))});
    // Numbered from 1 by pre-increment, the same counting BuildCopiesTable takes as `position`.
    int pos = 0;
    for (const auto &b : g.Buchliste)
        t.line({QString::number(++pos), TextCell(b->Signatur), TextCell(b->Autor), TextCell(b->Titel),
                TextCell(b->Verlag), TextCell(b->Preis), TextCell(b->Bemerkung)});
    return t.take();
}

QByteArray BuildCopiesTable(const TGlobals &g, int position, const TBuchSatz &b) {
    Table t;
    t.line({QStringLiteral("Buchsatz-Nr"), TextCell(QStringLiteral("Sig")),
            TextCell(QStringLiteral("Exemplar-Nr")), TextCell(QStringLiteral("vorhanden")),
            TextCell(QStringLiteral("Ausleiher")), TextCell(QStringLiteral("Ausleihdatum")),
            TextCell(QStringLiteral("Rückgabedatum")), TextCell(QStringLiteral("Kommentar"))});
    for (const auto &e : b.Exemplare) {
        // Withdrawn copies are left out of the table.
        if (e->IsAusgeschieden())
            continue;
        if (!e->Zurueck && !g.Schuelerliste.FindByNummer(e->Schueler))
            continue; // lost: lent to a number no person has
        // vorhanden is 1 for a returned copy and 0 otherwise; the borrower number is written as a
        // signed 16-bit value.
        t.line({QString::number(position), TextCell(b.Signatur), QString::number(e->Nummer),
                e->Zurueck ? QStringLiteral("1") : QStringLiteral("0"),
                QString::number(qint16(e->Schueler)), Date(e->Ausleihdatum),
                Date(e->Rueckgabedatum), TextCell(e->Kommentar)});
    }
    return t.take();
}
