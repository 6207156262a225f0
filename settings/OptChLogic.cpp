#include "settings/OptChLogic.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/TextRules.h"
#include "records/DataFileCandidates.h"
#include "records/DataFileController.h"
#include "records/Globals.h"
#include "records/Passwords.h"
#include "settings/OptionenLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

const QString kStartPasswortPlatzhalter = QString(8, QChar(0x25CF));

namespace {
const QString kCaption = QStringLiteral("Chef-Optionen");
const QString kOrdnerPrompt = QStringLiteral("Legen Sie hier den gewünschten Pfad fest.");
const QString kLabel16Bestehend =
    QStringLiteral("Bei einer bestehenden Buchdatei können Sie das Signatur-Format nicht ändern.");
const QString kLabel16Leer = QStringLiteral(
    "Wählen Sie vor dem Einrichten des ersten Buchsatzes das Signatur-Format, zugleich werden "
    "damit 3- bzw. 4-stellige Exemplarnummern festgelegt.");

void warn(Prompts &p, const QString &text, const QString &caption = kCaption) {
    p.message({text, caption, MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

int digits(int n) {
    return int(QString::number(n).size());
}

bool isFile(FileOps &ops, const QString &path) {
    return !path.isEmpty() && ops.exists(path) && !ops.isDir(path);
}

// Steps 7 and 8: an empty text means no folder, an existing folder is taken
// with its separator, anything else is passed over.
bool takeFolder(FileOps &ops, const QString &edit, QString &setting) {
    if (SamePath(edit, setting))
        return false;
    if (edit.isEmpty()) {
        setting.clear();
        return true;
    }
    if (!ops.isDir(edit))
        return false;
    setting = TGlobals::AddBackslash(edit);
    return true;
}

// Changes made since the last save go into the current file before another
// library replaces them. False: that save failed and nothing may be switched.
bool savePending(OptionsHost &host) {
    TGlobals &g = host.globals();
    if (!g.Modified || g.Testphase)
        return true;
    host.files().SaveWithBackups();
    if (!g.Modified || g.ReadOnlyFile)
        return true;
    warn(host.prompts(), QStringLiteral("Die aktuellen Daten konnten nicht gespeichert werden.\r"
                                        "Die Büchereidatei wird deshalb nicht gewechselt."));
    return false;
}

// In the test phase nothing is saved: a new data file would be a name
// without a file, and the next start would open no library.
void testphaseKeineNeueDatei(Prompts &p) {
    warn(p,
         QStringLiteral("In der Testphase wird nichts gespeichert, deshalb kann keine neue "
                        "Büchereidatei eingerichtet werden.\rEs bleibt bei der bisherigen "
                        "Büchereidatei.\r\rUm eine neue Büchereidatei einzurichten, beenden "
                        "Sie das Programm und starten es erneut."),
         QStringLiteral("Testphase"));
}

// Two libraries whose names differ only after the dot share their backups
// (named by the part before it).
// `other` is that library's file (or its marker's), or one of its backups.
QString SameBaseText(const QString &name, const QString &other) {
    const QFileInfo fi(name);
    const bool backup = IsBackupName(other);
    return QStringLiteral("Im Ordner\r") + QDir::toNativeSeparators(fi.absolutePath()) +
           QStringLiteral("\rgehört der Name \"") + fi.completeBaseName() +
           (backup ? QStringLiteral("\" bereits zu den Backup-Dateien einer anderen "
                                    "Büchereidatei (zum Beispiel ") +
                         other + u')'
                   : QStringLiteral("\" bereits zur Büchereidatei ") + other +
                         QStringLiteral(" (ihre Datei, ihre Backup-Dateien oder die "
                                        "Kennzeichnung, dass sie geöffnet ist)")) +
           QStringLiteral(". Die Backup-Dateien werden nach dem Namen ohne Endung benannt: ") +
           fi.fileName() +
           (backup ? QStringLiteral(" und die andere Büchereidatei")
                   : QStringLiteral(" und ") + other) +
           QStringLiteral(" könnten ihre Backup-Dateien nicht auseinanderhalten.\r\rBitte "
                          "wählen Sie einen anderen Namen. Die Einstellungen zur Büchereidatei "
                          "bleiben unverändert.");
}

// Why a library is not made (`refused`), or opened only with a warning, in
// the folder of `name`, where other programs have the libraries `others` open.
QString OneLibraryPerFolderText(const QString &name, const QStringList &others, bool refused) {
    const bool one = others.size() == 1;
    QString t = QStringLiteral("Im Ordner\r") +
                QDir::toNativeSeparators(QFileInfo(name).absolutePath()) +
                (one ? QStringLiteral("\rwird bereits die Büchereidatei ")
                     : QStringLiteral("\rwerden bereits die Büchereidateien ")) +
                others.join(QStringLiteral(", ")) +
                (one ? QStringLiteral(" von einem anderen Programm benutzt (dort liegt die "
                                      "Kennzeichnung, dass sie geöffnet ist).")
                     : QStringLiteral(" von anderen Programmen benutzt (dort liegen die "
                                      "Kennzeichnungen, dass sie geöffnet sind).")) +
                QStringLiteral("\r\rZwei Büchereidateien in einem Ordner geben ihren "
                               "Zwischendateien dieselben Namen (eine je Buchsatz). Keine bekommt "
                               "die Zwischendateien der anderen angeboten; solange aber die "
                               "andere die Zwischendatei eines Buchsatzes hat, wird jede Buchung "
                               "dieses Buchsatzes hier sofort in die Büchereidatei gespeichert. ");
    if (refused)
        return t + QStringLiteral("Eine neue Büchereidatei wird deshalb nicht neben einer "
                                  "angelegt, die ein anderes Programm geöffnet hat: Wählen Sie "
                                  "für sie einen eigenen Ordner.\r\rDie Einstellungen zur "
                                  "Büchereidatei bleiben unverändert.");
    return t + QStringLiteral("Legen Sie jede Büchereidatei am besten in einen eigenen "
                              "Ordner.\r\rDie gewählte Datei wird jetzt geöffnet.");
}

// Step 6 with an existing file: it becomes the standard file and is opened.
bool openExisting(OptionsHost &host, const QString &name) {
    if (!savePending(host) || !host.files().OpenAsStandard(name))
        return false;
    host.setSonderPageVisible(!host.globals().Sonderliste.IsEmpty());
    return true;
}

// Step 6 with a new name chosen with BtnFile: a new, empty library saved under it.
bool makeNew(OptionsHost &host, const QString &name) {
    if (!savePending(host))
        return false;
    switch (host.files().MakeNewLibrary(name)) {
    case DataFileController::NewLibrary::Made:
        host.listsReplaced();
        host.setSonderPageVisible(false);
        return true;
    case DataFileController::NewLibrary::Refused: // said
        return false;
    case DataFileController::NewLibrary::Failed:
        break;
    }
    // The new file could not be written (said): the old library is loaded
    // as it was, with every change made before.
    warn(host.prompts(), QStringLiteral("Die neue Büchereidatei konnte nicht angelegt werden.\r"
                                        "Es bleibt bei der bisherigen Büchereidatei."));
    return false;
}
} // namespace

int SnlMinimum(const TGlobals &g) {
    int highest = 0;
    for (const auto &s : g.Schuelerliste)
        highest = std::max(highest, int(s->Nummer));
    return std::max(3, std::min(digits(highest), int(g.SNL)));
}

QString OptChLimitFehler(const TGlobals &g, const OptChWerte &w, QString *feld) {
    auto fehler = [feld](const char *control, const QString &was, int lo, int hi) {
        if (feld)
            *feld = QString::fromLatin1(control);
        return TextRules::rangeText(was, lo, hi);
    };
    if (w.UpDown1 != g.BkC && (w.UpDown1 < 1 || w.UpDown1 > kBkCMax))
        return fehler("UpDown1", QStringLiteral("Anzahl der Backup-Dateien der letzten Tage"), 1,
                      kBkCMax);
    if (w.UpDown2 != g.BkH && (w.UpDown2 < 1 || w.UpDown2 > kBkHMax))
        return fehler("UpDown2", QStringLiteral("Anzahl der Backup-Dateien für heute"), 1, kBkHMax);
    if (w.UpDownJGE != g.JgEnde && (w.UpDownJGE < kJgEndeMin || w.UpDownJGE > kJgEndeMax))
        return fehler("UpDownJGE", QStringLiteral("Jahrgangende"), kJgEndeMin, kJgEndeMax);
    if ((w.UpDownJGA != g.JgStart || w.UpDownJGE != g.JgEnde) &&
        (w.UpDownJGA < kJgStartMin || w.UpDownJGA > JgStartMax(w.UpDownJGE)))
        return fehler("UpDownJGA", QStringLiteral("Jahrganganfang"), kJgStartMin,
                      JgStartMax(w.UpDownJGE));
    if (w.UpDown3 != g.SNL && (w.UpDown3 < SnlMinimum(g) || w.UpDown3 > kSnlMax))
        return fehler("UpDown3", QStringLiteral("Stellen der FT-Nr."), SnlMinimum(g), kSnlMax);
    if (w.UpDown4 != g.MinSch && (w.UpDown4 < 1 || w.UpDown4 > kMinSchMax))
        return fehler("UpDown4", QStringLiteral("Kleinste Schülernummer beim Import"), 1,
                      kMinSchMax);
    return QString();
}

QString Label20Text(int rgSig) {
    return rgSig == 1 ? QStringLiteral("Die Exemplarnummern sind 3-stellig.")
                      : QStringLiteral("Die Exemplarnummern sind 4-stellig.");
}

OptChWerte LoadOptCh(OptionsHost &host, OptChAnsicht *ansicht) {
    const TGlobals &g = host.globals();
    OptChWerte w;
    w.NewDefaultFile = false;
    w.Edit1 = g.DataFilePath;
    w.Edit2 = g.ImportPfad;
    w.Edit3 = g.SichrgPfad;
    w.Edit7 =
        host.passwoerter().ProgrammstartPasswort.IsEmpty() ? QString() : kStartPasswortPlatzhalter;
    w.Ch1 = g.PwV;
    w.Ch2 = g.PwL;
    w.Ch3 = g.PwB;
    w.CB_SortZ = g.NumericSignatureSort;
    w.CB_neueSNR = !g.NummerZaehlerAus;
    w.UpDown1 = g.BkC;
    w.UpDown2 = g.BkH;
    w.UpDown3 = g.SNL;
    w.UpDown4 = g.MinSch;
    w.C2 = g.Testphase;
    w.C1 = g.VersetzungImmer;
    w.CB9 = false;
    w.RGSig = g.ShortSignatureMode ? 1 : 0;
    w.UpDownJGA = g.JgStart;
    w.UpDownJGE = g.JgEnde;
    if (ansicht) {
        ansicht->L3 = QStringLiteral("Letzte Versetzung: ") +
                      DateTimeToDate(g.LetzteVersetzung).toString(QStringLiteral("dd.MM.yyyy"));
        ansicht->C2Enabled = !g.Testphase;
        ansicht->RGSigEnabled = g.Buchliste.IsEmpty();
        if (!g.Buchliste.IsEmpty() || !isFile(host.fileOps(), g.DataFilePath)) {
            ansicht->startPage = OptChPage::Dateizugriff;
            ansicht->Label16 = kLabel16Bestehend;
        } else {
            ansicht->startPage = OptChPage::Exemplarbezeichnung;
            ansicht->Label16 = kLabel16Leer;
        }
        ansicht->snlMin = SnlMinimum(g);
    }
    return w;
}

void OptChBtnFile(OptionsHost &host, OptChWerte &w) {
    const TGlobals &g = host.globals();
    FileRequest r;
    r.title = QStringLiteral("Dateiname für Büchereidatei festlegen:");
    r.initialDir = g.DatenPfad;
    r.filter = QStringLiteral("Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
    r.defaultExt = QStringLiteral("bd");
    r.mustExist = false;
    r.overwritePrompt = false;
    r.acceptLabel = QStringLiteral("OK");
    r.folderLabel = QStringLiteral("Ordner:");
    const std::optional<QString> name = host.prompts().openFile(r);
    if (!name || name->isEmpty())
        return;
    if (g.Testphase && !isFile(host.fileOps(), *name)) {
        testphaseKeineNeueDatei(host.prompts());
        return;
    }
    w.Edit1 = *name;
    if (isFile(host.fileOps(), *name)) {
        w.NewDefaultFile = false;
        host.prompts().message(
            {QStringLiteral("Sie haben den Namen einer existierenden Büchereidatei gewählt,\r"
                            "diese wird mit dem 'OK' des Chef-Optionen-Fensters geöffnet und als "
                            "Standard festgelegt.\r\rUm eine neue (leere) Büchereidatei "
                            "einzurichten,\rmüssen Sie einen noch nicht existierenden Dateinamen "
                            "wählen."),
             QStringLiteral("Vorhandene Datei als Standard festlegen"), MsgIcon::Information,
             MsgButtons::Ok, MsgButton::None});
    } else {
        host.prompts().message(
            {QStringLiteral("Sie haben den Namen für eine neue Büchereidatei gewählt.\r\rHinweis\r"
                            "Die neue Datei wird erst mit dem 'OK' des Chef-Optionen-Fensters "
                            "eingerichtet.\rAnschließend legen Sie auf der Registerkarte "
                            "'Exemplarbezeichnung' das Format\rfür die Buchsignaturen fest - das "
                            "ist nur bei einer noch leeren Bücherliste möglich!"),
             QStringLiteral("Neue Datei als Standard einrichten"), MsgIcon::Warning, MsgButtons::Ok,
             MsgButton::None});
        w.NewDefaultFile = true;
    }
}

std::optional<QString> OptChImportOrdner(OptionsHost &host, const QString &current) {
    const QString start = current.isEmpty() ? host.globals().ProgDir : current;
    const auto f = host.prompts().chooseFolder(QStringLiteral("Ordner für Import"), start,
                                               kOrdnerPrompt, false);
    if (!f || f->isEmpty())
        return std::nullopt;
    return TGlobals::AddBackslash(*f);
}

bool IsFloppyFolder(const QString &folder) {
#ifdef Q_OS_WIN
    const QString f = QDir::toNativeSeparators(folder).toUpper();
    return (f.startsWith(QLatin1String("A:")) || f.startsWith(QLatin1String("B:"))) &&
           QFileInfo::exists(f.left(2) + u'\\');
#else
    Q_UNUSED(folder);
    return false; // no floppy drive letters here
#endif
}

std::optional<QString> OptChSicherungsOrdner(OptionsHost &host, const QString &current) {
    Prompts &p = host.prompts();
    const auto f =
        p.chooseFolder(QStringLiteral("Ordner für Sicherungskopie"), current, kOrdnerPrompt, true);
    if (!f || f->isEmpty())
        return std::nullopt;
    if (IsFloppyFolder(*f)) {
        warn(p,
             QStringLiteral("Das Diskettenlaufwerk ist zu langsam für diese Datensicherung.\r"
                            "Ihre Auswahl wird ignoriert"),
             QString());
        return std::nullopt;
    }
    // A library's data folder: a copy there could take that library's place.
    const QString library = DataFolderLibrary(LibrariesInFolder(host.fileOps(), *f));
    if (!library.isEmpty()) {
        warn(p, DataFolderAsBackupFolderText(QDir::toNativeSeparators(*f), library, true),
             QString());
        return std::nullopt;
    }
    const QStorageInfo chosen(*f), daten(host.globals().DatenPfad);
    if (chosen.isValid() && daten.isValid() && chosen.device() == daten.device() &&
        chosen.rootPath() == daten.rootPath())
        warn(p,
             QStringLiteral("Sie haben dasselbe Laufwerk wie für normales Speichern gewählt.\r"
                            "Für den Fall eines Festplattendefekts bringt dies kaum zusätzliche "
                            "Sicherheit.\r\rIhre Auswahl wird dennoch akzeptiert."),
             QString());
    return TGlobals::AddBackslash(*f);
}

bool SamePath(const QString &a, const QString &b) {
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() || !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) ==
           QDir::cleanPath(QDir::fromNativeSeparators(b));
}

OptChOk ApplyOptCh(OptionsHost &host, OptChWerte &w, OptChAnsicht *ansicht) {
    TGlobals &g = host.globals();
    TPasswoerter &pw = host.passwoerter();
    Prompts &prompts = host.prompts();
    QString feld;
    if (const QString fehler = OptChLimitFehler(g, w, &feld); !fehler.isEmpty()) {
        warn(prompts, fehler);
        if (ansicht)
            ansicht->fehlerFeld = feld;
        return OptChOk::Refused;
    }
    bool changed = false, gradeChanged = false, formatChanged = false, newFile = false,
         opened = false;

    // 1. and 2. the backup chains: the data-file controller renames their
    // files (and deletes those it may), which waits while another program
    // has the library open.
    if (w.UpDown1 != g.BkC || w.UpDown2 != g.BkH) {
        if (host.files().ResizeBackupChains(w.UpDown1, w.UpDown2)) {
            changed = true;
        } else {
            w.UpDown1 = g.BkC;
            w.UpDown2 = g.BkH;
        }
    }
    // 3. borrower-number length
    if (w.UpDown3 != g.SNL) {
        g.SNL = quint8(w.UpDown3);
        g.SetSchuelerNrFormat();
        changed = true;
    }
    // 4. smallest imported number
    if (w.UpDown4 != int(g.MinSch)) {
        g.MinSch = quint16(w.UpDown4);
        changed = true;
    }
    // 5. signature sort
    if (w.CB_SortZ != g.NumericSignatureSort) {
        g.NumericSignatureSort = w.CB_SortZ;
        changed = true;
        g.SortBuchliste();
        host.bookSetsResorted();
    }
    // 6. the data file. An unchanged name is left alone, whether or not its
    // file exists yet (a new installation, a library declined at start): only
    // a name chosen with BtnFile asks for a library.
    const QString name = w.Edit1.trimmed();
    if (!name.isEmpty() && (w.NewDefaultFile || !SamePath(name, g.DataFilePath))) {
        // One data folder, one library open: a new one is not made beside
        // one another program has open, an existing one there is opened
        // with a warning. This run's own library is no other: a new one
        // takes its place. A name whose backups would be another library's
        // is refused.
        const bool exists = isFile(host.fileOps(), name);
        const bool makesNew = !exists && w.NewDefaultFile && !g.Testphase;
        const QString sameBase =
            exists || makesNew ? LibraryOfSameBase(host.fileOps(), name) : QString();
        const QStringList others =
            (exists || makesNew) && sameBase.isEmpty()
                ? host.files().LibrariesOpenElsewhere(QFileInfo(name).absolutePath(), name)
                : QStringList();
        if (!sameBase.isEmpty())
            warn(prompts, SameBaseText(name, sameBase));
        else if (!others.isEmpty())
            warn(prompts, OneLibraryPerFolderText(name, others, makesNew));
        if (!sameBase.isEmpty() || (makesNew && !others.isEmpty())) {
            // refused: the settings stay as they are
        } else if (exists) {
            // The other entries of this Ok still apply to the file opened.
            opened = openExisting(host, name);
            changed = changed || opened;
        } else if (w.NewDefaultFile && g.Testphase) {
            testphaseKeineNeueDatei(prompts);
        } else if (w.NewDefaultFile) {
            newFile = makeNew(host, name);
            changed = changed || newFile;
        } else {
            warn(prompts, QStringLiteral("Die Büchereidatei\r") + name +
                              QStringLiteral("\rwurde nicht gefunden (ist z.B. ein Netzlaufwerk "
                                             "nicht verbunden?).\rDie Einstellungen zur "
                                             "Büchereidatei bleiben unverändert."));
        }
    }
    // 7. and 8. the folders
    changed |= takeFolder(host.fileOps(), w.Edit2, g.ImportPfad);
    changed |= takeFolder(host.fileOps(), w.Edit3, g.SichrgPfad);
    // 9. the start password, stored at once
    std::optional<QString> start;
    if (w.Edit7 != kStartPasswortPlatzhalter)
        start = w.Edit7;
    const bool startSet = start ? !start->isEmpty() : !pw.ProgrammstartPasswort.IsEmpty();
    if (pw.ChefPasswort.IsEmpty() && startSet) {
        prompts.message({QStringLiteral("Richten Sie erst ein Chef-Passwort ein, bevor Sie ein "
                                        "Programmstart-Passwort festlegen.\rIhr "
                                        "Programmstart-Passwort bleibt bis dahin leer!"),
                         QStringLiteral("Aufgemerkt:"), MsgIcon::Information, MsgButtons::Ok,
                         MsgButton::None});
        w.Edit7.clear();
        start = QString();
    }
    if (start && !(start->isEmpty() ? pw.ProgrammstartPasswort.IsEmpty()
                                    : pw.ProgrammstartPasswort.Matches(*start))) {
        const TPasswort neu = TPasswort::Neu(*start, pw.Iterationen);
        if (WritePasswort(host.settingsStore(), PasswortArt::Programmstart, neu, &prompts))
            pw.ProgrammstartPasswort = neu;
    }
    // 10. which commands ask for the administrator password
    if (w.Ch1 != g.PwV || w.Ch2 != g.PwL || w.Ch3 != g.PwB) {
        g.PwV = w.Ch1;
        g.PwL = w.Ch2;
        g.PwB = w.Ch3;
        changed = true;
    }
    // 11. signature format (only while there are no book sets)
    if ((w.RGSig == 1) != g.ShortSignatureMode && g.Buchliste.IsEmpty()) {
        g.ShortSignatureMode = w.RGSig == 1;
        changed = true;
        formatChanged = true;
    }
    // 12. the grade range
    if (w.UpDownJGA != g.JgStart) {
        g.JgStart = w.UpDownJGA;
        changed = true;
        gradeChanged = true;
    }
    if (w.UpDownJGE != g.JgEnde) {
        g.JgEnde = w.UpDownJGE;
        changed = true;
        gradeChanged = true;
    }
    // 13. the number counter (part of the data file)
    if (w.CB_neueSNR == g.NummerZaehlerAus) {
        g.NummerZaehlerAus = !w.CB_neueSNR;
        changed = true;
        g.Modified = true;
    }
    // 14. the settings
    if (changed) {
        g.SetNummernFormate();
        if (!WriteOptionSettings(host.settingsStore(), g,
                                 {"BkC", "BkH", "JgStart", "JgEnde", "DefName", "DatenPfad",
                                  "ImportPfad", "SichrgPfad", "SNL", "ScaYZ", "MinSch", "PwV",
                                  "PwL", "PwB"}))
            ReportSettingsNotStored(prompts, kCaption);
    }
    // 15. switches for this run. The test phase keeps nothing of what is
    // tried in it, so what is pending is saved first; while that fails, the
    // test phase does not begin.
    g.VersetzungImmer = w.C1;
    if (w.C2 && !g.Testphase && g.Modified) {
        host.files().SaveWithBackups();
        if (g.Modified) {
            warn(prompts, QStringLiteral("Die aktuellen Daten konnten nicht gespeichert werden.\r"
                                         "Die Testphase wird deshalb nicht eingeschaltet: In "
                                         "der Testphase wird nichts gespeichert, die bisherigen "
                                         "Änderungen gingen verloren."));
            w.C2 = false;
        }
    }
    g.Testphase = g.Testphase || w.C2;
    g.NummerSperreAus = w.CB9;
    // 16. - 18. the window follows
    if (g.Testphase)
        host.showTestphase();
    if (gradeChanged)
        host.gradeRangeChanged();
    if (formatChanged)
        host.signatureFormatChanged();
    // 19. a new file: the dialog stays open for its signature format
    if (newFile) {
        w = LoadOptCh(host, ansicht);
        if (ansicht)
            ansicht->startPage = OptChPage::Exemplarbezeichnung;
        return OptChOk::StayOpen;
    }
    // Another file opened: the controls follow it, as on activation.
    if (opened)
        w = LoadOptCh(host, ansicht);
    return OptChOk::Close;
}
