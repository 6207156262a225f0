/*
 * Carries out the export menu commands and the update check on top of Prompts, FileOps and the
 * settings store. The MySQL dump and the text export each ask first, let the user pick a file or
 * folder, build the content in memory and write it through writeOrReport. That method reports a
 * failed write itself and returns false, and the text export stops at the first failure. The
 * update check reads the server address from the settings, guards against re-entry while it waits,
 * and shows the verdict.
 */
#include "settings/ExportCommands.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "records/Globals.h"
#include "records/RegFunc.h"
#include "settings/SqlDump.h"
#include "settings/TextExport.h"
#include "settings/UpdateCheck.h"

#include <QDir>
#include <QFileInfo>

bool ExportCommands::writeOrReport(const QString &path, const QByteArray &bytes) {
    // The failure is reported here once, with the path in native separators, so callers only
    // decide whether to go on.
    if (WriteFileSafely(m_ops, path, bytes))
        return true;
    m_prompts.info(QStringLiteral("Die Datei \"") + QDir::toNativeSeparators(path) +
                       QStringLiteral("\" konnte nicht geschrieben werden."),
                   QString(), MsgIcon::Error);
    return false;
}

void ExportCommands::MySQLDump1Click() {
    if (m_prompts.ask(SqlDumpQuestion(), QStringLiteral("EXPORT in MySQL-Syntax"), MsgButtons::YesNo) !=
        MsgButton::Yes)
        return;
    FileRequest req;
    req.title = QStringLiteral("Speichern für MySQL");
    req.filter = QStringLiteral("MySQL (*.sql)|*.sql|Alle Dateien (*.*)|*.*");
    req.filterIndex = 1;
    req.defaultExt = QStringLiteral("sql");
    req.overwritePrompt = true;
    const std::optional<QString> file = m_prompts.saveFile(req);
    // An empty name is treated like a cancel.
    if (!file || file->isEmpty())
        return;
    // The dump is stamped with the program version and the current time from m_g's clock.
    writeOrReport(*file, BuildSqlDump(m_g, m_g.VersionString, m_g.clock().now()));
}

bool ExportCommands::mayWrite(const QString &path) {
    // A file that does not exist yet is written without asking; answering No skips only that
    // table, and the export goes on.
    if (!m_ops.exists(path))
        return true;
    return m_prompts.ask(QStringLiteral("Soll die bestehende Datei ") + QFileInfo(path).fileName() +
                             QStringLiteral(" überschrieben werden?"),
                         QStringLiteral("Überschreiben?"), MsgButtons::YesNo) == MsgButton::Yes;
}

void ExportCommands::DExpClick() {
    const QString question = QStringLiteral(
        "Der Datenexport ist für den Fall vorgesehen, dass Sie Ihre Bücher- und Schülerdaten mit "
        "einem anderen Programm verwalten möchten. Mit diesem Export haben Sie die Chance, "
        "eventuell dann nicht alle Daten von Hand neu eingeben zu müssen. Der Export liefert "
        "folgende Tabellen im Textformat:\r\rSchülertabelle\rBuchsatztabelle\rExemplartabellen "
        "für jeden Buchsatz\r\rWir wünschen Ihnen, dass Sie beim Umsteigen auf ein anderes System "
        "diese exportierten Daten nutzen können!\rMöchten Sie diesen Export jetzt vornehmen?");
    if (m_prompts.ask(question, QStringLiteral("EXPORT in Form vieler Tabellen"), MsgButtons::YesNo) !=
        MsgButton::Yes)
        return;
    const QString caption = QStringLiteral("DatenExport");
    const QString prompt = QStringLiteral("Wählen Sie den Ordner für die Textdateien.");
    const std::optional<QString> chosen = m_prompts.chooseFolder(caption, m_g.DatenPfad, prompt, true);
    if (!chosen || chosen->isEmpty())
        return;
    // Every file name below is appended directly to this prefix.
    const QString folder = TGlobals::AddBackslash(*chosen);
    // The year from today's date goes into the two table file names.
    const int year = m_g.clock().today().year();

    const QString persons = folder + PersonsFileName(year);
    if (mayWrite(persons) && !writeOrReport(persons, BuildPersonsTable(m_g)))
        return;
    const QString sets = folder + BookSetsFileName(year);
    if (mayWrite(sets) && !writeOrReport(sets, BuildBookSetsTable(m_g)))
        return;

    // The count shown is every book set in Buchliste, including those later skipped for an invalid
    // signature.
    if (m_prompts.ask(QStringLiteral("Es werden jetzt die ") + QString::number(m_g.Buchliste.Count()) +
                          QStringLiteral(" Dateien für die Exemplare der Buchsätze angelegt.") +
                          QStringLiteral("\rAusgemusterte/verschollene Bücher werden nicht mit "
                                         "exportiert.\r") +
                          QStringLiteral("Auf ausreichende Festplattenkapazität für diesen Vorgang "
                                         "prüft das Programm nicht!"),
                      QStringLiteral("Rückfrage..."), MsgButtons::OkCancel) != MsgButton::Ok)
        return;

    QStringList skipped;
    // Counts skipped sets too, so each table gets its set's 1-based position in Buchliste.
    int position = 0;
    for (const auto &b : m_g.Buchliste) {
        ++position;
        // File and folder names come from the signature: only a sound one is used.
        if (!IsValidSignatur(b->Signatur)) {
            skipped << b->Signatur;
            continue;
        }
        // Tables go into a subfolder named by the signature's first two characters; if that folder
        // neither exists nor can be made, the table lands in the chosen folder itself.
        const QString sub = folder + b->Signatur.left(2);
        QString file = folder + b->Signatur + QStringLiteral(".txt");
        if (QFileInfo(sub).isDir() || QDir().mkdir(sub))
            file = TGlobals::AddBackslash(sub) + b->Signatur + QStringLiteral(".txt");
        // Stops at the first failed table, and the list of skipped sets is then not shown.
        if (!writeOrReport(file, BuildCopiesTable(m_g, position, *b)))
            return;
    }
    if (!skipped.isEmpty())
        m_prompts.info(QStringLiteral("Für diese Buchsätze wurde keine Exemplartabelle angelegt, "
                                      "weil ihre Signatur ungültig ist:\r") +
                           skipped.join(QStringLiteral(", ")),
                       QString(), MsgIcon::Warning);
}

void ExportCommands::Version1Click() {
    // The windows keep handling events while the check waits: a second check
    // started meanwhile (by a timer, say) is passed over.
    if (m_checking)
        return;
    // The settings value replaces the default address only when the key opens; the default is also
    // passed as the fallback for a missing value.
    QString url = DefaultUpdateUrl();
    RegKey key;
    if (RegOpenKeyRead(key, m_settings, RegKeyPath()))
        url = RegReadString(key, QString::fromLatin1(kUpdateUrlSetting), url);
    QString text;
    {
        m_checking = true;
        if (waiting)
            waiting(true);
        // The destructor clears the busy state and the guard on every way out of the block, also
        // if the fetch throws.
        struct Done {
            ExportCommands *c;
            ~Done() {
                if (c->waiting)
                    c->waiting(false);
                c->m_checking = false;
            }
        } done{this};
        // The injected fetch is used when set; otherwise HttpGetText with the configured request
        // limits.
        text = fetch ? fetch(url) : HttpGetText(url, http);
    }
    // The verdict is built from whatever text came back, an empty one included.
    m_prompts.info(UpdateCheckMessage(text, m_g.VersionString));
}
