/*
 * Shows message boxes, file and folder dialogs and a password prompt with Qt. setUpBox turns a
 * MessageRequest into a QMessageBox with German button labels and with default and escape buttons.
 * mapResult and escapeAnswer turn the outcome back into a MsgButton. File dialogs use Qt's own
 * dialog, fed by nameFilters and by a proxy that hides "~$" markers. m_lastFolders remembers the
 * last folder for each kind of file, so later dialogs of that kind start there. Each dialog's
 * parent is m_parent or else the active window.
 */
#include "platform/gui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTimer>

namespace {
struct ButtonText {
    QMessageBox::StandardButton button;
    const char16_t *text;
};

// The order matters: setUpBox falls back to the first button as the default. The line after the
// switch handles values outside the enum.
QList<QMessageBox::StandardButton> buttonsOf(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok:
        return {QMessageBox::Ok};
    case MsgButtons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgButtons::RetryCancel:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    case MsgButtons::AbortRetryIgnore:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    }
    return {QMessageBox::Ok};
}

// '&' marks the keyboard shortcut letter. Cancel and Abort share the word "Abbrechen" but remain
// different buttons.
QString germanText(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Cancel:
        return QStringLiteral("Abbrechen");
    case QMessageBox::Yes:
        return QStringLiteral("&Ja");
    case QMessageBox::No:
        return QStringLiteral("&Nein");
    case QMessageBox::Retry:
        return QStringLiteral("&Wiederholen");
    case QMessageBox::Abort:
        return QStringLiteral("&Abbrechen");
    case QMessageBox::Ignore:
        return QStringLiteral("&Ignorieren");
    default:
        return QString();
    }
}

// None gives NoButton. Since NoButton is never among the buttons added, setUpBox then picks the
// first one.
QMessageBox::StandardButton toStandard(MsgButton b) {
    switch (b) {
    case MsgButton::Ok:
        return QMessageBox::Ok;
    case MsgButton::Cancel:
        return QMessageBox::Cancel;
    case MsgButton::Abort:
        return QMessageBox::Abort;
    case MsgButton::Retry:
        return QMessageBox::Retry;
    case MsgButton::Ignore:
        return QMessageBox::Ignore;
    case MsgButton::Yes:
        return QMessageBox::Yes;
    case MsgButton::No:
        return QMessageBox::No;
    case MsgButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toIcon(MsgIcon i) {
    switch (i) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Leaves out the "~$" marker a program puts beside a library it has open
// ("~$Biblioth.bd"): it is no library, yet matches "*.bd". Folders stay.
// Sorting stays the file model's own (folders first, numbers by value).
class WithoutOpenMarkers : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Sorting goes to the source model, so the dialog keeps the file model's order instead of the
    // proxy's own.
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }

protected:
    // A source that is not a file-system model keeps every row. Folders are kept even when named
    // "~$…".
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QModelIndex i = files->index(row, 0, parent);
        return files->isDir(i) || !files->fileName(i).startsWith(QStringLiteral("~$"));
    }
};
} // namespace

// Any other button, such as NoButton, is read as Cancel.
MsgButton QtPrompts::mapResult(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return MsgButton::Ok;
    case QMessageBox::Cancel:
        return MsgButton::Cancel;
    case QMessageBox::Yes:
        return MsgButton::Yes;
    case QMessageBox::No:
        return MsgButton::No;
    case QMessageBox::Retry:
        return MsgButton::Retry;
    case QMessageBox::Abort:
        return MsgButton::Abort;
    case QMessageBox::Ignore:
        return MsgButton::Ignore;
    default:
        return MsgButton::Cancel;
    }
}

// The answer a box gives when it is dismissed. YesNo has no Cancel, so it gives No. OkCancel,
// YesNoCancel and RetryCancel give Cancel. Each button set gets one of its own buttons.
MsgButton QtPrompts::escapeAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgButton::Ok; // the only answer there is
    case MsgButtons::YesNo:
        return MsgButton::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgButton::Abort;
    default:
        return MsgButton::Cancel;
    }
}

// "\r\n" is replaced first so the pair gives one line break, not two: "a\r\nb\rc" becomes
// "a\nb\nc".
QString QtPrompts::displayText(const QString &text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

void QtPrompts::setUpBox(QMessageBox &box, const MessageRequest &req,
                         const QString &applicationTitle) {
    // As plain text, a '<' in a message is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(req.text));
    // The caption comes first, then the given application title, then the application's display
    // name.
    const QString title =
        applicationTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : applicationTitle;
    box.setWindowTitle(req.caption.isEmpty() ? title : req.caption);
    box.setIcon(toIcon(req.icon));
    const auto buttons = buttonsOf(req.buttons);
    for (auto b : buttons) {
        box.addButton(b);
        // button(b) exists only after addButton, so the label is set afterwards.
        box.button(b)->setText(germanText(b));
    }
    QMessageBox::StandardButton def = toStandard(req.defaultButton);
    // A default that is not offered, such as Yes on an OK box, falls back to the first button.
    if (!buttons.contains(def))
        def = buttons.first();
    box.setDefaultButton(def);
    box.setEscapeButton(box.button(toStandard(escapeAnswer(req.buttons))));
}

MsgButton QtPrompts::message(const MessageRequest &req) {
    QMessageBox box(m_parent ? m_parent : QApplication::activeWindow());
    setUpBox(box, req, m_title);
    // Once it is up: in front, also of a window that stays on top.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    auto *clicked = box.clickedButton();
    // A box closed without any clicked button answers as Escape would.
    if (!clicked)
        return escapeAnswer(req.buttons);
    return mapResult(box.standardButton(clicked));
}

// Turns a filter of the form "desc|pattern|desc|pattern" into Qt's "desc (patterns)", with ';'
// becoming a space: "Text|*.txt;*.csv" gives "Text (*.txt *.csv)". A description that already
// shows its pattern is kept as it is. A trailing odd part is dropped.
QStringList QtPrompts::nameFilters(const QString &filter) {
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(u';', u' ');
        if (desc.contains(u'(' + pattern + u')'))
            out << desc;
        else
            out << desc + QStringLiteral(" (") + pattern + u')';
    }
    return out;
}

// Where a dialog without a given folder starts: the folder last used for the
// same kind of file, else the user's documents folder.
QString QtPrompts::startFolder(const FileRequest &req) const {
    // A given initial folder is used even if it does not exist.
    if (!req.initialDir.isEmpty())
        return req.initialDir;
    const QString last = m_lastFolders.value(kindOf(req));
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder if there is one, else the home folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString QtPrompts::kindOf(const FileRequest &req) {
    // The key is the lower-cased default extension, so "BD" and "bd" share one folder. With no
    // extension, the whole filter text is the key.
    return req.defaultExt.isEmpty() ? req.filter : req.defaultExt.toLower();
}

// Qt's own file dialog, not the desktop's: its texts come from Qt's German
// translation and the labels set here are shown as set.
std::optional<QString> QtPrompts::fileDialog(const FileRequest &req, bool save) {
    QFileDialog dlg(m_parent ? m_parent : QApplication::activeWindow(), req.title,
                    startFolder(req));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The proxy is a child of the dialog and is freed with it.
    dlg.setProxyModel(new WithoutOpenMarkers(&dlg));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open with mustExist false also accepts a name that does not exist.
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (req.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    const QStringList filters = nameFilters(req.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1 and is clamped. With two filters, 0 selects the first and 5
        // selects the second.
        dlg.selectNameFilter(
            filters.value(qBound(0, req.filterIndex - 1, int(filters.size()) - 1)));
    }
    if (!req.defaultExt.isEmpty())
        dlg.setDefaultSuffix(req.defaultExt);
    if (!req.overwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!req.fileName.isEmpty())
        dlg.selectFile(req.fileName);
    if (!req.acceptLabel.isEmpty())
        dlg.setLabelText(QFileDialog::Accept, req.acceptLabel);
    if (!req.folderLabel.isEmpty())
        dlg.setLabelText(QFileDialog::LookIn, req.folderLabel);
    // Cancelling returns nothing and leaves the remembered folder unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dlg.selectedFiles().first();
    // Kept in memory for this object's lifetime only.
    m_lastFolders.insert(kindOf(req), QFileInfo(chosen).absolutePath());
    return chosen;
}

std::optional<QString> QtPrompts::openFile(const FileRequest &req) {
    return fileDialog(req, false);
}

std::optional<QString> QtPrompts::saveFile(const FileRequest &req) {
    return fileDialog(req, true);
}

// The folder dialog: folders only, the prompt under the folder view, the new-folder
// button only where a new folder may be made, shown at (150, 50).
std::optional<QString> QtPrompts::chooseFolder(const QString &caption, const QString &start,
                                               const QString &prompt, bool allowNewFolder) {
    QFileDialog dlg(m_parent ? m_parent : QApplication::activeWindow(), caption, start);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // ReadOnly leaves out the new-folder button.
    dlg.setOption(QFileDialog::ReadOnly, !allowNewFolder);
    if (!prompt.isEmpty()) {
        // The prompt is shown only when the dialog's layout is a grid. It goes into a new bottom
        // row spanning every column.
        if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout())) {
            auto *label = new QLabel(displayText(prompt), &dlg);
            label->setObjectName(QStringLiteral("FolderPrompt"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    // The dialog is placed before exec, so it opens at this position.
    dlg.move(150, 50);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtPrompts::password(const QString &caption, const QString &prompt) {
    QInputDialog dlg(m_parent ? m_parent : QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(displayText(prompt));
    dlg.setTextEchoMode(QLineEdit::Password);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field gives an empty string, not nothing.
    return dlg.textValue();
}
