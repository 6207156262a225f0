/*
 * Shows the chosen pupil file in a table and lets the user map its columns onto the import fields
 * by dragging between the field list LBFelder and the panels P0 to P4. Each showing reloads
 * FileName through ImportModel, fills the table and the panels, and tries to restore the previous
 * mapping when the first line holds field names. Every drag carries a DragSource packed into a
 * private MIME type. The event filter on the list viewport and on the panels routes presses, drags
 * and drops to the DragOver and DragDrop handlers, which change the model and then redraw
 * everything from it. m_busy makes the radio handlers ignore changes the code makes itself, Ok
 * hands the model to RunImportOk, and RunSchuelerImport wraps the dialog in a file-choice loop.
 */
#include "settings/UImport.h"

#include "settings/UDublettenWahl.h"
#include "ui_UImport.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>

namespace {
// This is the format of the drag payload. decodeSource rejects any drag without it, so drags that
// did not start in this dialog are never accepted.
const QString kMime = QStringLiteral("application/x-lqt-importfeld");

const QString kInstructions = QStringLiteral(
    "Klicken Sie links in der Liste jeweils das geeignete Feld der Datenbank an.\rZiehen Sie es mit gedrückter "
    "Maustaste in das entsprechende Feld für die Schülerdaten.");

// Label texts keep the program's "\r" line breaks; a QLabel breaks at "\n".
QString forLabel(QString s) { return s.replace(u'\r', u'\n'); }

// Packs a drag source as one letter and a number: list row 3 becomes "L3" and panel 2 becomes
// "P2".
QString encodeSource(const TFImport::DragSource &s) {
    return (s.fromList ? QStringLiteral("L") : QStringLiteral("P")) + QString::number(s.index);
}

// Reverses encodeSource. It gives nullopt for missing data, for a tail that is not a number (which
// includes an empty text) and for a first letter other than L or P. The index is not range-checked
// here; the DragOver handlers do that.
std::optional<TFImport::DragSource> decodeSource(const QMimeData *m) {
    if (!m || !m->hasFormat(kMime))
        return std::nullopt;
    const QString t = QString::fromLatin1(m->data(kMime));
    bool ok = false;
    const int i = t.mid(1).toInt(&ok);
    if (!ok || t.isEmpty() || (t[0] != u'L' && t[0] != u'P'))
        return std::nullopt;
    return TFImport::DragSource{t[0] == u'L', i};
}
} // namespace

// Only wires up the controls; nothing is loaded until the dialog is shown.
TFImport::TFImport(TGlobals &g, Prompts &prompts, SettingsStore &store, Help *help, QWidget *parent)
    : QDialog(parent), m_g(g), m_prompts(prompts), m_store(store), m_help(help),
      m_ui(std::make_unique<Ui::TFImport>()) {
    m_ui->setupUi(this);
    // The button ids match the ImportEncoding values and the first-line choice (0 means the first
    // line holds names, 1 means it is data), and RadioGroup1Click and RadioGroup2Click rely on
    // this.
    m_encodingGroup.addButton(m_ui->RadioGroup1Item0, 0);
    m_encodingGroup.addButton(m_ui->RadioGroup1Item1, 1);
    m_encodingGroup.addButton(m_ui->RadioGroup1Item2, 2);
    m_firstLineGroup.addButton(m_ui->RadioGroup2Item0, 0);
    m_firstLineGroup.addButton(m_ui->RadioGroup2Item1, 1);
    connect(&m_encodingGroup, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
    connect(&m_firstLineGroup, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup2Click(id); });
    connect(m_ui->OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(m_ui->CcBtn, &QPushButton::clicked, this, [this] { reject(); });
    // "Neu öffnen" ends the dialog with kResultRetry, and RunSchuelerImport answers that by
    // offering the file choice again.
    connect(m_ui->OpenBtn, &QPushButton::clicked, this, [this] { done(kResultRetry); });
    connect(m_ui->HlpB, &QPushButton::clicked, this, [this] {
        if (m_help)
            m_help->showContext(117);
    });
    // Each tick toggles the hint frame colour, so while the timer runs the frame blinks twice a
    // second.
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The filter goes on the viewport because a list widget's mouse and drop events arrive there,
    // not at the widget itself.
    m_ui->LBFelder->viewport()->installEventFilter(this);
    m_ui->LBFelder->setAcceptDrops(true);
    m_ui->LBFelder->viewport()->setAcceptDrops(true);
    // Panels both start drags and take drops; eventFilter tells them apart from the list through
    // panelIndex.
    for (QLabel *p : {m_ui->P0, m_ui->P1, m_ui->P2, m_ui->P3, m_ui->P4}) {
        p->setAcceptDrops(true);
        p->installEventFilter(this);
    }
}

TFImport::~TFImport() { m_timer.stop(); }

// exec and show send a non-spontaneous show event, so every showing reloads FileName, including
// each repeat in the retry loop.
void TFImport::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) // not when restored from the task bar
        FormActivate();
}

// Stops the blinking when the dialog closes, so no tick repaints a hidden dialog.
void TFImport::hideEvent(QHideEvent *e) {
    m_timer.stop();
    QDialog::hideEvent(e);
}

// m_busy stays true during the reset so the radio handlers return at once. The controls are
// cleared first, so a file that cannot be read or has no lines leaves an empty form rather than
// the previous file.
void TFImport::FormActivate() {
    m_busy = true;
    m_charsetReady = true;
    m_ui->lvDaten->clear();
    m_ui->lvDaten->setColumnCount(1);
    m_ui->lvDaten->setHeaderLabels({QString()});
    setWindowTitle(QStringLiteral("Schülernamen importieren") + QStringLiteral(" aus ") +
                   QFileInfo(FileName).fileName());
    m_ui->RadioGroup1Item1->setChecked(true);
    m_ui->RadioGroup1->setEnabled(true);
    for (QRadioButton *r : {m_ui->RadioGroup1Item0, m_ui->RadioGroup1Item1, m_ui->RadioGroup1Item2})
        r->setEnabled(true);
    m_ui->RadioGroup2Item0->setChecked(true);
    m_ui->LBFelder->clear();
    m_ui->Label5->clear(); // no count of the previous file
    ResetHint();
    m_ui->OkBtn->setEnabled(true);
    m_ui->Label3->setText(forLabel(kInstructions));
    for (int k = 0; k < kImportFieldCount; ++k)
        findChild<QLabel *>(QStringLiteral("L") + QString::number(k))->setText(ImportFieldLabel(k));
    m_ui->Label1->setText(QStringLiteral("Schülerdaten:"));
    for (QLabel *p : {m_ui->P0, m_ui->P1, m_ui->P2, m_ui->P3, m_ui->P4})
        p->clear();

    QByteArray bytes;
    QFile f(FileName);
    // An unreadable file is reported and then loaded as empty bytes, which leads into the no-lines
    // branch below.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    else
        m_prompts.info(QStringLiteral("Die Datei \"") + FileName + QStringLiteral("\" kann nicht gelesen werden."));
    m_model.Load(bytes);
    m_busy = false;
    m_nextFieldIndex = 0;
    // Without lines there is nothing to map, so the panels are redrawn from the empty model and
    // the hint stays cleared.
    if (!m_model.File().hasLines) {
        RefreshFieldPanels();
        return;
    }

    const ImportFile &file = m_model.File();
    // m_charsetReady is false while the detected encoding is shown, so RadioGroup1Click ignores
    // it. When the encoding is certain the whole group is disabled. Otherwise DOS and UTF-8 are
    // offered only if the model allows them, while item 1 stays enabled.
    m_charsetReady = false;
    setEncodingRadio(m_model.Encoding());
    m_ui->RadioGroup1->setEnabled(!file.encodingCertain);
    m_ui->RadioGroup1Item0->setEnabled(file.encodingCertain || file.dosAllowed);
    m_ui->RadioGroup1Item2->setEnabled(file.encodingCertain || file.utf8Allowed);
    m_charsetReady = true;

    fillRows();
    // The first-line radio is set under m_busy so that RadioGroup2Click does not reload the rows
    // that were just filled.
    m_busy = true;
    (m_model.FirstLineIsData() ? m_ui->RadioGroup2Item1 : m_ui->RadioGroup2Item0)->setChecked(true);
    m_busy = false;

    bool restored = false;
    ImportEncoding storedEncoding = m_model.Encoding();
    // A stored mapping is looked up only when the first line holds field names. RestoreMapping can
    // also report the encoding used last time.
    if (!m_model.FirstLineIsData()) {
        m_keySuffix = QStringLiteral("S");
        restored = m_model.RestoreMapping(m_store, &storedEncoding);
    }
    setRowCountLabel();
    // Without a restored mapping, every column starts unassigned.
    if (!restored)
        m_model.ClearMapping();
    m_nextFieldIndex = 0;
    // After a restore, the hint says Ok can be clicked, the frame blinks and Ok gets the focus. A
    // different stored encoding is applied through RadioGroup1Click, which re-decodes the file and
    // rebuilds the rows and panels. The click is not ignored here because m_busy is false and
    // m_charsetReady is true.
    if (restored) {
        m_keySuffix = QStringLiteral("Personen");
        m_ui->Label2->setText(forLabel(QStringLiteral("Die Felder dieser Datei konnten wie beim vorigen Import der ") +
                                       m_keySuffix +
                                       QStringLiteral("liste zugeordnet werden.\r\rSie können Ok klicken!\r\r(Oder "
                                                      "korrigieren Sie die Zuordnung der Felder, falls nötig.)")));
        if (storedEncoding != m_model.Encoding()) {
            setEncodingRadio(storedEncoding);
            RadioGroup1Click(int(storedEncoding));
        }
        RefreshFieldPanels();
        m_frameLime = false;
        paintHintFrame();
        m_ui->OkBtn->setFocus();
        m_timer.start();
    } else {
        RefreshFieldPanels();
        ResetHint();
    }
}

// Checks the button whose id is the encoding value. m_busy is set meanwhile and then restored to
// its earlier value rather than cleared, so a caller that is already busy stays busy.
void TFImport::setEncodingRadio(ImportEncoding e) {
    const bool was = m_busy;
    m_busy = true;
    m_encodingGroup.button(int(e))->setChecked(true);
    m_busy = was;
}

// Rebuilds the table from the model with updates switched off, so the whole fill paints once.
// There is at least one column even for an empty file. The columns share the width left beside the
// scroll bar: a 600 px view, a 17 px bar and 4 columns give (600-17-4)/4 = 144 px each, and never
// less than 20.
void TFImport::fillRows() {
    QTreeWidget *lv = m_ui->lvDaten;
    lv->setUpdatesEnabled(false);
    lv->clear();
    const int cols = m_model.ColumnCount();
    lv->setColumnCount(std::max(cols, 1));
    QList<QTreeWidgetItem *> items;
    const int rows = m_model.RowCount();
    items.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(cols);
        for (int c = 0; c < cols; ++c)
            texts.append(m_model.Cell(r, c));
        items.append(new QTreeWidgetItem(texts));
    }
    lv->addTopLevelItems(items);
    if (cols > 0) {
        const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int w = std::max(20, (lv->width() - sb - 4) / cols);
        for (int c = 0; c < cols; ++c)
            lv->setColumnWidth(c, w);
    }
    lv->setUpdatesEnabled(true);
}

// Called after each load and after each change of the first-line choice, because counting the
// first line as data changes the number of rows.
void TFImport::setRowCountLabel() {
    m_ui->Label5->setText(QStringLiteral("Anzahl der Datensätze in dieser Datenbank: ") +
                          QString::number(m_model.RowCount()));
}

// Redraws the list, the panels and the table headers from the model. The list holds the unassigned
// columns, each carrying its column number in Qt::UserRole, which P0DragDrop reads back; "?"
// stands for a column without a name. A panel shows its column's name, "(- -)" for a nameless
// column, and nothing while unassigned.
void TFImport::RefreshFieldPanels() {
    m_busy = true;
    m_ui->LBFelder->clear();
    for (int c : m_model.UnassignedColumns()) {
        const QString name = m_model.FieldName(c);
        auto *item = new QListWidgetItem(name.isEmpty() ? QStringLiteral("?") : name, m_ui->LBFelder);
        item->setData(Qt::UserRole, c);
    }
    QLabel *panels[] = {m_ui->P0, m_ui->P1, m_ui->P2, m_ui->P3, m_ui->P4};
    for (int k = 0; k < kImportFieldCount; ++k) {
        const int c = m_model.FieldIdx[size_t(k)];
        const QString name = c >= 0 ? m_model.FieldName(c) : QString();
        panels[k]->setText(c < 0 ? QString() : (name.isEmpty() ? QStringLiteral("(- -)") : name));
    }
    // With a header line, the table captions are the field names. When the first line is data, the
    // captions are blank except over assigned columns, which get the label of their import field.
    QStringList captions;
    for (int c = 0; c < m_model.ColumnCount(); ++c)
        captions.append(m_model.FirstLineIsData() ? QString() : m_model.FieldName(c));
    if (m_model.FirstLineIsData())
        for (int k = 0; k < kImportFieldCount; ++k)
            if (m_model.FieldIdx[size_t(k)] >= 0)
                captions[m_model.FieldIdx[size_t(k)]] = ImportFieldLabel(k);
    if (!captions.isEmpty())
        m_ui->lvDaten->setHeaderLabels(captions);
    // m_nextFieldIndex is clamped to the last row, so when the last list item is assigned the
    // selection moves to the one above it. When the list is empty, the focus goes to Ok.
    if (m_ui->LBFelder->count() > 0)
        m_ui->LBFelder->setCurrentRow(std::min(m_nextFieldIndex, m_ui->LBFelder->count() - 1));
    else
        m_ui->OkBtn->setFocus();
    // Panel1 is shown only while no column is assigned to the class field.
    m_ui->Panel1->setVisible(m_model.FieldIdx[kFeldKlasse] < 0);
    m_busy = false;
}

// The background is grey when there is no hint and pale yellow when there is one. The border is
// either lime or the button colour, and Timer1Timer toggles between them.
void TFImport::paintHintFrame() {
    const QString background = m_ui->Label2->text().isEmpty() ? QStringLiteral("#c0c0c0") : QStringLiteral("#ffffe0");
    const QString frame = m_frameLime ? QStringLiteral("#00ff00") : QStringLiteral("palette(button)");
    m_ui->Label2->setStyleSheet(QStringLiteral("QLabel#Label2 { background-color: ") + background +
                                QStringLiteral("; border: 2px solid ") + frame + QStringLiteral("; }"));
}

// Every change to the mapping calls this, so a hint about a restored mapping disappears and stops
// blinking as soon as the user edits.
void TFImport::ResetHint() {
    m_ui->Label2->clear();
    m_timer.stop();
    m_frameLime = false;
    paintHintFrame();
}

void TFImport::Timer1Timer() {
    m_frameLime = !m_frameLime;
    paintHintFrame();
}

// Ignored during loading, while busy, for ids outside 0 to 2, and when the encoding is unchanged.
// Otherwise the model decodes the bytes again and the table and panels are rebuilt.
void TFImport::RadioGroup1Click(int item) {
    if (!m_charsetReady || m_busy || item < 0 || item > 2)
        return;
    if (ImportEncoding(item) == m_model.Encoding())
        return;
    m_model.SetEncoding(ImportEncoding(item));
    setEncodingRadio(ImportEncoding(item));
    fillRows();
    RefreshFieldPanels();
}

// Acts only on a real change of the first-line choice. The radio is then set under m_busy, and the
// rows, panels and count are rebuilt, because the first line moves between header and data.
void TFImport::RadioGroup2Click(int item) {
    if (m_busy)
        return;
    if (item == 1 && !m_model.FirstLineIsData())
        m_model.SetFirstLineIsData(true);
    else if (item == 0 && m_model.FirstLineIsData())
        m_model.SetFirstLineIsData(false);
    else
        return;
    m_busy = true;
    m_firstLineGroup.button(item)->setChecked(true);
    m_busy = false;
    fillRows();
    RefreshFieldPanels();
    setRowCountLabel();
}

// A drop onto a panel is allowed only when that panel is empty. A list source must name an
// existing row. A panel source must be a panel that holds a column, so an empty panel cannot be
// dragged.
bool TFImport::P0DragOver(int panel, const DragSource &src) const {
    if (panel < 0 || panel >= kImportFieldCount || m_model.FieldIdx[size_t(panel)] >= 0)
        return false;
    if (src.fromList)
        return src.index >= 0 && src.index < m_ui->LBFelder->count();
    return src.index >= 0 && src.index < kImportFieldCount && m_model.FieldIdx[size_t(src.index)] >= 0;
}

// Rechecks the rule, because eventFilter calls this for any payload that decodes. Dropping a list
// row assigns its column, and dropping a panel moves its column to the target panel. Either way,
// the restored flag and the hint are cleared.
void TFImport::P0DragDrop(int panel, const DragSource &src) {
    if (!P0DragOver(panel, src))
        return;
    m_model.MappingRestored = false;
    ResetHint();
    if (src.fromList) {
        const int col = m_ui->LBFelder->item(src.index)->data(Qt::UserRole).toInt();
        m_model.Assign(panel, col);
        // The selection then goes to the row above: dragging row 3 leaves row 2 current, and
        // dragging row 0 leaves row 0.
        m_nextFieldIndex = std::max(0, src.index - 1);
    } else {
        m_model.MoveField(src.index, panel);
    }
    RefreshFieldPanels();
}

// The list takes only columns dragged out of a filled panel; dropping one there unassigns it.
bool TFImport::LBFelderDragOver(const DragSource &src) const {
    return !src.fromList && src.index >= 0 && src.index < kImportFieldCount &&
           m_model.FieldIdx[size_t(src.index)] >= 0;
}

void TFImport::LBFelderDragDrop(const DragSource &src) {
    if (!LBFelderDragOver(src))
        return;
    m_model.MappingRestored = false;
    ResetHint();
    m_model.Unassign(src.index);
    RefreshFieldPanels();
}

// Stops the blinking first. The duplicate chooser is created on first use unless SetChooser
// supplied one. RunImportOk switches the wait cursor through the callback, and waitCursor records
// whether an override is pushed, so each set is matched by exactly one restore, including when
// RunImportOk returns with the cursor still on. Ok accepts, Cancel rejects, and any other result
// keeps the dialog open.
void TFImport::OkBtnClick() {
    m_timer.stop();
    if (m_frameLime) {
        m_frameLime = false;
        paintHintFrame();
    }
    if (!m_chooser) {
        if (!m_dubletten)
            m_dubletten = std::make_unique<TFDublettenWahl>(m_prompts, this);
        m_chooser = m_dubletten.get();
    }
    bool waitCursor = false;
    const ImportOkResult r =
        RunImportOk(m_model, m_g, m_prompts, *m_chooser, m_store, m_ui->Edit1->text(), &m_ergebnis, [&](bool on) {
            if (on && !waitCursor)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            else if (!on && waitCursor)
                QGuiApplication::restoreOverrideCursor();
            waitCursor = on;
        });
    if (waitCursor)
        QGuiApplication::restoreOverrideCursor();
    if (r == ImportOkResult::Ok)
        accept();
    else if (r == ImportOkResult::Cancel)
        reject();
}

// Gives -1 for any object that is not one of the panels.
int TFImport::panelIndex(QObject *o) const {
    QLabel *panels[] = {m_ui->P0, m_ui->P1, m_ui->P2, m_ui->P3, m_ui->P4};
    for (int k = 0; k < kImportFieldCount; ++k)
        if (panels[k] == o)
            return k;
    return -1;
}

// exec blocks until the drag ends, so the drop handlers run before startDrag returns. The drag
// owns its MIME data.
void TFImport::startDrag(const DragSource &src) {
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kMime, encodeSource(src).toLatin1());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

// Handles only the list viewport and the panels. A left press on a list item or on a filled panel
// starts a drag and is consumed. Drag enter and move are accepted by the matching DragOver rule,
// and drops go to the DragDrop handlers.
bool TFImport::eventFilter(QObject *o, QEvent *e) {
    const int panel = panelIndex(o);
    const bool isList = o == m_ui->LBFelder->viewport();
    if (panel < 0 && !isList)
        return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            break;
        if (isList) {
            QListWidgetItem *item = m_ui->LBFelder->itemAt(me->position().toPoint());
            if (!item)
                break;
            m_ui->LBFelder->setCurrentItem(item);
            startDrag({true, m_ui->LBFelder->row(item)});
            return true;
        }
        if (m_model.FieldIdx[size_t(panel)] >= 0) {
            startDrag({false, panel});
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *de = static_cast<QDragMoveEvent *>(e);
        const auto src = decodeSource(de->mimeData());
        // Both event types are answered here and consumed, whether they are accepted or ignored.
        const bool ok = src && (isList ? LBFelderDragOver(*src) : P0DragOver(panel, *src));
        if (ok)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(e);
        // A payload that does not decode is still consumed but is not accepted.
        if (const auto src = decodeSource(de->mimeData())) {
            if (isList)
                LBFelderDragDrop(*src);
            else
                P0DragDrop(panel, *src);
            de->acceptProposedAction();
        }
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}

// One dialog is reused for every file. The loop asks for a file, shows the dialog, and asks again
// while the dialog ends with kResultRetry; cancelling the file choice returns false. An
// ensureStandardFile callback that is set and answers false ends the command before any file is
// asked for. Only an accepted dialog runs the host's remaining callbacks, each only if it is set,
// in the order page, save, list refill.
bool RunSchuelerImport(QWidget *parent, TGlobals &g, Prompts &prompts, SettingsStore &store, Help *help,
                       const ImportHost &host) {
    if (host.ensureStandardFile && !host.ensureStandardFile())
        return false;
    FileRequest req;
    req.title = QStringLiteral("Schüler durch Import hinzufügen");
    req.initialDir = g.ImportPfad;
    req.filter = QStringLiteral("Textdateien (*.txt;*.csv)|*.txt;*.csv|Alle Dateien (*.*)|*.*");
    req.filterIndex = 1;
    req.mustExist = true;
    req.overwritePrompt = false;

    TFImport dlg(g, prompts, store, help, parent);
    int result = QDialog::Rejected;
    do {
        const auto file = prompts.openFile(req);
        if (!file) {
            result = QDialog::Rejected;
            break;
        }
        dlg.FileName = *file;
        result = dlg.exec();
    } while (result == TFImport::kResultRetry);
    if (result != QDialog::Accepted)
        return false;
    if (host.showPersonPage)
        host.showPersonPage();
    if (host.saveWithBackups)
        host.saveWithBackups();
    if (host.refillPersonList)
        host.refillPersonList();
    return true;
}
