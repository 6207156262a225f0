// Qt's own dialogs as the program shows them: with Qt's German texts loaded
// the way the program loads them at start, the file and folder dialogs, the
// page set-up and the input box show no English and no stray "&"; a save
// dialog without a given folder starts where the user keeps such files; the
// file dialogs do not list the marker of a library open in a program.

#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtTranslations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Qt's German texts for the length of a test.
struct GermanQt {
    explicit GermanQt(const QString &programDir = QCoreApplication::applicationDirPath())
        : translator(InstallQtTranslations(programDir)) {}
    ~GermanQt() {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    QTranslator *translator;
};

// Every text the user can see in a dialog, with where it is.
QStringList VisibleTexts(QWidget *dlg) {
    QStringList out{QStringLiteral("title: ") + dlg->windowTitle()};
    for (QLabel *l : dlg->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(dlg))
            continue;
        // A label without a buddy shows its "&" as it is.
        out << (l->buddy() ? QStringLiteral("label: ") + QString(l->text()).remove(u'&')
                           : QStringLiteral("label: ") + l->text());
    }
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(dlg))
            continue;
        out << QStringLiteral("button: ") + QString(b->text()).remove(u'&');
        if (!b->toolTip().isEmpty())
            out << QStringLiteral("tip: ") + b->toolTip();
    }
    for (QComboBox *c : dlg->findChildren<QComboBox *>())
        if (c->isVisibleTo(dlg))
            for (int i = 0; i < c->count(); ++i)
                out << QStringLiteral("choice: ") + c->itemText(i);
    for (QAbstractItemView *v : dlg->findChildren<QAbstractItemView *>()) {
        if (!v->isVisibleTo(dlg) || !v->model())
            continue;
        const QAbstractItemModel *m = v->model();
        for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
            out << QStringLiteral("column: ") + m->headerData(c, Qt::Horizontal).toString();
        if (v->objectName() == QLatin1String("sidebar"))
            for (int r = 0; r < m->rowCount(); ++r)
                out << QStringLiteral("place: ") + m->index(r, 0).data().toString();
    }
    return out;
}

// The English of Qt's dialogs, as whole words.
const QRegularExpression kEnglish(
    QStringLiteral("\\b(Look in|Files of type|File name|Directory|Directories|Size|Type|Date "
                   "Modified|Save As|Save|Open|Cancel|Choose|Find Directory|Back|Forward|Parent "
                   "Directory|Create New Folder|List View|Detail View|Page Setup|Paper|Portrait|"
                   "Landscape|Width|Height|My Computer)\\b"));

void ExpectGerman(const QStringList &texts, const char *dialog) {
    for (const QString &t : texts) {
        EXPECT_FALSE(kEnglish.match(t).hasMatch()) << dialog << ": " << t.toStdString();
        EXPECT_FALSE(t.contains(u'&')) << dialog << ": " << t.toStdString();
    }
}

// Runs `look` on the modal dialog that `open` brings up, then closes it.
template <class Dialog>
void WhileUp(const std::function<void()> &open, const std::function<void(Dialog *)> &look) {
    bool seen = false;
    QTimer::singleShot(50, [&] {
        auto *dlg = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        look(dlg);
        dlg->reject();
    });
    open();
    EXPECT_TRUE(seen);
}

// The names a view shows in its folder, in its order; with `read` the names
// the dialog's file model itself has read there (before any proxy).
QStringList Names(const QAbstractItemView *view, bool read = false) {
    const QAbstractItemModel *m = view->model();
    QModelIndex root = view->rootIndex();
    if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(m); proxy && read) {
        root = proxy->mapToSource(root);
        m = proxy->sourceModel();
    }
    QStringList out;
    for (int r = 0; r < m->rowCount(root); ++r)
        out << m->index(r, 0, root).data().toString();
    return out;
}

} // namespace

TEST(QtDialogs, FileAndFolderDialogsSpeakGerman) {
    GermanQt german;
    ASSERT_NE(german.translator, nullptr) << "Qt's German translations are missing";
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Listen"));
    QtPrompts prompts;

    FileRequest pdf;
    pdf.title = QStringLiteral("Ausdruck als PDF-Datei speichern");
    pdf.initialDir = dir.path();
    pdf.fileName = QStringLiteral("Inventur.pdf");
    pdf.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*");
    pdf.defaultExt = QStringLiteral("pdf");
    WhileUp<QFileDialog>([&] { prompts.saveFile(pdf); },
                         [](QFileDialog *d) { ExpectGerman(VisibleTexts(d), "save"); });

    FileRequest backup; // "Sicherungskopie auf Datenträger ...": no title of its own
    backup.initialDir = dir.path();
    backup.filter = QStringLiteral("Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
    backup.defaultExt = QStringLiteral("bd");
    WhileUp<QFileDialog>([&] { prompts.saveFile(backup); },
                         [](QFileDialog *d) {
                             EXPECT_EQ(d->windowTitle(), QStringLiteral("Speichern unter"));
                             ExpectGerman(VisibleTexts(d), "backup");
                         });

    FileRequest open = backup;
    open.title = QStringLiteral("Büchereidatei öffnen");
    open.mustExist = true;
    WhileUp<QFileDialog>([&] { prompts.openFile(open); },
                         [](QFileDialog *d) { ExpectGerman(VisibleTexts(d), "open"); });

    // The labels the options dialog sets on purpose stay as set.
    FileRequest dataFile = open;
    dataFile.acceptLabel = QStringLiteral("OK");
    dataFile.folderLabel = QStringLiteral("Ordner:");
    WhileUp<QFileDialog>([&] { prompts.openFile(dataFile); },
                         [](QFileDialog *d) {
                             const QStringList texts = VisibleTexts(d);
                             EXPECT_TRUE(texts.contains(QStringLiteral("label: Ordner:")))
                                 << texts.join(u'\n').toStdString();
                             EXPECT_TRUE(texts.contains(QStringLiteral("button: OK")));
                             ExpectGerman(texts, "data file");
                         });

    WhileUp<QFileDialog>(
        [&] {
            prompts.chooseFolder(QStringLiteral("Ordner für Import"), dir.path(),
                                 QStringLiteral("Legen Sie hier den gewünschten Pfad fest."), true);
        },
        [](QFileDialog *d) {
            d->findChild<QAbstractButton *>(QStringLiteral("detailModeButton"))->click();
            ExpectGerman(VisibleTexts(d), "folder");
        });
}

TEST(QtDialogs, PageSetupAndInputBoxSpeakGerman) {
    GermanQt german;
    ASSERT_NE(german.translator, nullptr);
    QPrinter printer;
    QPageSetupDialog setup(&printer);
    EXPECT_EQ(setup.windowTitle(), QStringLiteral("Seite einrichten"));
    setup.show();
    ExpectGerman(VisibleTexts(&setup), "page setup");
    setup.hide();

    // The comment editor of the course desk's correction.
    QInputDialog input;
    input.setWindowTitle(QStringLiteral("Kommentar bearbeiten"));
    input.setLabelText(QStringLiteral("Kommentar für Exemplar 004"));
    input.show();
    const QStringList texts = VisibleTexts(&input);
    EXPECT_TRUE(texts.contains(QStringLiteral("button: Abbrechen")))
        << texts.join(u'\n').toStdString();
    ExpectGerman(texts, "input");
}

// A deployed program brings Qt's translations in a folder beside itself.
TEST(QtDialogs, TranslationsBesideTheProgramComeFirst) {
    QTemporaryDir program;
    const QString bundled = program.filePath(QStringLiteral("translations"));
    ASSERT_TRUE(QDir().mkpath(bundled));
    ASSERT_TRUE(QFile::copy(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                QStringLiteral("/qtbase_de.qm"),
                            bundled + QStringLiteral("/qtbase_de.qm")));
    EXPECT_EQ(QtTranslationFolders(program.path()).value(0), bundled);
    GermanQt german(program.path());
    ASSERT_NE(german.translator, nullptr);
    EXPECT_EQ(german.translator->filePath(), bundled + QStringLiteral("/qtbase_de.qm"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
}

// A save dialog without a folder of its own starts in the user's documents
// folder, later in the folder last used for that kind of file.
TEST(QtDialogs, SaveWithoutFolderStartsInDocumentsThenWhereTheLastFileWent) {
    QtPrompts prompts;
    FileRequest pdf;
    pdf.fileName = QStringLiteral("Ausleihliste.pdf");
    pdf.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*");
    pdf.defaultExt = QStringLiteral("pdf");
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        documents = QDir::homePath();
    ASSERT_NE(QDir(documents).canonicalPath(), QDir::current().canonicalPath());
    WhileUp<QFileDialog>([&] { prompts.saveFile(pdf); },
                         [&](QFileDialog *d) {
                             EXPECT_EQ(d->directory().canonicalPath().toStdString(),
                                       QDir(documents).canonicalPath().toStdString());
                         });

    QTemporaryDir dir;
    bool seen = false;
    QTimer::singleShot(50, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        d->setDirectory(dir.path());
        d->selectFile(dir.filePath(QStringLiteral("Ausleihliste.pdf")));
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_EQ(prompts.saveFile(pdf), dir.filePath(QStringLiteral("Ausleihliste.pdf")));
    ASSERT_TRUE(seen);
    WhileUp<QFileDialog>([&] { prompts.saveFile(pdf); },
                         [&](QFileDialog *d) {
                             EXPECT_EQ(d->directory().canonicalPath().toStdString(),
                                       QDir(dir.path()).canonicalPath().toStdString());
                         });
    // Another kind of file still starts in the documents folder.
    FileRequest sql;
    sql.filter = QStringLiteral("MySQL (*.sql)|*.sql|Alle Dateien (*.*)|*.*");
    sql.defaultExt = QStringLiteral("sql");
    WhileUp<QFileDialog>([&] { prompts.saveFile(sql); },
                         [&](QFileDialog *d) {
                             EXPECT_EQ(d->directory().canonicalPath().toStdString(),
                                       QDir(documents).canonicalPath().toStdString());
                         });
}

// While a program has Biblioth.bd open, "~$Biblioth.bd" lies beside it: no
// file dialog lists it, whatever the filter; a folder so named and the
// backups stay, folders still come first.
TEST(QtDialogs, FileDialogsDoNotListTheMarkerOfAnOpenLibrary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"Biblioth.bd", "~$Biblioth.bd", "Biblioth.~01"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("~$Archiv")));

    const struct {
        const char *what;
        bool save;
        int filterIndex;
        QStringList listed; // folders first, then the files in any order
    } cases[] = {
        {"open library", false, 1, {"~$Archiv", "Biblioth.bd"}},
        {"open, all files", false, 2, {"~$Archiv", "Biblioth.bd", "Biblioth.~01"}},
        {"save backup", true, 1, {"~$Archiv", "Biblioth.bd"}},
    };
    QtPrompts prompts;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest req;
        req.initialDir = dir.path();
        req.filter = QStringLiteral("Büchereidatei (*.bd)|*.bd|Alle Dateien (*.*)|*.*");
        req.filterIndex = c.filterIndex;
        req.defaultExt = QStringLiteral("bd");
        req.mustExist = !c.save;
        QStringList expected = c.listed;
        std::sort(expected.begin() + 1, expected.end());
        WhileUp<QFileDialog>(
            [&] { c.save ? prompts.saveFile(req) : prompts.openFile(req); },
            [&](QFileDialog *d) {
                auto *view = d->findChild<QAbstractItemView *>(QStringLiteral("listView"));
                ASSERT_NE(view, nullptr);
                // The folder is read in the background: wait until the marker has
                // been read and the view shows what it should.
                const auto shown = [&] {
                    QStringList names = Names(view);
                    std::sort(names.begin() + qMin(1, int(names.size())), names.end());
                    return names;
                };
                (void)QTest::qWaitFor(
                    [&] {
                        return Names(view, true).contains(QStringLiteral("~$Biblioth.bd")) &&
                               shown() == expected;
                    },
                    5000);
                ASSERT_TRUE(Names(view, true).contains(QStringLiteral("~$Biblioth.bd")))
                    << "the folder was not read";
                EXPECT_EQ(shown().join(u'|').toStdString(), expected.join(u'|').toStdString());
            });
    }
}
