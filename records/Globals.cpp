/*
 * TGlobals keeps the program-wide settings together with the shared student list (Schuelerliste)
 * and book list (Buchliste). From those settings it derives number formats, paths and sort orders.
 * The constructor resolves the program directory, sets the data and import paths to it and builds
 * the formats. OptionsFromByte unpacks saved options and then rebuilds the formats, because the
 * formats depend on the signature mode. JahrgangOfKlasse turns a class name into a grade number,
 * and the class comparison and the list-filling methods all rest on it.
 */
#include "records/Globals.h"

#include "platform/TextRules.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <limits>

// A null clock falls back to the embedded m_systemClock, so m_clock is not left null here or in
// setClock.
TGlobals::TGlobals(const Clock *clock, const QString &progDir)
    : m_clock(clock ? clock : &m_systemClock) {
    QString dir = progDir;
    // With no directory given, the application directory is used if a QCoreApplication exists,
    // otherwise the current working directory.
    if (dir.isEmpty())
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                           : QDir::currentPath();
    ProgDir = AddBackslash(dir);
    DatenPfad = ProgDir;
    ImportPfad = ProgDir;
    Today = Heute();
    VersionString = GetFileVersionString();
    SetNummernFormate();
}

void TGlobals::setClock(const Clock *c) {
    m_clock = c ? c : &m_systemClock;
    // Today is cached, so it is recomputed whenever the clock is swapped.
    Today = Heute();
}

// Short mode uses 5-character signatures and 3-digit copy numbers, so BarcodeLen is 8. Long mode
// uses 8 and 4, so BarcodeLen is 12. Only short mode forces ScanStartGross off.
void TGlobals::SetNummernFormate() {
    if (ShortSignatureMode) {
        SigFormat = QStringLiteral("%.3d");
        SigLen = 5;
        NrFormat = QStringLiteral("%.3d");
        NrLen = 3;
        ScanStartGross = false;
    } else {
        SigFormat = QStringLiteral("%.6d");
        SigLen = 8;
        NrFormat = QStringLiteral("%.4d");
        NrLen = 4;
    }
    BarcodeLen = SigLen + NrLen;
}

void TGlobals::SetSchuelerNrFormat() {
    // For example, SNL = 5 gives the format "%.5d".
    SchuelerNrFormat = QStringLiteral("%.") + QString::number(SNL) + u'd';
}

QString TGlobals::FormatSchuelerNr(int nummer) const {
    return TextRules::formatInt(SchuelerNrFormat, nummer);
}

QString TGlobals::FormatExemplarNr(int nummer) const {
    return TextRules::formatInt(NrFormat, nummer);
}

// Three options are stored inverted (0x04, 0x08, 0x10), so each of those bits is set when its
// option is off.
quint8 TGlobals::OptionsToByte() const {
    quint8 b = 0;
    if (ScannerYZ)
        b |= 0x01;
    if (PCSpeakerTon)
        b |= 0x02;
    if (!ShortSignatureMode)
        b |= 0x04;
    if (!NummerZaehlerAus)
        b |= 0x08;
    if (!ScanStartGross)
        b |= 0x10;
    if (KommBearbErlauben)
        b |= 0x20;
    if (JahrgangsAusleihe)
        b |= 0x40;
    if (NumericSignatureSort)
        b |= 0x80;
    return b;
}

void TGlobals::OptionsFromByte(quint8 b) {
    ScannerYZ = b & 0x01;
    PCSpeakerTon = b & 0x02;
    ShortSignatureMode = !(b & 0x04);
    NummerZaehlerAus = !(b & 0x08);
    ScanStartGross = !(b & 0x10);
    KommBearbErlauben = b & 0x20;
    JahrgangsAusleihe = b & 0x40;
    NumericSignatureSort = b & 0x80;
    // This must run after ShortSignatureMode is set, because it can override ScanStartGross. With
    // byte 0, ScanStartGross is first set true and then reset to false here by short mode.
    SetNummernFormate();
}

int TGlobals::JahrgangOfKlasse(const QString &k) const {
    // The teacher class sorts after every regular grade up to JgEnde. Results above 99 mark
    // classes without a grade.
    if (k == LehrerKlasse)
        return JgEnde + 2;
    if (k.isEmpty())
        return 100;
    // Labels are tried from index 3 down to 0, so when one label is a prefix of another, the
    // higher index wins. A match yields 10 + index.
    for (int i = 3; i >= 0; --i) {
        const QString &label = GradeLabels.value(i);
        if (!label.isEmpty() && k.startsWith(label, Qt::CaseSensitive))
            return 10 + i;
    }
    // Otherwise the first run of digits is the grade. For example, "7b" gives 7, and "AG" (no
    // digits) gives 0 and then 100.
    qsizetype p = 0;
    while (p < k.size() && !(k[p] >= u'0' && k[p] <= u'9'))
        ++p;
    qsizetype q = p;
    while (q < k.size() && k[q] >= u'0' && k[q] <= u'9')
        ++q;
    int r = 0;
    if (q > p) {
        bool ok = false;
        r = k.mid(p, q - p).toInt(&ok);
        if (!ok) // more digits than 32 bits hold: no grade
            r = 0;
    }
    // A zero or missing grade is moved above 99, so "Klasse 0" gives 100.
    if (r < 1)
        r += 100;
    return r;
}

int TGlobals::JahrgangOfLabel(const QString &text) const {
    // A case-insensitive label match gives 10 + index. Otherwise a trimmed integer is used, for
    // example " 8 " gives 8, and 0 is returned when the text is neither.
    for (int i = 0; i < GradeLabels.size(); ++i)
        if (QString::compare(GradeLabels[i], text, Qt::CaseInsensitive) == 0)
            return 10 + i;
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int TGlobals::CompareKlassen(const QString &a, const QString &b) const {
    int r = CompareInt(JahrgangOfKlasse(a), JahrgangOfKlasse(b));
    // Classes are ordered by grade first, and the name decides only within one grade.
    return r != 0 ? r : TextRules::compareLocale(a, b, true);
}

int TGlobals::CompareSignaturen(const QString &a, const QString &b) const {
    if (NumericSignatureSort) {
        // Characters 3 to SigLen as a decimal number; 0 when they are none.
        auto numberPart = [this](const QString &s) {
            // The digits run from index 2 up to SigLen, or to the string's end if SigLen < 2. With
            // SigLen 8, "MA001234" gives 1234, while "MA12X" or an overflow gives 0. Equal numbers
            // then fall back to text order.
            const qsizetype end = SigLen < 2 ? s.size() : std::min<qsizetype>(s.size(), SigLen);
            if (end <= 2)
                return 0;
            qint64 v = 0;
            for (qsizetype i = 2; i < end; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return 0;
                v = v * 10 + (c - u'0');
                if (v > std::numeric_limits<qint32>::max())
                    return 0;
            }
            return int(v);
        };
        int r = CompareInt(numberPart(a), numberPart(b));
        return r != 0 ? r : TextRules::compareLocale(a, b, true);
    }
    return TextRules::compareLocale(a, b, false);
}

bool TGlobals::SplitBarcode(const QString &code, QString &signatur, QString &nummerText) const {
    // The first SigLen characters become the upper-cased signature, and the next NrLen characters
    // become the copy number. In short mode, "ma001007" splits into "MA001" and "007".
    signatur = TextRules::upper(code.left(SigLen));
    const QString nr = code.mid(SigLen, NrLen);
    // An empty or non-numeric number part returns false, and nummerText is then the formatted 0.
    bool ok = !nr.isEmpty();
    for (QChar c : nr)
        if (!(c >= u'0' && c <= u'9'))
            ok = false;
    const int value = ok ? nr.toInt() : 0;
    nummerText = FormatExemplarNr(value);
    return ok;
}

QChar TGlobals::FixScannerYZ(QChar c) const {
    // When ScannerYZ is set, Y and Z are swapped in both upper and lower case. All other
    // characters pass unchanged.
    if (!ScannerYZ)
        return c;
    switch (c.unicode()) {
    case u'Y':
        return u'Z';
    case u'Z':
        return u'Y';
    case u'y':
        return u'z';
    case u'z':
        return u'y';
    default:
        return c;
    }
}

void TGlobals::SortBuchliste() {
    Buchliste.Sort([this](const TBuchSatz *a, const TBuchSatz *b) {
        return CompareBuchSatz(*this, a, b);
    });
}

QString TGlobals::AddBackslash(const QString &path) {
    // Either kPathSep or a backslash counts as a trailing separator. An empty path stays empty, so
    // JoinPath("", n) returns n.
    if (path.isEmpty() || path.endsWith(kPathSep) || path.endsWith(u'\\'))
        return path;
    return path + kPathSep;
}

QString TGlobals::JoinPath(const QString &dir, const QString &name) {
    return AddBackslash(dir) + name;
}

QString TGlobals::GetBackupBaseName() const {
    QString name = DefName;
    // Only the last extension is stripped, so "buch.dat" gives the base "buch" in DatenPfad. A
    // name without a dot is kept whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return AddBackslash(DatenPfad) + name;
}

QString TGlobals::GetDateiDatum(const QString &fileName) {
    QFileInfo fi(fileName);
    // A missing path or a directory resets FileDateTime to 0 and returns an empty string.
    if (!fi.exists() || !fi.isFile()) {
        FileDateTime = 0;
        return QString();
    }
    QDateTime t = fi.lastModified().toLocalTime();
    // Milliseconds are dropped, so FileDateTime matches the seconds shown in the returned text.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    FileDateTime = QDateTimeToDateTime(t);
    return t.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

void TGlobals::FillJahrgangList(QStringList &items) const {
    items.clear();
    // The list covers grades 5 to JgEnde + 1. With Stufenwahl, grades 10 to 13 show their label
    // when it is set, and all others use a width-2 number such as " 5".
    for (int g = 5; g <= JgEnde + 1; ++g) {
        // Unlike the other Fill methods, this one clears items first.
        if (Stufenwahl && g >= 10 && g <= 13 && !GradeLabels.value(g - 10).isEmpty())
            items.append(GradeLabels.value(g - 10));
        else
            items.append(TextRules::formatInt(QStringLiteral("%2d"), g));
    }
}

QStringList TGlobals::distinctKlassen() const {
    QStringList names;
    QSet<QString> seen;
    // Duplicates are dropped on first sight. The stable sort then keeps first-seen order among
    // classes that compare equal.
    for (const auto &s : Schuelerliste)
        if (!seen.contains(s->Klasse)) {
            seen.insert(s->Klasse);
            names.append(s->Klasse);
        }
    std::stable_sort(names.begin(), names.end(), [this](const QString &a, const QString &b) {
        return CompareKlassen(a, b) < 0;
    });
    return names;
}

void TGlobals::FillKlassenList(QStringList &items, bool onlyLower) const {
    for (const QString &k : distinctKlassen()) {
        const int g = JahrgangOfKlasse(k);
        // With onlyLower, only grades from 5 up to JgStart - 1 are kept.
        if (!onlyLower || (g >= 5 && g < JgStart))
            items.append(k);
    }
}

void TGlobals::FillSonderKlassenList(QStringList &items) const {
    items.append(QStringLiteral("alle"));
    items.append(LehrerKlasse);
    for (const QString &k : distinctKlassen())
        if (JahrgangOfKlasse(k) > 99)
            items.append(k);
}

void TGlobals::FillFachList(QStringList &items) const {
    QString last;
    bool any = false;
    for (const auto &b : Buchliste) {
        const QString f = b->Signatur.left(2);
        // Only a prefix equal to the previous one is skipped, so repeats that are not adjacent are
        // appended again.
        if (any && f == last)
            continue;
        items.append(f);
        last = f;
        any = true;
    }
}

void TGlobals::AddSignaturenForJahrgang(int grade, QStringList &items) const {
    for (const auto &s : Schuelerliste) {
        if (JahrgangOfKlasse(s->Klasse) != grade)
            continue;
        QList<TExemplar *> list;
        Buchliste.CollectAusleihen(list, s->SignedNummer());
        // One signature is appended per lent copy, so the same title can appear several times.
        for (TExemplar *e : list)
            items.append(e->BuchSatz->Signatur);
    }
}

void TGlobals::AddSignaturenForKlasse(const QString &klasse, QStringList &items) const {
    for (const auto &s : Schuelerliste) {
        if (s->Klasse != klasse)
            continue;
        QList<TExemplar *> list;
        Buchliste.CollectAusleihen(list, s->SignedNummer());
        for (TExemplar *e : list)
            items.append(e->BuchSatz->Signatur);
    }
}

void TGlobals::CollectVerwaisteAusleihen(QList<TExemplar *> &list) const {
    for (const auto &b : Buchliste)
        for (const auto &e : b->Exemplare)
            if (!e->Zurueck && e->Schueler >= 1 && !Schuelerliste.FindByNummer(e->Schueler))
                list.append(e.get());
}

bool TGlobals::NummerUnbenutzt(int nummer, const QList<TExemplar *> &list) {
    for (const TExemplar *e : list)
        if (quint16(e->Schueler) == quint16(nummer))
            return false;
    return true;
}

void SplitNamensZusatz(QString &zusatz, QString &nachname) {
    zusatz = zusatz.trimmed();
    nachname = nachname.trimmed();
    // The method acts only when no particle was given and there is a surname to split.
    if (!zusatz.isEmpty() || nachname.isEmpty())
        return;
    const qsizetype comma = nachname.indexOf(QLatin1String(", von"));
    if (comma >= 0) {
        // "Goethe, von" becomes the particle "von" and the surname "Goethe".
        zusatz = nachname.mid(comma + 2).trimmed();
        nachname = nachname.left(comma);
        return;
    }
    qsizetype i = 0;
    // The leading run of lower-case letters is the particle. "van der Berg" gives "van" and leaves
    // "der Berg" as the surname.
    while (i < nachname.size() && nachname[i].isLower())
        ++i;
    if (i == 0 || i >= nachname.size())
        return; // no particle, or a name of lower-case letters only
    zusatz = nachname.left(i).trimmed();
    // The separator after the particle goes (a blank, an apostrophe); a capital
    // letter written straight after it ("vonGoethe") belongs to the surname.
    nachname = nachname.mid(nachname[i].isLetterOrNumber() ? i : i + 1).trimmed();
}
