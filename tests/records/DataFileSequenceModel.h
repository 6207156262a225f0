#pragma once
// The world of DataFileSequenceTest: a file system with full disks, cut-off
// programs and power cuts, what a school books (loans, returns, special
// entries, new borrowers) and how it shows in the files, and the user who
// answers the program's questions.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"
#include "records/USchue.h"
#include "records/USonder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>
#include <random>

namespace seq {

struct Cut {}; // the process ends here

// The real file system, with a disk that fills (every write of a file in
// the filled part fails, the library's marker included; renames need no
// room), and a process that ends before its n-th write. A file written gets
// the time of the sequence's clock, as if the steps were minutes apart.
//
// For a power cut it remembers what the system may not have on the disk
// yet: a file whose last bytes were written without a flush after them
// (its length at the last flush), and the lines appended to a marker
// (where they start). Which installation wrote them is `acting`.
class SequenceOps : public FaultyFileOps {
public:
    int cutIn = 0; // 0: never
    // The process ends as it begins to write a library's history: the
    // library has taken its new state, the history still names the one
    // before (once; `cutHistory` says whether it came).
    bool cutAtHistory = false, cutHistory = false;
    const QDateTime *now = nullptr;
    int acting = -1; // the installation whose program runs now
    struct Unflushed {
        qint64 flushed = 0; // what is on the disk for sure
        int by = -1;
    };
    QHash<QString, Unflushed> unflushed;        // files, by path
    QHash<QString, Unflushed> appendedToMarker; // markers, by path

    void step() {
        if (cutIn > 0 && --cutIn == 0)
            throw Cut{};
    }
    void beginWrite(const QString &p) {
        step();
        if (cutAtHistory && p.contains(QStringLiteral(".verlauf"))) {
            cutAtHistory = false;
            cutHistory = true;
            throw Cut{};
        }
    }
    void fill(const QString &part) {
        fault = Fault::Write;
        fromThenOn = true;
        failAt = 1;
        calls = 0;
        onlyPathPart = part;
    }
    void free() {
        fault = Fault::None;
        onlyPathPart.clear();
    }
    bool full() const { return fault != Fault::None; }
    bool fullAt(const QString &path) const { return full() && path.contains(onlyPathPart); }

    // The marker's writes go through the same disk and the same cut.
    void hookMarker() {
        LibraryMarker::setWriteFault([this](LibraryMarker::Write what, const QString &path) {
            step();
            using W = LibraryMarker::Write;
            if (what == W::Append && !fullAt(path) && !appendedToMarker.contains(path))
                appendedToMarker.insert(path, {QFileInfo(path).size(), acting});
            // (written complete and flushed: what was appended is in it)
            if (what == W::Name || (what == W::Content && !path.endsWith(".neu")))
                appendedToMarker.remove(path);
            return what != W::Name && fullAt(path);
        });
    }
    static void unhookMarker() { LibraryMarker::setWriteFault({}); }

    class Counting : public FileWriter {
    public:
        Counting(SequenceOps &ops, std::unique_ptr<FileWriter> inner, QString path)
            : m_ops(ops), m_inner(std::move(inner)), m_path(std::move(path)) {}
        bool write(const QByteArray &d) override {
            m_ops.step();
            const bool ok = m_inner->write(d);
            m_size += ok ? d.size() : 0;
            m_dirty = true;
            return ok;
        }
        bool flush() override {
            m_ops.step();
            const bool ok = m_inner->flush();
            if (ok) {
                m_flushed = m_size;
                m_dirty = false;
            }
            return ok;
        }
        bool close() override {
            const bool ok = m_inner->close();
            if (m_ops.now)
                m_ops.QtFileOps::setLastModified(m_path, *m_ops.now);
            if (m_dirty)
                m_ops.unflushed.insert(m_path, {m_flushed, m_ops.acting});
            else
                m_ops.unflushed.remove(m_path);
            return ok;
        }

    private:
        SequenceOps &m_ops;
        std::unique_ptr<FileWriter> m_inner;
        QString m_path;
        qint64 m_size = 0, m_flushed = 0;
        bool m_dirty = false;
    };
    std::unique_ptr<FileWriter> counted(std::unique_ptr<FileWriter> w, const QString &p) {
        if (!w)
            return nullptr;
        unflushed.remove(p);
        return std::make_unique<Counting>(*this, std::move(w), p);
    }
    std::unique_ptr<FileWriter> create(const QString &p) override {
        beginWrite(p);
        return counted(FaultyFileOps::create(p), p);
    }
    std::unique_ptr<FileWriter> createNew(const QString &p) override {
        beginWrite(p);
        return counted(FaultyFileOps::createNew(p), p);
    }
    // What is not on the disk yet goes with the file to its new name.
    void moved(const QString &f, const QString &t, bool keepOld) {
        unflushed.remove(t);
        if (unflushed.contains(f))
            unflushed.insert(t, keepOld ? unflushed.value(f) : unflushed.take(f));
    }
    bool rename(const QString &f, const QString &t) override {
        step();
        const bool ok = FaultyFileOps::rename(f, t);
        if (ok)
            moved(f, t, false);
        return ok;
    }
    bool replace(const QString &f, const QString &t) override {
        step();
        const bool ok = FaultyFileOps::replace(f, t);
        if (ok)
            moved(f, t, false);
        return ok;
    }
    bool link(const QString &f, const QString &t) override {
        step();
        const bool ok = FaultyFileOps::link(f, t);
        if (ok)
            moved(f, t, true);
        return ok;
    }
    bool syncFolder(const QString &p) override {
        step();
        return FaultyFileOps::syncFolder(p);
    }
    bool remove(const QString &p) override {
        const bool ok = FaultyFileOps::remove(p);
        if (ok)
            unflushed.remove(p);
        return ok;
    }

    // The power goes on the computer of the installations `who`: of what
    // they wrote without a flush, some or all is gone. Returns the files
    // cut (`names`: the temporary-file names dropped from each marker).
    QStringList powerCut(const std::function<bool(int)> &who, std::mt19937 &rng,
                         QHash<QString, QStringList> &names) {
        QStringList cut;
        const auto shorten = [&](const QString &path, qint64 from) {
            const qint64 size = QFileInfo(path).size();
            if (!QFileInfo::exists(path) || size <= from)
                return QByteArray();
            const qint64 keep = from + qint64(rng() % quint64(size - from + 1));
            QByteArray bytes = ReadBytes(path);
            const QByteArray lost = bytes.mid(keep);
            bytes.truncate(keep);
            const QDateTime t = QFileInfo(path).lastModified();
            WriteBytes(path, bytes);
            SetFileTime(path, t);
            if (!lost.isEmpty())
                cut << QStringLiteral("%1 (-%2 Bytes)")
                           .arg(QFileInfo(path).fileName())
                           .arg(lost.size());
            return lost;
        };
        for (auto it = unflushed.begin(); it != unflushed.end();) {
            if (who(it->by)) {
                shorten(it.key(), it->flushed);
                it = unflushed.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = appendedToMarker.begin(); it != appendedToMarker.end();) {
            if (who(it->by)) {
                // Every line whose end is gone names nothing.
                const QByteArray lost = shorten(it.key(), it->flushed);
                for (const QByteArray &line : lost.split('\n'))
                    if (line.contains('='))
                        names[it.key()]
                            << QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
                it = appendedToMarker.erase(it);
            } else {
                ++it;
            }
        }
        return cut;
    }
};

// The library's history as the version before the numbered list wrote it
// after its save of a library (`before`: what the library held before,
// `written`: what it holds now): one state in seven lines, read only up to
// 4096 bytes. It goes on on the line while the history it reads names
// `before`; a history it cannot read begins a line ("begonnen"), one that
// names another state one "veraendert".
inline QByteArray LandedHistoryAfterSave(const std::optional<QByteArray> &was,
                                         const ContentStamp &before, const ContentStamp &written,
                                         const QString &computer, const QDateTime &when) {
    const QByteArray head = "LQT-Verlauf 1\n";
    const auto sum = [](const QByteArray &body) {
        return "Pruefsumme=" + QByteArray::number(ContentHash(body), 16) + '\n';
    };
    QHash<QByteArray, QByteArray> old;
    if (was && was->size() <= 4096 && was->startsWith(head)) {
        const qsizetype last = was->lastIndexOf("Pruefsumme=");
        if (last >= 0 && was->mid(last) == sum(was->left(last)))
            for (const QByteArray &line : was->left(last).mid(head.size()).split('\n'))
                if (const qsizetype eq = line.indexOf('='); eq > 0)
                    old.insert(line.left(eq), line.mid(eq + 1));
    }
    const QList<QByteArray> stand = old.value("Stand").split(':');
    bool sizeOk = false, hashOk = false;
    const qint64 size = stand.size() == 2 ? stand[0].toLongLong(&sizeOk) : 0;
    const quint64 hash = stand.size() == 2 ? stand[1].toULongLong(&hashOk, 16) : 0;
    static const QList<QByteArray> began = {"wiederhergestellt", "ersetzt", "neu", "veraendert",
                                            "begonnen"};
    const bool readable =
        !old.value("Linie").isEmpty() && began.contains(old.value("Beginn")) && sizeOk && hashOk &&
        QDateTime::fromString(QString::fromUtf8(old.value("Zeit")), "yyyy-MM-ddThh:mm:ss")
            .isValid();
    QByteArray body = head;
    if (readable && before.exists && before.size == size && before.hash == hash) {
        for (const char *key : {"Linie", "Beginn", "Computer", "Zeit"})
            body += QByteArray(key) + '=' + old.value(key) + '\n';
    } else {
        body += "Linie=" + QByteArray::number(quint64(qHash(when.toMSecsSinceEpoch())), 16) + '\n';
        body += QByteArray("Beginn=") + (readable ? "veraendert" : "begonnen") + '\n';
        body += "Computer=" + computer.toUtf8() + '\n';
        body += "Zeit=" + when.toString("yyyy-MM-ddThh:mm:ss").toUtf8() + '\n';
    }
    body += "Stand=" + QByteArray::number(written.size) + ':' +
            QByteArray::number(written.hash, 16) + '\n';
    return body + sum(body);
}

// What the school books, as a file shows it. A copy is lent at most once in
// a sequence, and given back at most once, on a later day than it was lent
// (a return on the lending day undoes the loan; a copy whose return a way
// back undid stays lent), so each copy's state in a file tells what of it
// the file holds:
// - never lent (in stock, no return date): nothing;
// - lent (not in stock, a borrower): its loan;
// - in stock with a return date: its loan and its return.
// A file with the loan alone lacks a confirmed return. A special entry is
// told by its text, a new borrower by his number. Temporary files hold one
// set (its loans and returns) or the special entries; new borrowers are
// only in a data file.
struct Item {
    enum Kind : char { Loan = 'L', Return = 'R', Special = 'S', Borrower = 'B' };
    Kind kind = Loan;
    QString key; // the set's signature, the special entry's text
    int nr = 0;  // the copy, the borrower
    int who = 0; // the borrower of a loan, return or special entry
    bool operator==(const Item &) const = default;
};
inline size_t qHash(const Item &i, size_t seed = 0) {
    return qHashMulti(seed, char(i.kind), i.key, i.nr, i.who);
}

inline const QStringList kSets = {"MA000001", "DE000012", "EN000005"};
constexpr int kCopies = 60;
// Library k lends copies 20k+1 .. 20k+20 to borrower k+1 only, and its new
// borrowers are numbered from 100(k+1): whose an item is shows in every file.
constexpr int kRange = 20;
inline int OwnerOf(const Item &i) {
    switch (i.kind) {
    case Item::Loan:
    case Item::Return:
        return (i.nr - 1) / kRange;
    case Item::Special:
        return i.who - 1;
    case Item::Borrower:
        return i.nr / 100 - 1;
    }
    return -1;
}
inline QString Describe(const Item &i) {
    switch (i.kind) {
    case Item::Loan:
        return QStringLiteral("loan %1-%2").arg(i.key).arg(i.nr);
    case Item::Return:
        return QStringLiteral("return %1-%2").arg(i.key).arg(i.nr);
    case Item::Special:
        return QStringLiteral("special entry %1").arg(i.key);
    case Item::Borrower:
        return QStringLiteral("borrower %1").arg(i.nr);
    }
    return {};
}

inline void AddSet(QSet<Item> &items, const TBuchSatz &b) {
    for (int i = 0; i < b.Exemplare.Count(); ++i) {
        const TExemplar *e = b.Exemplare[i];
        if (e->IsAusgeliehen()) {
            items.insert({Item::Loan, b.Signatur, e->Nummer, e->Schueler});
        } else if (e->Zurueck && e->Rueckgabedatum != 0 && e->Schueler >= 1) {
            items.insert({Item::Loan, b.Signatur, e->Nummer, e->Schueler});
            items.insert({Item::Return, b.Signatur, e->Nummer, e->Schueler});
        }
    }
}
inline void AddSonder(QSet<Item> &items, const TSoListe &l) {
    for (int i = 0; i < l.Count(); ++i)
        items.insert({Item::Special, l[i]->Text, 0, l[i]->Schueler});
}
inline QSet<Item> ItemsIn(const TGlobals &g) {
    QSet<Item> items;
    for (int i = 0; i < g.Buchliste.Count(); ++i)
        AddSet(items, *g.Buchliste[i]);
    AddSonder(items, g.Sonderliste);
    for (int i = 0; i < g.Schuelerliste.Count(); ++i)
        if (g.Schuelerliste[i]->Nummer >= 100)
            items.insert({Item::Borrower, QString(), g.Schuelerliste[i]->Nummer, 0});
    return items;
}
inline bool IsTempName(const QString &name) {
    return name.startsWith('~') && !name.startsWith("~$") &&
           (name.endsWith(".tmp") || name.endsWith(".tmp.neu"));
}
// What a data file or a temporary file holds; `library`: it reads as a data file.
inline QSet<Item> ItemsIn(const QString &path, bool *library = nullptr) {
    QSet<Item> items;
    const QString name = QFileInfo(path).fileName();
    if (library)
        *library = false;
    try {
        if (IsTempName(name)) {
            const TempFileContent t = ReadTempImage(path, ReadBytes(path));
            if (t.set)
                AddSet(items, *t.set);
            if (t.sonder)
                AddSonder(items, *t.sonder);
        } else if (!name.startsWith("~$")) {
            TestWorld r;
            LoadDataFile(*r.g, path, DefaultFileOps());
            items = ItemsIn(*r.g);
            if (library)
                *library = true;
        }
    } catch (...) {
    }
    return items;
}

// Every file below the roots with what it holds.
struct Holding {
    QSet<Item> items;
    bool library = false;
};
inline QMap<QString, Holding> AllItems(const QStringList &roots) {
    QMap<QString, Holding> all;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            Holding h;
            h.items = ItemsIn(p, &h.library);
            if (!h.items.isEmpty())
                all[p] = h;
        }
    }
    return all;
}

// A text the program showed, and which stick was in the drive then.
struct Shown {
    QString text;
    QChar stick;
    QString caption;
};

// The messages that tell the user his library went back to an earlier
// state, was replaced or changed outside the program, and keep a copy for
// that reason.
inline bool SaysWentBack(const QString &caption, const QString &text) {
    static const QStringList captions = {
        QStringLiteral("Buchdatei auf einem früheren Stand"),
        QStringLiteral("Buchdatei durch eine andere Datei ersetzt"),
        QStringLiteral("Buchdatei außerhalb des Programms verändert"),
        QStringLiteral("Verlauf der Buchdatei unbekannt")};
    return captions.contains(caption) ||
           text.contains(QStringLiteral("auf einen früheren Stand zurückgesetzt")) ||
           text.contains(QStringLiteral("durch eine andere Datei ersetzt"));
}

// Answers every question: at random, or with the default button.
struct Answers {
    std::mt19937 *rng = nullptr;
    bool defaults = true;
    QList<Shown> *said = nullptr;
    const QChar *stick = nullptr;
    QStringList *log = nullptr;
    // The other program runs: asked whether to open the library anyway
    // (its holder cannot be checked from here), the user says no, as the
    // question asks; after a crash of the other one, either answer.
    std::function<bool()> otherRuns; // (asked when the question comes)
    // A temporary file the user declined to take over.
    std::function<void(const QString &)> declined;
    // The user answered "Nein" to restoring the lost library: what only its
    // files held is his to get back by hand from now on.
    std::function<void()> refusedRestore;
    // The holder the in-use question names has ended (the school's end of
    // the day): the user checked that computer and opens the library anyway,
    // as the question asks.
    bool holderEnded = false;
    // The restore question was answered "Nein", or there was nothing to
    // restore: what the start lists then is not taken into any library.
    bool restoreDeclined = false;
    // The user took a way back: a restore, or another file made the
    // library ("Datei als Standard-Buchdatei einrichten").
    std::function<void(const QString &)> wentBack;
    int pick(int n) { return int((*rng)() % unsigned(n)); }
    // A message that says the library went back or was replaced.
    std::function<void(const QString &)> alarm;
    void show(const QString &t, const QString &caption = QString()) {
        *said << Shown{t, *stick, caption};
        if (alarm && SaysWentBack(caption, t))
            alarm(t);
    }
};

class SequencePrompts : public Prompts {
public:
    explicit SequencePrompts(Answers &a) : a(a) {}
    MsgButton message(const MessageRequest &r) override {
        a.show(r.text, r.caption);
        QList<MsgButton> choice;
        switch (r.buttons) {
        case MsgButtons::Ok:
            choice = {MsgButton::Ok};
            break;
        case MsgButtons::OkCancel:
            choice = {MsgButton::Ok, MsgButton::Cancel};
            break;
        case MsgButtons::YesNo:
            choice = {MsgButton::Yes, MsgButton::No};
            break;
        case MsgButtons::YesNoCancel:
            choice = {MsgButton::Yes, MsgButton::No, MsgButton::Cancel};
            if (r.caption == InUseCaption() && a.otherRuns && a.otherRuns())
                choice.removeAll(MsgButton::No); // "open anyway"
            break;
        case MsgButtons::RetryCancel:
            choice = {MsgButton::Retry, MsgButton::Cancel};
            break;
        case MsgButtons::AbortRetryIgnore:
            choice = {MsgButton::Abort, MsgButton::Retry, MsgButton::Ignore};
            break;
        }
        MsgButton def = r.defaultButton == MsgButton::None ? choice[0] : r.defaultButton;
        if (r.caption == InUseCaption() && r.buttons == MsgButtons::YesNoCancel && a.holderEnded)
            def = MsgButton::No;
        const MsgButton answer = a.defaults ? def : choice[a.pick(int(choice.size()))];
        // ("Nein" to the restore, or no complete file to restore at all: the
        // start goes on without the library the files were of)
        if (r.caption == MissingStandardFileCaption() &&
            (r.buttons == MsgButtons::Ok || answer == MsgButton::No))
            a.restoreDeclined = true;
        if (r.caption == MissingStandardFileCaption() && answer == MsgButton::No &&
            a.refusedRestore)
            a.refusedRestore();
        if (r.caption == MissingStandardFileCaption() && r.buttons == MsgButtons::YesNo &&
            answer == MsgButton::Yes && a.wentBack)
            a.wentBack(QRegularExpression(QStringLiteral("Soll die (neueste, |Datei )\\S+_von_"))
                               .match(r.text)
                               .hasMatch()
                           ? QStringLiteral("Wiederherstellung einer Konfliktkopie")
                           : QStringLiteral("Wiederherstellung beim Start"));
        static const char *names[] = {"-",           "OK",         "Abbrechen", "Abbruch",
                                      "Wiederholen", "Ignorieren", "Ja",        "Nein"};
        *a.log << QStringLiteral("      \"%1\" -> %2")
                      .arg(r.text.left(110).replace('\r', ' ').replace('\n', ' '),
                           QString::fromLatin1(names[int(answer)]));
        return answer;
    }
    std::optional<QString> openFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &, const QString &,
                                        bool) override {
        return std::nullopt;
    }
    std::optional<QString> password(const QString &, const QString &) override {
        return std::nullopt;
    }

private:
    Answers &a;
};

class SequenceHost : public RecordingHost {
public:
    explicit SequenceHost(Answers &a) : a(a) {}
    Frage1Result askFrage1(const Frage1Texts &t) override {
        a.show(t.Label1);
        const Frage1Result r = a.defaults ? Frage1Result::Cancel : Frage1Result(a.pick(3));
        if (r == Frage1Result::Ok && a.wentBack)
            a.wentBack(QStringLiteral("Datei als Standard-Buchdatei eingerichtet"));
        *a.log << QStringLiteral("      Standard-Buchdatei neu einrichten? -> %1").arg(int(r));
        return r;
    }
    bool askTempFiles(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                      bool takeOver) override {
        a.show(label1);
        a.show(label2);
        QStringList shown;
        for (TempFileEntry &r : rows) {
            a.show(r.path);
            // A tick taken away sets the file aside; one the program did not
            // set marks an older file to replace what the library holds, the
            // user's own choice to go back: the answers never make that.
            if (takeOver && !a.defaults && r.checked)
                r.checked = a.pick(2);
            shown << QFileInfo(r.path).fileName() + (r.checked ? "[x]" : "[ ]");
        }
        const bool ok = a.defaults || a.pick(4) != 0;
        // What the user did not take over is not his library's any more, nor
        // what a start lists after he declined the restore.
        for (const TempFileEntry &r : rows)
            if (((takeOver && (!ok || !r.checked)) || (!takeOver && a.restoreDeclined)) &&
                a.declined)
                a.declined(r.path);
        *a.log << QStringLiteral("      Zwischendateien%1: %2 -> %3")
                      .arg(takeOver ? "" : " (nur Liste)", shown.join(' '),
                           ok ? "OK" : "Abbrechen");
        return ok;
    }

private:
    Answers &a;
};

inline int EnvInt(const char *name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

} // namespace seq
