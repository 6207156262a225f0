#include "records/DataFileController.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/RemovableMedia.h"
#include "platform/SettingsStore.h"
#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/RegFunc.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>
#include <typeinfo>

namespace {
const QString kTitlePrefix = QStringLiteral("Folianthal - ");
const QString kFilterBd = QStringLiteral("Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
const QString kExternSichern = QStringLiteral("ExternSichern");
const QString kNochmalSpeichern =
    QStringLiteral("Gespeichert wird mit der ersten Änderung an den Daten.");
const QString kNichtsGespeichert = QStringLiteral(" Es wurde nichts gespeichert.");
const QString kDatenBleiben = QStringLiteral(" Die bisherigen Daten bleiben geladen.");
const QString kStartOhneDaten =
    QStringLiteral(" Das Programm startet ohne Daten. Die Datei wird nicht überschrieben, "
                   "solange Sie das nicht ausdrücklich bestätigen.");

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

const RemovableMedia &noMedia() {
    static NoRemovableMedia m;
    return m;
}
} // namespace

Frage1Texts MakeFrage1Texts(const TGlobals &g) {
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
               d + QStringLiteral(". (Die bisherige Datei ") + d +
               QStringLiteral(" wird als Backup-Datei gesichert.)");
    t.Label2 = QStringLiteral("(Hiermit wird die aktuelle Datei als '") + d +
               QStringLiteral("' gespeichert.)");
    t.Label3 = QStringLiteral("(Hiermit wird die aktuelle Datei geschlossen und '") + d +
               QStringLiteral("' geöffnet.)");
    return t;
}

DataFileController::DataFileController(TGlobals &globals, Prompts &prompts, SettingsStore &settings,
                                       DataFileHost &host, FileOps *ops,
                                       const RemovableMedia *media)
    : g(globals), m_prompts(prompts), m_settings(settings), m_host(host),
      m_ops(ops ? *ops : DefaultFileOps()), m_media(media ? *media : noMedia()) {}

DataFileController::~DataFileController() {
    WaitForRetiredBackup();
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
    g.ReadOnlyFile = !samePath(g.DataFilePath, g.StandardFilePath());
}

bool DataFileController::MIOpenClick(OpenSender sender) {
    const QString previousPath = g.DataFilePath;
    if (sender == OpenSender::MIOpen) {
        FileRequest r;
        r.title = QStringLiteral("Büchereidatei öffnen");
        r.defaultExt = QStringLiteral("bd");
        r.filter = QStringLiteral("Büchereidatei (*.bd)|*.bd|Backup-Dateien|") +
                   withoutExtension(g.DefName) + QStringLiteral(".~??|Alle Dateien (*.*)|*.*");
        r.filterIndex = 1;
        r.initialDir = g.DatenPfad;
        r.mustExist = true;
        const std::optional<QString> chosen = m_prompts.openFile(r);
        if (!chosen)
            return false;
        // Unsaved changes are saved before another file replaces them, as on
        // closing (a viewed file asks whether it becomes the standard file).
        // When the standard file could not be written, its data stay loaded.
        if (g.Modified && !g.Testphase) {
            SaveWithBackups();
            if (g.Modified && !g.ReadOnlyFile)
                return false;
        }
        g.DataFilePath = *chosen;
    }

    {
        Hourglass hg(m_host);
        try {
            LoadDataFile(g, g.DataFilePath, m_ops, m_firstArg == QLatin1String("0"));
        } catch (const LqtError &e) {
            g.DataFilePath = previousPath;
            if (m_atStart) { // the start decides what to say
                m_startError = e.message();
                return false;
            }
            m_prompts.message({e.message() + kDatenBleiben, QString(), MsgIcon::Error,
                               MsgButtons::Ok, MsgButton::None});
            return false;
        }
        // The unreadable file has been read after all (repaired meanwhile).
        if (!m_unreadable.isEmpty() && samePath(g.DataFilePath, m_unreadable))
            m_unreadable.clear();
        // The standard file is read: the temporary files follow the usual rules again.
        if (samePath(g.DataFilePath, g.StandardFilePath())) {
            m_noDataAtStart = false;
            m_protectFound = false; // what lies beside it belongs to the library read
            m_protectSecond = false;
            m_unreachable.clear();
            m_keptTempFiles.clear();
        }
        const QString dateText = g.GetDateiDatum(g.DataFilePath);
        m_host.setWindowTitle(kTitlePrefix + QFileInfo(g.DataFilePath).fileName() +
                              QStringLiteral(" (vom ") + dateText + u')');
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
        m_host.setStandardFileItemsVisible(g.ReadOnlyFile);
        if (g.ReadOnlyFile)
            m_host.showDeskPage();
        else
            m_host.refreshReportsPage();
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

bool DataFileController::openAtStart() {
    m_atStart = true;
    m_startError.clear();
    const bool opened = MIOpenClick(OpenSender::Form);
    m_atStart = false;
    if (!opened) {
        m_unreadable = g.DataFilePath;
        startsWithoutData();
    }
    return opened;
}

void DataFileController::startsWithoutData() {
    m_noDataAtStart = true;
    m_protectFound = true;
    m_protectSecond = true;
}

bool DataFileController::OpenStandardFileAtStart() {
    g.DataFilePath = g.StandardFilePath();
    if (!m_ops.exists(g.DataFilePath))
        return offerCandidatesAtStart();
    if (openAtStart())
        return true;
    return offerAfterUnreadable();
}

void DataFileController::reportUnreachable(const QString &text) {
    startsWithoutData();
    m_unreachable = g.StandardFilePath();
    m_prompts.message(
        {text, MissingStandardFileCaption(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

bool DataFileController::offerCandidatesAtStart() {
    // A standard file that leads nowhere (a share not mounted), a data folder
    // that is not there (a network drive not connected) or that may not be
    // read is no new library: the start says so.
    const QString danglingTarget = DanglingLinkTarget(g.StandardFilePath());
    if (!danglingTarget.isEmpty()) {
        reportUnreachable(DanglingStandardFileText(g.StandardFilePath(), danglingTarget));
        return false;
    }
    const QString folder = QFileInfo(g.StandardFilePath()).absolutePath();
    if (!m_ops.isDir(folder)) {
        reportUnreachable(MissingDataFolderText(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (!m_ops.isReadableDir(folder)) {
        reportUnreachable(UnreadableDataFolderText(QDir::toNativeSeparators(folder), true));
        return false;
    }
    const DataFileFindings f = FindDataFileCandidates(g, m_ops);
    if (!f.any())
        return false; // a new library
    const QString neu = StandardNewFile(g);
    const bool neuThere = m_ops.exists(neu);
    const QString aside =
        neuThere ? FreeAsideName(m_ops, neu, QStringLiteral("gefunden")) : QString();
    const MessageRequest question{MissingStandardFileText(g, f, neuThere ? neu : QString(), aside),
                                  MissingStandardFileCaption(), MsgIcon::Warning,
                                  f.complete.isEmpty() ? MsgButtons::Ok : MsgButtons::YesNo,
                                  f.complete.isEmpty() ? MsgButton::None : MsgButton::Yes};
    if (m_prompts.message(question) == MsgButton::Yes && !f.complete.isEmpty() &&
        restoreAtStart(f.complete.first().path))
        return true;
    startsWithoutData();
    if (neuThere) {
        m_asideNeu = neu;
        if (!setNeuAside())
            reportNotRenamed(neu, aside,
                             QStringLiteral(" Gespeichert wird erst, wenn das gelungen ist."));
    }
    return false;
}

bool DataFileController::restoreAtStart(const QString &candidate) {
    const QString target = FollowLinks(g.StandardFilePath());
    const QString neu = target + NewFileSuffix();
    bool ok = true;
    if (candidate == neu) {
        ok = m_ops.rename(neu, target); // the complete new file of the save that was cut off
    } else {
        if (m_ops.exists(neu)) { // an older new file: kept under a name of its own
            m_asideNeu = neu;
            ok = setNeuAside();
        }
        ok = ok && KeepCopy(m_ops, candidate, target);
    }
    if (!ok || !m_ops.syncFolder(target)) {
        m_prompts.message({QStringLiteral("Die Datei ") + candidate +
                               QStringLiteral(" konnte nicht als Standard-Buchdatei ") + target +
                               QStringLiteral(" wiederhergestellt werden. Das Programm startet "
                                              "ohne Daten."),
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        return false;
    }
    g.DataFilePath = g.StandardFilePath();
    if (openAtStart())
        return true;
    m_prompts.message({m_startError + kStartOhneDaten, QString(), MsgIcon::Error, MsgButtons::Ok,
                       MsgButton::None});
    return false;
}

bool DataFileController::offerAfterUnreadable() {
    const QString error = m_startError;
    const DataFileFindings f = FindDataFileCandidates(g, m_ops);
    if (f.complete.isEmpty()) {
        m_prompts.message(
            {error + kStartOhneDaten, QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        return false;
    }
    const QString aside = UnreadableAsideName();
    if (m_prompts.message({UnreadableStandardFileText(g, error, f, aside),
                           UnreadableStandardFileCaption(), MsgIcon::Warning, MsgButtons::YesNo,
                           MsgButton::Yes}) != MsgButton::Yes)
        return false;
    // The unreadable file is kept under its own name; the newest complete
    // file takes its place.
    if (!moveAside(m_unreadable, aside, kStartOhneDaten))
        return false;
    m_unreadable.clear();
    return restoreAtStart(f.complete.first().path);
}

bool DataFileController::setNeuAside() {
    if (m_asideNeu.isEmpty())
        return true;
    if (!m_ops.exists(m_asideNeu)) {
        m_asideNeu.clear();
        return true;
    }
    const QString aside = FreeAsideName(m_ops, m_asideNeu, QStringLiteral("gefunden"));
    if (!renameFlushed(m_asideNeu, aside))
        return false;
    m_asideNeu.clear();
    return true;
}

bool DataFileController::renameFlushed(const QString &from, const QString &to) {
    return m_ops.rename(from, to) && m_ops.syncFolder(to);
}

bool DataFileController::moveAside(const QString &from, const QString &to,
                                   const QString &consequence) {
    if (renameFlushed(from, to))
        return true;
    reportNotRenamed(from, to, consequence);
    return false;
}

void DataFileController::reportNotRenamed(const QString &from, const QString &to,
                                          const QString &consequence) {
    m_prompts.message({QStringLiteral("Die Datei ") + from + QStringLiteral(" konnte nicht in ") +
                           to + QStringLiteral(" umbenannt werden.") + consequence,
                       QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
}

QString DataFileController::UnreadableAsideName() const {
    return FreeAsideName(m_ops, m_unreadable, QStringLiteral("unlesbar"));
}

bool DataFileController::mayOverwrite(const QString &target) {
    // The new file found at start is never written over by a save.
    if (!m_asideNeu.isEmpty()) {
        const QString pending = m_asideNeu;
        if (!setNeuAside()) {
            reportNotRenamed(pending, FreeAsideName(m_ops, pending, QStringLiteral("gefunden")),
                             kNichtsGespeichert);
            return false;
        }
    }
    // The data folder (or the target of the standard file's link) was not
    // there at start, or could not be read. Once it is back, the library there
    // was never loaded by this run and is not replaced by what it holds.
    if (!m_unreachable.isEmpty() && samePath(target, m_unreachable)) {
        const QString folder = QFileInfo(FollowLinks(m_unreachable)).absolutePath();
        if (m_ops.isDir(folder) && !m_ops.isReadableDir(folder)) {
            m_prompts.message({UnreadableDataFolderText(QDir::toNativeSeparators(folder), false) +
                                   kNichtsGespeichert,
                               MissingStandardFileCaption(), MsgIcon::Warning, MsgButtons::Ok,
                               MsgButton::None});
            return false;
        }
        if (m_ops.exists(m_unreachable)) {
            m_prompts.message({QStringLiteral("Die Standard-Buchdatei\r") + m_unreachable +
                                   QStringLiteral("\rist wieder erreichbar, ihre Daten sind aber "
                                                  "nicht geladen. Damit sie nicht ersetzt wird, "
                                                  "wird nichts gespeichert.\r\rBitte starten "
                                                  "Sie das Programm neu."),
                               MissingStandardFileCaption(), MsgIcon::Warning, MsgButtons::Ok,
                               MsgButton::None});
            return false;
        }
        if (m_ops.isDir(folder))
            m_unreachable.clear(); // the folder is back without a library: this one becomes it
    }
    if (m_unreadable.isEmpty() || !samePath(target, m_unreadable))
        return true;
    if (!m_ops.exists(m_unreadable)) { // gone meanwhile: nothing left to protect
        m_unreadable.clear();
        return true;
    }
    const QString aside = UnreadableAsideName();
    const MsgButton answer = m_prompts.ask(
        QStringLiteral("Die Standard-Buchdatei\r") + m_unreadable +
            QStringLiteral("\rkonnte beim Programmstart nicht gelesen werden; ihre Daten sind "
                           "nicht geladen.\r\rSoll sie jetzt durch die aktuellen Daten ersetzt "
                           "werden? Die unlesbare Datei wird dabei unter dem Namen\r") +
            aside +
            QStringLiteral("\raufbewahrt.\r\rMit \"Nein\" wird nichts gespeichert, und die "
                           "Datei bleibt unverändert."),
        QStringLiteral("Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo, MsgButton::No);
    if (answer != MsgButton::Yes)
        return false;
    if (!moveAside(m_unreadable, aside, kNichtsGespeichert))
        return false;
    m_unreadable.clear();
    // The user agreed to replace it: the temporary files go with the next save.
    m_noDataAtStart = false;
    m_keptTempFiles.clear();
    return true;
}

bool DataFileController::setFoundFilesAside() {
    if (!m_protectFound && !m_protectSecond)
        return true;
    // The library found there once the folder is back is refused by the save
    // itself; nothing of it is moved.
    if (!m_unreachable.isEmpty() && m_ops.exists(m_unreachable))
        return true;
    // A folder that cannot be read shows nothing yet: what it holds (and the
    // second copy) is set aside once it can be; a save there fails by itself.
    if (!m_ops.isReadableDir(g.DatenPfad))
        return true;
    auto failed = [this](const QString &what) {
        m_prompts.message({QStringLiteral("Die Dateien der bisherigen Buchdatei konnten nicht "
                                          "beiseitegelegt werden (") +
                               what + QStringLiteral(").") + kNichtsGespeichert,
                           QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
        return false;
    };
    const QStringList files = m_protectFound ? OldLibraryFiles(g, m_ops) : QStringList();
    if (!files.isEmpty()) {
        if (m_foundFolder.isEmpty() || !m_ops.isDir(m_foundFolder)) {
            const QString folder = FreeFoundFolderName(g, m_ops, g.clock().now());
            if (!m_ops.makeFolder(folder) || !m_ops.syncFolder(folder))
                return failed(QDir::toNativeSeparators(folder));
            m_foundFolder = folder;
        }
        for (const QString &file : files) {
            const QString to = TGlobals::JoinPath(m_foundFolder, QFileInfo(file).fileName());
            if (!m_ops.rename(file, to))
                return failed(QDir::toNativeSeparators(file));
        }
        // Both folders are flushed before any save may write.
        const QString inFolder = TGlobals::JoinPath(m_foundFolder, QFileInfo(files[0]).fileName());
        if (!m_ops.syncFolder(inFolder) || !m_ops.syncFolder(files[0]))
            return failed(QDir::toNativeSeparators(m_foundFolder));
    }
    if (m_protectFound) {
        m_protectFound = false;
        m_keptTempFiles.clear(); // they are in the folder now
    }
    // The second copy: a medium that is not there now may come back later in the run.
    const QString second = SecondCopyPath(g);
    QString secondAside;
    if (m_protectSecond &&
        (second.isEmpty() || m_ops.isReadableDir(QFileInfo(second).absolutePath()))) {
        if (!second.isEmpty() && m_ops.exists(second)) {
            secondAside = FreeAsideName(m_ops, second, QStringLiteral("gefunden"));
            if (!renameFlushed(second, secondAside))
                return failed(QDir::toNativeSeparators(second));
        }
        m_protectSecond = false;
    }
    if (!files.isEmpty() || !secondAside.isEmpty())
        m_prompts.message(
            {FoundFilesAsideText(files.isEmpty() ? QString()
                                                 : QDir::toNativeSeparators(m_foundFolder),
                                 QDir::toNativeSeparators(secondAside)),
             QStringLiteral("Gefundene Dateien aufbewahrt"), MsgIcon::Information, MsgButtons::Ok,
             MsgButton::None});
    return true;
}

bool DataFileController::BeforeTempWrite() {
    return setFoundFilesAside();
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
    if (!mayOverwrite(target) || !setFoundFilesAside())
        return false; // Modified stays set

    Hourglass hg(m_host);
    DataFileCommit commit;
    if (m_rotate && target == g.DataFilePath)
        commit = [this](const QString &neu) { return commitWithRotation(neu); };
    if (!SaveDataFile(g, target, m_ops, &m_prompts, &m_media, commit))
        return false; // Modified stays set: nothing was lost, the next save tries again
    if (!g.SichrgPfad.isEmpty() && !g.ReadOnlyFile) {
        const QString second = TGlobals::JoinPath(g.SichrgPfad, g.DefName);
        if (!SaveDataFile(g, second, m_ops, nullptr))
            m_prompts.message({QStringLiteral("Die zusätzliche Sicherungskopie ") + second +
                                   QStringLiteral(" konnte nicht geschrieben werden.\r"
                                                  "Die Daten selbst wurden gespeichert."),
                               QString(), MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
    }
    g.Modified = false;
    if (target == g.DataFilePath)
        showSavedTitle();
    return true;
}

void DataFileController::showSavedTitle() {
    m_host.setWindowTitle(kTitlePrefix + QFileInfo(g.DataFilePath).fileName() +
                          QStringLiteral(" (Zuletzt gespeichert: ") +
                          g.clock().now().toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss")) + u')');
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
    if (!m_ops.syncFolder(data))
        return false;
    // The new file is in place: the retired backup is no longer needed. Freeing
    // a file of this size costs the disk more than the rest of the save, so it
    // is deleted beside the program's work.
    // Only the real file system is used from that thread.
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
    if (!lettered)
        SetTagesBackupErstellt(true);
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
        // The temporary files go only once the data file holds their changes;
        // those found when no data file could be read at start stay.
        if (ok && !g.Modified)
            DeleteTempFiles(g, m_ops, m_keptTempFiles);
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
    if (!mayOverwrite(target))
        return false;

    if (onA) {
        m_host.setStatusBarWide(true);
        m_host.setStatusText(QStringLiteral("Daten werden auf Diskette gespeichert ..."));
    }
    auto endStatus = [this] {
        m_host.setStatusBarWide(false);
        m_host.setStatusText(QString());
    };
    if (!SaveDataFile(g, target, m_ops, &m_prompts, &m_media)) {
        endStatus();
        return false;
    }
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
    switch (m_host.askFrage1(MakeFrage1Texts(g))) {
    case Frage1Result::Ok: {
        if (g.PwB && !m_host.askAdminPassword())
            return false;
        // A standard file this run never read (unreadable, or back after its
        // folder could not be reached at start) is kept under a name of its
        // own: the backups it would join are rotated away by later saves.
        const QString standard = g.StandardFilePath();
        if (m_noDataAtStart && m_ops.exists(standard)) {
            const QString aside = FreeAsideName(
                m_ops, standard,
                m_unreadable.isEmpty() ? QStringLiteral("gefunden") : QStringLiteral("unlesbar"));
            if (!moveAside(standard, aside, kNichtsGespeichert))
                return false;
        }
        g.DataFilePath = standard;
        g.ReadOnlyFile = false;
        g.Today = g.Heute();
        m_unreadable.clear();
        m_unreachable.clear();
        m_noDataAtStart = false;
        m_keptTempFiles.clear();
        m_host.setStandardFileItemsVisible(false);
        m_allowNested = true;
        const bool saved = SaveWithBackups();
        m_allowNested = false;
        if (!saved && !g.Testphase)
            return false;
        m_prompts.info(
            QStringLiteral("Die aktuelle Datei ist jetzt Ihre neue Standard-Buchdatei."));
        return true;
    }
    case Frage1Result::Yes:
        WH1Click();
        return false;
    case Frage1Result::Cancel:
        break;
    }
    return false;
}

void DataFileController::WH1Click() {
    const QString previous = g.DataFilePath;
    g.DataFilePath = g.StandardFilePath();
    if (!m_ops.exists(g.DataFilePath)) {
        g.DataFilePath = previous;
        m_prompts.info(QStringLiteral("Es konnte keine Standard-Buchdatei gefunden werden."));
        return;
    }
    if (!MIOpenClick(OpenSender::Form))
        g.DataFilePath = previous;
}

void DataFileController::ScanTempFilesAtStart() {
    QList<TempFileEntry> rows = ScanTempFiles(g, m_ops);
    if (rows.isEmpty())
        return;
    // Without a data file read at start nobody knows what these files would
    // replace, and they may hold the only record of the latest bookings.
    const bool keep = m_noDataAtStart;
    if (keep) {
        for (TempFileEntry &r : rows) {
            r.checked = false;
            if (!m_keptTempFiles.contains(r.path))
                m_keptTempFiles.append(r.path);
        }
    }
    if (!m_host.askTempFiles(rows, keep ? TempDialogLabel1Kept() : TempDialogLabel1(),
                             TempDialogDateText(g)))
        return;
    // Taken-over files stay until the save that follows holds their data.
    const QStringList reports = RecoverTempFiles(g, rows, m_ops, true, keep);
    // Recovered sets replaced freed ones: the lists show them afresh before
    // any message box lets the window paint.
    if (g.Modified)
        m_host.refillLists();
    for (const QString &text : reports)
        m_prompts.message({text, QString(), MsgIcon::Error, MsgButtons::Ok, MsgButton::None});
    // With the standard file missing, the taken-over sets alone are not saved
    // as the library; an unreadable one is replaced only when the user agrees.
    if (g.Modified && (!keep || m_ops.exists(g.StandardFilePath())))
        SaveWithBackups();
}
