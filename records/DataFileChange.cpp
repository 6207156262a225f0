// A change of library, all or nothing: the administrator options' choice of
// another or a new library, and what every change of library shares (see
// records/DataFileChange.h).

#include "records/DataFileChange.h"

#include "platform/FileOps.h"
#include "platform/LibraryMarker.h"
#include "platform/Prompts.h"
#include "platform/Wildcard.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/LibraryInUse.h"
#include "records/TempFiles.h"

#include <QFileInfo>

auto DataFileController::LibraryChange::state() {
    TGlobals &g = c.g;
    return std::tie(g.DefName, g.DatenPfad, g.DataFilePath, g.ReadOnlyFile, g.LibraryInUse,
                    g.Modified, g.Today, g.FileDateTime, c.m_tagesBackupDate, c.m_safe, c.m_second,
                    c.m_history);
}

DataFileController::LibraryChange::LibraryChange(DataFileController &controller)
    : c(controller), m_outermost(controller.m_change == nullptr) {
    if (!m_outermost)
        return;
    c.settleHistory(); // (what is taken back includes its outcome)
    c.m_change = this;
    m_before = state();
    m_title = c.m_title;
    m_itemsVisible = c.m_itemsVisible;
}

void DataFileController::LibraryChange::keepData() {
    if (!m_outermost || m_data)
        return;
    TGlobals &g = c.g;
    m_data.emplace();
    m_data->buecher = std::move(g.Buchliste);
    m_data->schueler = std::move(g.Schuelerliste);
    m_data->sonder = std::move(g.Sonderliste);
    m_data->nummerZaehler = g.NummerZaehler;
    m_data->letzteVersetzung = g.LetzteVersetzung;
    m_data->fileVersion = g.FileVersion;
    m_data->shortSignatureMode = g.ShortSignatureMode;
    g.Buchliste = TBuchliste();
    g.Schuelerliste = TSchuelerliste();
    g.Sonderliste = TSoListe();
}

void DataFileController::LibraryChange::commit() {
    if (!m_outermost || m_done)
        return;
    m_done = true;
    c.m_change = nullptr;
    // The run holds the marker of the file it writes, and no other: a file
    // only viewed, or one another program holds, has none of this run's.
    const QString wanted = LibraryMarker::markerPath(c.g.StandardFilePath());
    const bool writing = !c.m_safe.readOnly && !c.g.ReadOnlyFile;
    if (c.m_claimed && c.m_claimed->held() && writing && c.m_claimed->path() == wanted)
        c.m_marker = std::move(c.m_claimed); // the old one is released as it goes
    if (c.m_claimed)
        c.m_claimed->release();
    c.m_claimed.reset();
    if (c.m_marker->held() && (!writing || c.m_marker->path() != wanted))
        c.m_marker->release();
}

DataFileController::LibraryChange::~LibraryChange() {
    if (!m_outermost || m_done)
        return;
    c.m_change = nullptr;
    if (c.m_claimed)
        c.m_claimed->giveBack();
    c.m_claimed.reset();
    c.settleHistory();
    state() = m_before;
    TGlobals &g = c.g;
    if (m_data) {
        g.Buchliste = std::move(m_data->buecher);
        g.Schuelerliste = std::move(m_data->schueler);
        g.Sonderliste = std::move(m_data->sonder);
        g.NummerZaehler = m_data->nummerZaehler;
        g.LetzteVersetzung = m_data->letzteVersetzung;
        g.FileVersion = m_data->fileVersion;
        g.ShortSignatureMode = m_data->shortSignatureMode;
        g.SetNummernFormate();
        c.m_host.refillLists();
    }
    if (c.m_title != m_title)
        c.showTitle(m_title);
    if (c.m_itemsVisible != m_itemsVisible)
        c.showStandardFileItems(m_itemsVisible);
}

void DataFileController::showTitle(const QString &title) {
    m_title = title;
    m_host.setWindowTitle(title);
}

void DataFileController::showStandardFileItems(bool visible) {
    m_itemsVisible = visible;
    m_host.setStandardFileItemsVisible(visible);
}

LibraryMarker &DataFileController::standardMarker() {
    if (!m_change ||
        (m_marker->held() && m_marker->path() == LibraryMarker::markerPath(g.StandardFilePath())))
        return *m_marker;
    if (!m_claimed)
        m_claimed = std::make_unique<LibraryMarker>(m_self);
    return *m_claimed;
}

bool DataFileController::holdsMarker() const {
    const QString wanted = LibraryMarker::markerPath(g.StandardFilePath());
    return (m_marker->held() && m_marker->path() == wanted) ||
           (m_claimed && m_claimed->held() && m_claimed->path() == wanted);
}

namespace {
void setStandard(TGlobals &g, const QString &file) {
    const QFileInfo fi(file);
    g.DefName = fi.fileName();
    g.DatenPfad = TGlobals::AddBackslash(fi.absolutePath());
}
} // namespace

bool DataFileController::OpenAsStandard(const QString &file) {
    m_leftBehind = tempFilesLeftBehind(file);
    m_leftBehindOf = g.DefName;
    LibraryChange change(*this);
    setStandard(g, file);
    const bool opened = openStandard();
    m_leftBehind.clear();
    if (!opened)
        return false;
    change.commit();
    return true;
}

QStringList DataFileController::tempFilesLeftBehind(const QString &next) {
    const QString standard = g.StandardFilePath();
    if (m_safe.readOnly || !holdsMarker() || SameOnDisk(m_ops, next, standard) ||
        !SameOnDisk(m_ops, QFileInfo(next).absolutePath(), QFileInfo(standard).absolutePath()))
        return {};
    // Another program's booking that the marker names (it ended without
    // saving it, and this run was never offered it) stays: the marker the
    // change leaves behind names it on, and the library's next start offers
    // it. What no start would offer any more is set aside.
    const QStringList named = heldStandardMarker()->tempFiles();
    QStringList files = tempFilesNotOwn();
    files.removeIf([&](const QString &path) {
        return named.contains(QFileInfo(path).fileName()) && !m_safe.ownTemp.contains(path) &&
               !m_safe.declinedTemp.contains(path);
    });
    return files;
}

QStringList DataFileController::LibrariesOpenElsewhere(const QString &folder, const QString &file) {
    QStringList open;
    for (const LibraryTraces &l : LibrariesInFolder(m_ops, folder).libraries) {
        const QString path = TGlobals::JoinPath(folder, l.name);
        if (!l.marker || SameOnDisk(m_ops, path, file))
            continue;
        // (this run's own marker probes free)
        const LibraryMarker::State s = m_marker->probe(path).state;
        if (s == LibraryMarker::State::HeldLive || s == LibraryMarker::State::HeldUnverifiable)
            open << l.name;
    }
    return open;
}

DataFileController::NewLibrary DataFileController::MakeNewLibrary(const QString &file) {
    const QStringList leftBehind = tempFilesLeftBehind(file);
    LibraryChange change(*this);
    const QString previous = g.StandardFilePath();
    setStandard(g, file);
    if (!claimNewLibrary(previous))
        return NewLibrary::Refused;
    change.keepData();
    g.DataFilePath = g.StandardFilePath();
    g.NummerZaehler = 1;
    g.LetzteVersetzung = 0;
    g.ReadOnlyFile = false;
    g.Today = g.Heute();
    g.SetNummernFormate();
    m_host.refillLists();
    showStandardFileItems(false);
    SetTagesBackupErstellt(false); // the new file has no backups yet
    m_history = HistoryState();
    m_history.startLine = LibraryHistory::Began::NewLibrary;
    if (!SaveWithBackups())
        return NewLibrary::Failed;
    // Only now that the new library is on disk: a change that fails moves
    // nothing of the old one.
    setTempFilesAside(leftBehind, TempFilesAside::Replaced, QFileInfo(previous).fileName());
    change.commit();
    return NewLibrary::Made;
}

bool DataFileController::claimNewLibrary(const QString &previousStandard) {
    if (!claimAnother())
        return false;
    const QString standard = g.StandardFilePath();
    DataFileSafety fresh = DataFileSafety::NewLibrary();
    if (!m_safe.libraryRead() && SameOnDisk(m_ops, previousStandard, standard)) {
        // The start read no library of this name: what it found, and the
        // standard file it could not read or reach, stay protected.
        fresh = m_safe;
        fresh.readOnly = false;
        fresh.heldBy = MarkerHolder();
    } else if (FolderHoldsLibraryFiles(g, m_ops)) {
        // Backups, temporary files or the new file of a cut-off save of a
        // library under this name lie in its folder (or its second copy in
        // the backup-copy folder): they belong to a library this run did
        // not read, as at a start that declined it.
        fresh.startWithout(LibraryAtStart::Declined);
        fresh.foundByNewLibrary = true;
        if (m_ops.exists(StandardNewFile(g)))
            fresh.neu = StandardNewFile(g);
    }
    m_safe = fresh;
    g.LibraryInUse = false;
    return true;
}
