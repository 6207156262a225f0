#include "records/DataFileController.h"
#include "records/DataFileChange.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/RemovableMedia.h"
#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>
#include <typeinfo>
#include <utility>

namespace {
const QString kTitlePrefix = QStringLiteral("Folianthal - ");
const QString kFilterBd = QStringLiteral("Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
const QString kExternSichern = QStringLiteral("ExternSichern");
const QString kNochmalSpeichern =
    QStringLiteral("Gespeichert wird mit der ersten Änderung an den Daten.");
const QString kNichtsGespeichert = QStringLiteral(" Es wurde nichts gespeichert.");
const QString kDatenBleiben = QStringLiteral(" Die bisherigen Daten bleiben geladen.");

class Hourglass {
public:
    explicit Hourglass(DataFileHost &h) : m_host(h) { m_host.setHourglass(true); }
    ~Hourglass() { m_host.setHourglass(false); }

private:
    DataFileHost &m_host;
};

QString withoutExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

// One file under two names: the same path after links are resolved. Names
// that differ only in case are different files where the file system says so.
bool samePath(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() || !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Why the standard file is kept under a name of its own, and the name's
// tag that says so ("Biblioth_<tag>.bd").
struct KeptReason {
    QString why, tag;
};
KeptReason keptReason(KeptStandard kept) {
    if (kept == KeptStandard::Unreadable)
        return {QStringLiteral(" konnte nicht gelesen werden"), QStringLiteral("unlesbar")};
    if (kept == KeptStandard::NotRead)
        return {QStringLiteral(" wurde beim Programmstart nicht geöffnet"),
                QStringLiteral("gefunden")};
    return {QStringLiteral(" enthält Daten eines anderen Programms"), QStringLiteral("ersetzt")};
}

const RemovableMedia &noMedia() {
    static NoRemovableMedia m;
    return m;
}
} // namespace

QString KeptAsText(const QString &file) {
    return QStringLiteral("Die bisherige Standard-Buchdatei wurde unter dem Namen\r") + file +
           QStringLiteral("\raufbewahrt.");
}

Frage1Texts MakeFrage1Texts(const TGlobals &g, KeptStandard kept) {
    const QString f = QFileInfo(g.DataFilePath).fileName();
    const QString &d = g.DefName;
    Frage1Texts t;
    t.L2 = g.DataFilePath;
    t.L3 = g.StandardFilePath();
    t.Label1 = QStringLiteral("Die aktuelle Datei (") + f +
               QStringLiteral(") ist nicht die Standard-Buchdatei (") + d +
               QStringLiteral("). Deshalb können Sie die Daten von ") + f +
               QStringLiteral(" nur über die Registerkarten 'Schüler' und 'Bücher' ansehen, aber "
                              "nicht verändern.\r\rWenn Sie mit ") +
               f +
               QStringLiteral(" arbeiten wollen, muss diese Datei als Standard-Datei eingerichtet "
                              "und gespeichert werden, sie ersetzt dann ") +
               d + QStringLiteral(". (");
    if (g.Testphase) {
        t.Label1 += QStringLiteral("In der Testphase wird nichts gespeichert: Die bisherige "
                                   "Datei ") +
                    d + QStringLiteral(" bleibt unverändert.)");
        t.Label2 = QStringLiteral("(Hiermit wird die aktuelle Datei bis zum Programmende als '") +
                   d + QStringLiteral("' verwendet, aber nicht gespeichert.)");
    } else {
        t.Label1 +=
            QStringLiteral("Die bisherige Datei ") + d +
            (kept == KeptStandard::No
                 ? QStringLiteral(" wird als Backup-Datei gesichert.)")
                 : keptReason(kept).why + QStringLiteral(" und wird unter einem eigenen Namen "
                                                         "aufbewahrt.)"));
        t.Label2 = QStringLiteral("(Hiermit wird die aktuelle Datei als '") + d +
                   QStringLiteral("' gespeichert.)");
    }
    t.Label3 = QStringLiteral("(Hiermit wird die aktuelle Datei geschlossen und '") + d +
               QStringLiteral("' geöffnet.)");
    return t;
}

DataFileController::DataFileController(TGlobals &globals, Prompts &prompts, SettingsStore &settings,
                                       DataFileHost &host, FileOps *ops,
                                       const RemovableMedia *media)
    : g(globals), m_prompts(prompts), m_settings(settings), m_host(host),
      m_ops(ops ? *ops : DefaultFileOps()), m_media(media ? *media : noMedia()),
      m_self(MarkerSelf::current()), m_marker(std::make_unique<LibraryMarker>(m_self)) {}

DataFileController::~DataFileController() {
    WaitForRetiredBackup();
    if (m_historyThread.joinable())
        m_historyThread.join();
}

void DataFileController::WaitForRetiredBackup() {
    if (m_retiring.joinable())
        m_retiring.join();
}

bool DataFileController::TagesBackupErstellt() const {
    return m_tagesBackupDate.isValid() && m_tagesBackupDate == g.CurrentDate();
}

void DataFileController::SetTagesBackupErstellt(bool on) {
    m_tagesBackupDate = on ? g.CurrentDate() : QDate();
}

QString DataFileController::NumberedBackupName(int i) const {
    return g.GetBackupBaseName() + QStringLiteral(".~") +
           QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString DataFileController::LetteredBackupName(int i) const {
    return g.GetBackupBaseName() + QStringLiteral(".~ ") + QChar(char16_t(u'A' + i - 1));
}

void DataFileController::setReadOnlyFromPath() {
    g.ReadOnlyFile = !samePath(g.DataFilePath, g.StandardFilePath()) || m_safe.readOnly;
}

QString DataFileController::titleText(const QString &name, const QString &detail) const {
    return kTitlePrefix + name + detail +
           (m_safe.readOnly ? QStringLiteral(" - nur zum Lesen geöffnet") : QString());
}

bool DataFileController::MIOpenClick(OpenSender sender) {
    std::optional<QString> chosenFile;
    if (sender == OpenSender::MIOpen) {
        FileRequest r;
        r.title = QStringLiteral("Büchereidatei öffnen");
        r.defaultExt = QStringLiteral("bd");
        r.filter = QStringLiteral("Büchereidatei (*.bd)|*.bd|Backup-Dateien|") +
                   withoutExtension(g.DefName) + QStringLiteral(".~??|Alle Dateien (*.*)|*.*");
        r.filterIndex = 1;
        r.initialDir = g.DatenPfad;
        r.mustExist = true;
        chosenFile = m_prompts.openFile(r);
        if (!chosenFile)
            return false;
        // Unsaved changes are saved before another file replaces them, as on
        // closing (a viewed file asks whether it becomes the standard file).
        // When the standard file could not be written, its data stay loaded.
        if (g.Modified && !g.Testphase) {
            SaveWithBackups();
            if (g.Modified && !g.ReadOnlyFile)
                return false;
        }
    }
    // Until the file is read, the run stays on its library: a file that
    // cannot be read, or a question declined, changes nothing.
    LibraryChange change(*this);
    if (sender == OpenSender::MIOpen)
        g.DataFilePath = *chosenFile;

    // The standard file: another program may hold it (at start the start
    // has asked already).
    const bool standard = samePath(g.DataFilePath, g.StandardFilePath());
    bool readOnly = m_safe.readOnly;
    MarkerHolder holder = m_safe.heldBy;
    if (standard && !m_atStart) {
        switch (claimLibrary(false, holder)) {
        case Claim::Declined:
            return false;
        case Claim::ReadOnly:
            readOnly = true;
            break;
        case Claim::Own:
            readOnly = false;
            break;
        }
    }

    // Reads the file and notes what it held, and where and when it was
    // seen; what a read that failed held is never noted.
    ContentStamp read;
    QString keptCutOff; // what the door kept of a save or booking cut off
    const auto load = [this, &read] {
        const FileIdentity seenAs = m_ops.identity(g.DataFilePath);
        ContentStamp loaded;
        LoadDataFile(g, g.DataFilePath, m_ops, m_firstArg == QLatin1String("0"), &loaded);
        loaded.seenAs = seenAs;
        read = loaded;
    };
    {
        Hourglass hg(m_host);
        try {
            load();
        } catch (const LqtError &e) {
            if (m_atStart) { // the start decides what to say
                m_startError = e.message();
                return false;
            }
            m_prompts.message({e.message() + kDatenBleiben, QString(), MsgIcon::Error,
                               MsgButtons::Ok, MsgButton::None});
            return false;
        }
        // What is read is what a save later expects to find: when another
        // program replaced the file while it was read, it is read again.
        for (int again = 0; again < 3; ++again) {
            if (StillHolds(m_ops, g.DataFilePath, read))
                break;
            try {
                load();
            } catch (const LqtError &) {
                break; // what was read first stays; a save finds the file changed
            }
        }
        // The standard file is read (an unreadable one repaired meanwhile, or a
        // folder back that was out of reach at start): what lies beside it
        // belongs to the library read, and the temporary files follow the
        // usual rules again.
        if (standard) {
            const DataFileSafety before = m_safe;
            m_safe.readStandard(read);
            resumeBackupsWaiting(before);
            noteLibraryRead(read);
            setInUse(readOnly, holder);
            if (!readOnly && holdsMarker())
                keptCutOff = removeCutOffWorkingFiles();
        } else { // another file is only viewed: the standard file is free for others
            setInUse(false, MarkerHolder());
        }
        const QString dateText = g.GetDateiDatum(g.DataFilePath);
        showTitle(titleText(QFileInfo(g.DataFilePath).fileName(),
                            QStringLiteral(" (vom ") + dateText + u')'));
        g.Modified = false;
        setReadOnlyFromPath();
        if (g.ReadOnlyFile) {
            SetTagesBackupErstellt(true);
            const QDate d = QDate::fromString(dateText.left(10), QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                g.Today = DateToDateTime(d);
        } else {
            const QDateTime t = m_ops.lastModified(g.DataFilePath);
            m_tagesBackupDate = t.isValid() ? t.date() : QDate();
            g.Today = g.Heute();
        }
        // The old records are gone: no list row may point at them once the
        // window runs any handler (the page switch below does).
        m_host.refillLists();
        showStandardFileItems(g.ReadOnlyFile);
        // The file is read: the run is on it now.
        change.commit();
        if (g.ReadOnlyFile)
            m_host.showDeskPage();
        else
            m_host.refreshReportsPage();
    }
    if (!keptCutOff.isEmpty())
        sayKept(keptCutOff);
    // The standard file opened for writing after the start (back from
    // another file, or from reading only): what a program left in
    // temporary files is offered before this run writes any of its own.
    if (standard && !m_atStart && !m_safe.readOnly) {
        // Those of the library it replaces in this folder are not offered.
        setTempFilesAside(std::exchange(m_leftBehind, {}), TempFilesAside::Replaced,
                          m_leftBehindOf);
        offerTempFiles();
    }

    if (m_firstArg == QLatin1String("k")) {
        m_prompts.info(QStringLiteral(
            "Sortierung der Exemplare wird jetzt neu vorgenommen, ggfs. also korrigiert!"));
        for (const auto &b : g.Buchliste)
            b->Exemplare.SortExemplare();
        m_host.refillLists();
        m_prompts.info(kNochmalSpeichern);
    } else if (m_firstArg == QLatin1String("0")) {
        m_prompts.info(QStringLiteral(
            "Bei den Klassenbezeichnungen der Schüler wurden führende Nullen entfernt,\r"
            "12- und 13- wurden zu 12 und 13."));
        m_prompts.info(kNochmalSpeichern);
    }
    return true;
}

bool DataFileController::MISaveNClick(SaveSender sender) {
    if (sender == SaveSender::MISaveN)
        return copyToMedium();
    return plainSave(sender);
}

bool DataFileController::plainSave(SaveSender sender) {
    if (g.ReadOnlyFile)
        return EnsureStandardFile() && !g.Modified;

    QString target;
    if (!g.DataFilePath.isEmpty()) {
        if (!g.Modified && sender != SaveSender::Form) {
            m_prompts.info(QStringLiteral("Die aktuellen Daten sind bereits gespeichert."));
            return false;
        }
        target = g.DataFilePath;
    } else {
        FileRequest r;
        r.initialDir = g.DatenPfad;
        r.defaultExt = QStringLiteral("bd");
        r.filter = kFilterBd;
        r.overwritePrompt = true;
        const std::optional<QString> chosen = m_prompts.saveFile(r);
        if (!chosen)
            return false;
        target = *chosen;
        if (m_ops.exists(target) && !confirmOverwrite())
            return false;
    }
    const bool toStandard = SameOnDisk(m_ops, target, g.StandardFilePath());
    if (!guardWrite(WriteKind::Save, toStandard))
        return false; // Modified stays set

    Hourglass hg(m_host);
    DataFileCommit commit;
    if (m_rotate && target == g.DataFilePath)
        commit = [this](const QString &neu) { return commitWithRotation(neu); };
    // Another program saved the standard file since this run read or last
    // wrote it: nothing is written over it. The rotation looks at its bytes
    // once more just before the new file takes its place; here its size is
    // enough.
    if (toStandard && changedSinceSeen(bool(commit)))
        return saveToOwnCopy();
    m_conflict = false;
    // What the standard file held before this save: a second copy that
    // holds it is this library's own.
    const std::optional<ContentStamp> library = m_safe.seen;
    SaveNotes notes;
    const bool saved = SaveDataFile(g, target, m_ops, &m_prompts, &m_media, commit, &notes);
    if (toStandard && !m_conflict)
        noteWritten(target, saved, notes, library);
    if (!saved) {
        storeLibraryState();
        return false; // Modified stays set: nothing was lost, the next save tries again
    }
    if (m_conflict)   // found at the last look, when the new file was written already
        return keptAsOwnCopy(m_ownCopy);
    if (toStandard)
        sayUnmarked();
    // The second copy; a backup-copy folder that is the data folder itself
    // (by another name), or another library's, has none.
    writeSecondCopy(library);
    g.Modified = false;
    if (target == g.DataFilePath)
        showSavedTitle();
    return true;
}

void DataFileController::showSavedTitle() {
    showTitle(titleText(QFileInfo(g.DataFilePath).fileName(),
                        QStringLiteral(" (Zuletzt gespeichert: ") +
                            g.clock().now().toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss")) +
                            u')'));
}

bool DataFileController::confirmOverwrite() {
    return m_prompts.ask(QStringLiteral("Vorhandene Datei überschreiben?"),
                         QStringLiteral("Speichern unter ..."), MsgButtons::YesNo,
                         MsgButton::No) == MsgButton::Yes;
}

bool DataFileController::commitWithRotation(const QString &neu) {
    // The data file's name never goes empty: the old content first gets its
    // backup name as a second name (or a copy), and the new file then takes
    // the data file's name in one step. A data file reached through a symbolic
    // link stays a link: its target is replaced.
    WaitForRetiredBackup(); // the last save's retired backup is gone before names move again
    const QString data = FollowLinks(g.DataFilePath);
    // One more look: another program may have saved while this one wrote.
    // The new file then becomes this run's own copy instead.
    if (changedSinceSeen()) {
        m_ownCopy = ownCopyName();
        if (!m_ops.rename(neu, m_ownCopy) || !m_ops.syncFolder(m_ownCopy))
            return false;
        m_conflict = true;
        return true;
    }
    if (!m_ops.exists(data)) {
        // Nothing to keep: the chains stay as they are.
        return m_ops.rename(neu, data) && m_ops.syncFolder(data);
    }
    const bool lettered = TagesBackupErstellt();
    const int n = lettered ? qBound(1, int(g.BkH), 26) : qBound(1, int(g.BkC), 60);
    auto slot = [&](int i) { return lettered ? LetteredBackupName(i) : NumberedBackupName(i); };

    struct Move {
        QString from, to;
    };
    QList<Move> done;
    auto move = [&](const QString &from, const QString &to) {
        if (!m_ops.rename(from, to))
            return false;
        done.append({from, to});
        return true;
    };
    auto rollBack = [&] {
        for (qsizetype i = done.size() - 1; i >= 0; --i)
            m_ops.rename(done[i].to, done[i].from);
        return false;
    };

    // The oldest backup is only set aside until the new file is in place.
    const QString retired = slot(1) + QStringLiteral(".alt");
    if (m_ops.exists(retired) && mayGo(retired))
        m_ops.remove(retired);
    if (m_ops.exists(slot(1)) && !move(slot(1), retired))
        return rollBack();
    for (int i = 1; i < n; ++i)
        if (m_ops.exists(slot(i + 1)) && !move(slot(i + 1), slot(i)))
            return rollBack();
    if (!KeepCopy(m_ops, data, slot(n)))
        return rollBack();
    if (!m_ops.replace(neu, data)) {
        m_ops.remove(slot(n)); // the data file still holds this content
        return rollBack();
    }
    // The new file is in place; the chains have moved on even when the
    // folder cannot be flushed now.
    if (!lettered)
        SetTagesBackupErstellt(true);
    if (!m_ops.syncFolder(data))
        return false;
    // The new file is in place: the retired backup is no longer needed. Freeing
    // a file of this size costs the disk more than the rest of the save, so it
    // is deleted beside the program's work.
    // Only the real file system is used from that thread.
    if (!mayGo(retired))
        return true;
    bool background = typeid(m_ops) == typeid(QtFileOps);
    if (background) {
        try {
            m_retiring = std::thread([ops = &m_ops, retired] { ops->remove(retired); });
        } catch (const std::system_error &) {
            background = false;
        }
    }
    if (!background)
        m_ops.remove(retired);
    return true;
}

bool DataFileController::SaveWithBackups() {
    g.Modified = true;
    if (g.Testphase)
        return false;
    if (m_saving && !m_allowNested)
        return false; // the running save writes these data as well
    const bool savingBefore = m_saving, allowBefore = m_allowNested;
    m_saving = true;
    m_allowNested = false;
    struct Restore {
        DataFileController *c;
        bool saving, allow;
        ~Restore() {
            c->m_saving = saving;
            c->m_allowNested = allow;
        }
    } restore{this, savingBefore, allowBefore};
    if (!g.ReadOnlyFile) {
        m_host.setStatusBarWide(false);
        m_host.setStatusText(QStringLiteral("Backup-Dateien werden aktualisiert ..."));
    }
    bool ok = false;
    {
        Hourglass hg(m_host);
        m_host.setStatusText(QStringLiteral("Speichern ..."));
        const bool rotateBefore = m_rotate;
        m_rotate = !g.ReadOnlyFile;
        ok = plainSave(SaveSender::MainMenu);
        m_rotate = rotateBefore;
        // The temporary files go only once the data file holds their changes,
        // and only this run's own.
        if (ok && !g.Modified && !g.ReadOnlyFile) {
            deleteOwnTempFiles();
            setDeclinedTempFilesAside();
        }
    }
    m_host.setStatusText(QString());
    return ok;
}

bool DataFileController::copyToMedium() {
    QString target;
    RegKey key;
    if (RegOpenKeyRead(key, m_settings, RegKeyPath())) {
        target = RegReadString(key, kExternSichern, QString());
        RegCloseKey(key);
    }
    if (target.isEmpty())
        target = g.DataFilePath;
    FileRequest r;
    const QFileInfo ti(target);
    r.fileName = target.isEmpty() ? QString() : ti.fileName();
    r.initialDir = !target.isEmpty() && m_ops.isDir(ti.path()) ? ti.path() : QString();
    r.defaultExt = QStringLiteral("bd");
    r.filter = kFilterBd;
    r.overwritePrompt = false;
    const std::optional<QString> chosen = m_prompts.saveFile(r);
    if (!chosen)
        return false;
    target = *chosen;

    const bool onA = m_media.isOnDriveA(target);
    if (m_ops.exists(target) && !((g.Flags & 1) == 0 && !g.ReadOnlyFile && onA) &&
        !confirmOverwrite())
        return false;
    // A copy over the standard file puts these data in its place: from a
    // viewed file that is making it the standard file (with its question,
    // the password and the keeping of the library it replaces), on the
    // standard file itself a save with its backups.
    if (SameOnDisk(m_ops, target, g.StandardFilePath())) {
        const bool written =
            (g.ReadOnlyFile ? EnsureStandardFile() : SaveWithBackups()) && !g.Testphase;
        if (written && RegCreateKeyWrite(key, m_settings, RegKeyPath())) {
            RegWriteString(key, kExternSichern, target);
            RegCloseKey(key);
        }
        return written;
    }

    if (onA) {
        m_host.setStatusBarWide(true);
        m_host.setStatusText(QStringLiteral("Daten werden auf Diskette gespeichert ..."));
    }
    auto endStatus = [this] {
        m_host.setStatusBarWide(false);
        m_host.setStatusText(QString());
    };
    SaveNotes notes;
    if (!SaveDataFile(g, target, m_ops, &m_prompts, &m_media, {}, &notes)) {
        endStatus();
        return false;
    }
    if (SameOnDisk(m_ops, target, m_second.path))
        secondCopyWritten(notes.written);
    if (RegCreateKeyWrite(key, m_settings, RegKeyPath())) {
        RegWriteString(key, kExternSichern, target);
        RegCloseKey(key);
    }
    // A copy elsewhere does not save the data file: Modified stays as it was.

    if (target == g.DataFilePath) {
        showSavedTitle();
    } else if (onA) {
        m_host.setStatusBarWide(false);
        bool check = true;
        if ((g.Flags & 2) != 0 || !m_media.probeUnbuffered(target))
            check = m_prompts.ask(
                        QStringLiteral(
                            "Das Speichern ist beendet. Wenn Sie die Datei auf der Diskette auf "
                            "Lesbarkeit und absolute Übereinstimmung mit den aktuellen Daten "
                            "überprüfen möchten, müssen Sie die Diskette entfernen und erneut "
                            "einlegen.\rPrüfen gewünscht?"),
                        QStringLiteral("Datensicherung"), MsgButtons::YesNo) == MsgButton::Yes;
        if (check) {
            m_host.setStatusText(QStringLiteral("Diskettendatei wird geprüft ..."));
            bool good = false;
            try {
                Hourglass hg(m_host);
                good = VerifyDataFile(g, target, true, m_ops);
            } catch (const LqtError &e) {
                endStatus();
                m_prompts.message(
                    {e.message(), QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
                return true;
            }
            m_prompts.info(good ? QStringLiteral("Diskettendaten sind korrekt.")
                                : QStringLiteral("Die Datei auf der Diskette ist fehlerhaft!\r"
                                                 "Versuchen Sie die Datensicherung mit einer "
                                                 "anderen leeren Diskette!"));
        } else {
            g.SaveImage.reset();
        }
    }
    g.SaveImage.reset();
    endStatus();
    return true;
}

bool DataFileController::EnsureStandardFile() {
    if (!g.ReadOnlyFile)
        return true;
    if (m_safe.readOnly) { // another program holds it: nothing can be changed here
        m_prompts.message({ReadOnlyText(m_safe.heldBy), InUseCaption(), MsgIcon::Information,
                           MsgButtons::Ok, MsgButton::None});
        return false;
    }
    // A standard file that does not hold what this run read or last wrote
    // (unreadable, never read, back after its folder could not be reached at
    // start, saved by another program meanwhile), or one the data a save
    // kept in a file of its own replace, is kept under a name of its own:
    // the backups it would join are rotated away by later saves. One this
    // run read or saved itself becomes a backup.
    const QString standard = g.StandardFilePath();
    const bool ownCopy = IsOwnCopyOf(standard, g.DataFilePath);
    KeptStandard kept = KeptStandard::No;
    if (m_ops.exists(standard) && (ownCopy || !mayGo(standard)))
        kept = !m_safe.unreadable.isEmpty() ? KeptStandard::Unreadable
               : !m_safe.libraryRead()      ? KeptStandard::NotRead
                                            : KeptStandard::OtherProgram;
    switch (m_host.askFrage1(MakeFrage1Texts(g, kept))) {
    case Frage1Result::Ok:
        return makeViewedFileStandard(kept);
    case Frage1Result::Yes:
        WH1Click();
        return false;
    case Frage1Result::Cancel:
        break;
    }
    return false;
}

bool DataFileController::makeViewedFileStandard(KeptStandard kept) {
    if (g.PwB && !m_host.askAdminPassword())
        return false;
    LibraryChange change(*this);
    if (!claimAnother())
        return false;
    const QString standard = g.StandardFilePath();
    const QString viewed = g.DataFilePath;
    // The test phase writes nothing, and moves nothing either.
    QString keptAs;
    if (kept != KeptStandard::No && !g.Testphase && m_ops.exists(standard)) {
        keptAs = FreeAsideName(m_ops, standard, keptReason(kept).tag);
        noteAside(keptAs);
        if (!moveAside(standard, keptAs, kNichtsGespeichert))
            return false;
    }
    g.DataFilePath = standard;
    g.ReadOnlyFile = false;
    g.Today = g.Heute();
    // The old library's files still lie beside it: they are set aside
    // before this save writes.
    m_safe.unreadable.clear();
    m_safe.unreachable.clear();
    // Kept aside, nothing is there now; a backup to be, it holds what this
    // run has seen.
    if (!keptAs.isEmpty() || !m_safe.seen)
        m_safe.seen = ReadStamp(m_ops, standard);
    showStandardFileItems(false);
    // What is remembered of the copies goes back with the rest when the
    // change fails.
    const QList<WrittenCopy> copiesBefore = writtenCopies();
    if (!g.Testphase) {
        setReplacedTempFilesAside();
        // The library holds the viewed file's state from now on: a copy of
        // the old one written since holds data it lacks.
        libraryWentBack(ReadStamp(m_ops, viewed), WentBackFrom::Library,
                        LibraryHistory::Began::OtherFile);
    }
    m_allowNested = true;
    const bool saved = SaveWithBackups();
    m_allowNested = false;
    if (!saved && !g.Testphase) {
        if (writtenCopies() != copiesBefore) {
            writtenCopies() = copiesBefore;
            storeWrittenCopies();
        }
        // The viewed file stays as it was, and the library it would have
        // replaced takes its place again; where that fails, the user learns
        // where it is.
        if (!keptAs.isEmpty() && !m_ops.exists(standard) && renameFlushed(keptAs, standard))
            keptAs.clear();
        if (!keptAs.isEmpty())
            m_prompts.message(
                {KeptAsText(keptAs), QString(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
        asideSaid();
        return false;
    }
    change.commit();
    if (g.Testphase) {
        m_prompts.info(QStringLiteral("Die aktuelle Datei ist bis zum Programmende Ihre "
                                      "Standard-Buchdatei.\r\rIn der Testphase wird nichts "
                                      "gespeichert und nichts verschoben: Die bisherige Datei ") +
                       g.DefName + QStringLiteral(" bleibt unverändert."));
        return true;
    }
    m_prompts.info(QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei.") +
                   (keptAs.isEmpty() ? QString() : QStringLiteral("\r\r") + KeptAsText(keptAs)));
    asideSaid();
    return true;
}

void DataFileController::WH1Click() {
    openStandard();
}

bool DataFileController::openStandard() {
    const QString previous = g.DataFilePath;
    g.DataFilePath = g.StandardFilePath();
    if (!m_ops.exists(g.DataFilePath)) {
        g.DataFilePath = previous;
        m_prompts.info(QStringLiteral("Es konnte keine Standard-Buchdatei gefunden werden."));
        return false;
    }
    if (MIOpenClick(OpenSender::Form))
        return true;
    g.DataFilePath = previous;
    return false;
}
