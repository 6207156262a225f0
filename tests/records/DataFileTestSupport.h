#pragma once
// Helpers shared by the data-file, backup and temporary-file tests: a byte
// builder for fixture files, a file system that fails on command, and a host
// that records what the main window was told.

#include "platform/FileOps.h"
#include "platform/RemovableMedia.h"
#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/DataFileController.h"
#include "records/Globals.h"
#include "records/UTPFCV.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>

// Builds a data file byte by byte.
class Bytes {
public:
    Bytes &w(int v) {
        d.append(char(v & 0xFF));
        d.append(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes &i(qint32 v) {
        for (int k = 0; k < 4; ++k)
            d.append(char((quint32(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes &b(int v) {
        d.append(char(v));
        return *this;
    }
    Bytes &s(const QByteArray &text) {
        w(int(text.size()));
        d.append(text);
        return *this;
    }
    Bytes &dbl(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k)
            d.append(char((bits >> (8 * k)) & 0xFF));
        return *this;
    }
    // A date in the layout of the given file version.
    Bytes &date(double day, int version) { return version >= 5 ? w(int(day)) : dbl(day); }
    QByteArray d;
};

inline bool WriteBytes(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder with its content.
inline QMap<QString, QByteArray> FilesBelow(const QString &folder) {
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        all[QDir(folder).relativeFilePath(p)] = ReadBytes(p);
    }
    return all;
}

inline void SetFileTime(const QString &path, const QDateTime &t) {
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(t, QFileDevice::FileModificationTime);
}

// A file's last-write time as the messages show it.
inline QString StampOf(const QString &file) {
    return FileStamp(WholeSeconds(QFileInfo(file).lastModified()));
}

// Writes a data file whose only book set is titled `marker`.
inline void WriteLibrary(const QString &p, const QString &marker, const QDateTime &mtime) {
    TestWorld t;
    t.addSet("AB000001", 2, marker);
    ASSERT_TRUE(SaveDataFile(*t.g, p, DefaultFileOps(), nullptr));
    SetFileTime(p, mtime);
}

// The title of the first book set of a data file: which library it holds.
inline QString Marker(const QString &path) {
    TestWorld r;
    LoadDataFile(*r.g, path, DefaultFileOps());
    return r.g->Buchliste.Count() ? r.g->Buchliste[0]->Titel : QString();
}

// The real file system, with single steps made to fail on command.
class FaultyFileOps : public QtFileOps {
public:
    enum class Fault { None, Create, Write, Flush, Rename, SyncFolder, MakeFolder };
    Fault fault = Fault::None;
    int failAt = 1;          // which call of the faulty kind fails (1 = the first)
    bool fromThenOn = false; // ... and every later one too (a full disk)
    QString onlyPathPart;    // when set, only paths containing this text count
    int calls = 0;

    bool hit(Fault kind, const QString &path) {
        if (fault != kind || (!onlyPathPart.isEmpty() && !path.contains(onlyPathPart)))
            return false;
        ++calls;
        return fromThenOn ? calls >= failAt : calls == failAt;
    }

    class Writer : public FileWriter {
    public:
        Writer(FaultyFileOps &ops, std::unique_ptr<FileWriter> inner, QString path)
            : m_ops(ops), m_inner(std::move(inner)), m_path(std::move(path)) {}
        bool write(const QByteArray &data) override {
            if (m_ops.hit(Fault::Write, m_path)) {
                m_inner->write(data.left(data.size() / 2)); // a half-written file
                return false;
            }
            return m_inner->write(data);
        }
        bool flush() override { return !m_ops.hit(Fault::Flush, m_path) && m_inner->flush(); }
        bool close() override { return m_inner->close(); }

    private:
        FaultyFileOps &m_ops;
        std::unique_ptr<FileWriter> m_inner;
        QString m_path;
    };

    std::unique_ptr<FileWriter> create(const QString &path) override {
        if (hit(Fault::Create, path))
            return nullptr;
        return wrap(QtFileOps::create(path), path);
    }
    std::unique_ptr<FileWriter> createNew(const QString &path) override {
        if (hit(Fault::Create, path))
            return nullptr;
        return wrap(QtFileOps::createNew(path), path);
    }
    std::unique_ptr<FileWriter> wrap(std::unique_ptr<FileWriter> inner, const QString &path) {
        if (!inner)
            return nullptr;
        return std::make_unique<Writer>(*this, std::move(inner), path);
    }
    bool rename(const QString &from, const QString &to) override {
        ++renames;
        if (hit(Fault::Rename, from))
            return false;
        log << QStringLiteral("rename ") + to;
        return QtFileOps::rename(from, to);
    }
    bool replace(const QString &from, const QString &to) override {
        ++renames;
        if (hit(Fault::Rename, from))
            return false;
        log << QStringLiteral("rename ") + to;
        return QtFileOps::replace(from, to);
    }
    // A file system without hard links: backups are then copies.
    bool noHardLinks = false;
    bool link(const QString &from, const QString &to) override {
        if (noHardLinks)
            return false;
        log << QStringLiteral("link ") + to;
        return QtFileOps::link(from, to);
    }
    bool makeFolder(const QString &path) override {
        return !hit(Fault::MakeFolder, path) && QtFileOps::makeFolder(path);
    }
    bool syncFolder(const QString &path) override {
        if (hit(Fault::SyncFolder, path))
            return false;
        log << QStringLiteral("sync ") + QFileInfo(path).absolutePath();
        return QtFileOps::syncFolder(path);
    }
    int renames = 0;
    QStringList log; // renames and links (by target) and folder flushes, in order
};

// Keeps every message shown and answers it with the next of `answers`; when
// none is left, a Yes/No question gets `answer` and anything else OK.
class AnsweringPrompts : public FakePrompts {
public:
    MsgButton message(const MessageRequest &req) override {
        shown.push_back(req);
        if (onMessage)
            onMessage(req);
        if (!answers.empty()) {
            const MsgButton a = answers.front();
            answers.pop_front();
            return a;
        }
        return req.buttons == MsgButtons::YesNo ? answer : MsgButton::Ok;
    }
    int count(const QString &caption) const {
        int n = 0;
        for (const MessageRequest &r : shown)
            n += r.caption == caption;
        return n;
    }
    std::deque<MsgButton> answers;
    MsgButton answer = MsgButton::No;
};

// A medium on drive A: for every path that contains "/A/" (tests only).
class FakeDriveA : public RemovableMedia {
public:
    bool isOnDriveA(const QString &path) const override {
        return path.contains(QStringLiteral("/A/"));
    }
    bool probeUnbuffered(const QString &) const override { return probeOk; }
    bool probeOk = true;
};

// Records what the main window would show.
class RecordingHost : public DataFileHost {
public:
    void setWindowTitle(const QString &t) override { title = t; }
    void setStatusText(const QString &t) override {
        status = t;
        if (!t.isEmpty())
            statusTexts.append(t);
    }
    void setStatusBarWide(bool w) override { wide = w; }
    void setHourglass(bool on) override {
        hourglass += on ? 1 : -1;
        if (on && onHourglass)
            onHourglass();
    }
    void setStandardFileItemsVisible(bool v) override { itemsVisible = v; }
    void showDeskPage() override {
        ++deskPageShown;
        refillsAtDeskPage = refills;
    }
    void refreshReportsPage() override { ++reportsRefreshed; }
    void refillLists() override { ++refills; }
    Frage1Result askFrage1(const Frage1Texts &t) override {
        frage1 = t;
        ++frage1Asked;
        return frage1Answer;
    }
    bool askAdminPassword() override { return passwordOk; }
    bool askTempFiles(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                      bool takeOver) override {
        tempRows = rows;
        tempLabel1 = label1;
        tempLabel2 = label2;
        tempTakeOver = takeOver;
        if (editTempRows && takeOver)
            editTempRows(rows);
        return tempOk;
    }

    QString title, status;
    QStringList statusTexts;
    bool wide = false;
    int hourglass = 0;
    bool itemsVisible = false;
    int deskPageShown = 0, reportsRefreshed = 0, refills = 0, frage1Asked = 0;
    int refillsAtDeskPage = -1; // refills done when the desk page was shown
    Frage1Texts frage1;
    Frage1Result frage1Answer = Frage1Result::Cancel;
    bool passwordOk = true;
    QList<TempFileEntry> tempRows;
    QString tempLabel1, tempLabel2;
    bool tempTakeOver = true;
    bool tempOk = true;
    std::function<void(QList<TempFileEntry> &)> editTempRows;
    std::function<void()> onHourglass;
};

// A data-file controller on a temporary data folder whose standard file is
// DataFilePath; the file system fails on command, drive A: is faked.
struct ControllerWorld {
    TestWorld w;
    TGlobals &g = *w.g;
    FakePrompts prompts;
    MemorySettingsStore settings;
    RecordingHost host;
    FaultyFileOps ops;
    FakeDriveA media;
    DataFileController c{g, prompts, settings, host, &ops, &media};

    ControllerWorld() {
        g.DatenPfad = TGlobals::AddBackslash(w.dir.path());
        g.DataFilePath = g.StandardFilePath();
    }
    QString std() const { return g.StandardFilePath(); }
    QString path(const QString &name) const { return w.path(name); }
    QDateTime now() const { return w.clock.now(); }

    // Writes a data file whose only book set is titled `marker`.
    void writeData(const QString &p, const QString &marker, const QDateTime &mtime) {
        WriteLibrary(p, marker, mtime);
    }
    void openStandard(const QString &marker, const QDateTime &mtime) {
        writeData(std(), marker, mtime);
        ASSERT_TRUE(c.MIOpenClick(OpenSender::Form));
    }
    // Opens `file` from the open dialog: it is viewed, not the standard file.
    void view(const QString &file) {
        prompts.fileAnswers.push_back(file);
        ASSERT_TRUE(c.MIOpenClick(OpenSender::MIOpen));
        ASSERT_TRUE(g.ReadOnlyFile);
    }
    void change(const QString &marker) {
        g.Buchliste[0]->Titel = marker;
        g.Modified = true;
    }
    void backups(const QStringList &names) {
        for (const QString &n : names)
            ASSERT_TRUE(WriteBytes(path(n), n.toUtf8()));
    }
};

// One run of the program on the school's data folder, with its own state
// (and its own file system, unless it is given one).
struct ProgramRun {
    TestWorld w;
    TGlobals &g = *w.g;
    AnsweringPrompts prompts;
    MemorySettingsStore settings;
    RecordingHost host;
    FaultyFileOps ownOps;
    FaultyFileOps &ops;
    DataFileController c{g, prompts, settings, host, &ops};
    bool opened = false;

    ProgramRun(const QString &folder, const QDateTime &now, const QString &second = QString(),
               FaultyFileOps *fileOps = nullptr)
        : ops(fileOps ? *fileOps : ownOps) {
        w.clock.set(now);
        g.DatenPfad = TGlobals::AddBackslash(folder);
        g.DataFilePath = g.StandardFilePath();
        g.BkC = 2;
        g.BkH = 2;
        g.SichrgPfad = second;
    }
    void start(MsgButton answer, bool tickTempFiles = false) {
        prompts.answer = answer;
        opened = c.OpenStandardFileAtStart();
        if (c.QuitRequested())
            return;
        host.editTempRows = [tickTempFiles](QList<TempFileEntry> &rows) {
            for (TempFileEntry &r : rows)
                r.checked = r.checked || tickTempFiles;
        };
        c.ScanTempFilesAtStart();
    }
    // A change of the library, saved as every command saves.
    void save(const QString &marker) {
        if (g.Buchliste.Count() == 0)
            w.addSet("NE000001", 1, marker);
        g.Buchliste[0]->Titel = marker;
        w.clock.advanceSecs(60);
        EXPECT_TRUE(c.SaveWithBackups()) << marker.toStdString();
    }
};

// A day's work of one installation: it starts with its settings, saves each
// of `saves` (with the copy on the stick) and ends; its settings go on.
inline void WorkADay(MemorySettingsStore &settings, const QString &folder, const QDateTime &day,
                     const QString &second, const QStringList &saves) {
    ProgramRun r(folder, day, second);
    r.settings = settings;
    r.start(MsgButton::No);
    EXPECT_TRUE(r.opened);
    if (!r.opened)
        return;
    for (const QString &s : saves)
        r.save(s);
    r.c.ReleaseLibrary();
    settings = r.settings;
}
