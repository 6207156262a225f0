/*
 * Implements the GUI test harness: the scripted dialogs hand each modal question to a test
 * callback or fail, and GuiHarness drives the real main window with synthetic input. The
 * constructor prepares the globals and a settings store in a temporary folder. `start` then wires
 * them, together with the harness's fakes, into MainServices for TFMain. The input and list
 * helpers all reach the window through `m_main` or `ui()`, so they need a successful `start`
 * first.
 */
#include "tests/support/GuiHarness.h"

#include "app/MainListViews.h"
#include "lending/UDesk.h"
#include "platform/FileOps.h"
#include "platform/QSettingsStore.h"
#include "records/DataFile.h"
#include "records/Globals.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

// Each ask/show method below forwards to its callback. Without a callback the test fails and a
// fixed answer comes back: Cancel, false, 2, nothing, or Abbrechen.
Frage1Result ScriptedMainDialogs::askFrage1(QWidget *, const Frage1Texts &texts) {
    if (!onFrage1) {
        ADD_FAILURE() << "unexpected question TFFrage1";
        return Frage1Result::Cancel;
    }
    return onFrage1(texts);
}

bool ScriptedMainDialogs::askTempFiles(QWidget *, QList<TempFileEntry> &rows, const QString &label1,
                                       const QString &label2, bool takeOver) {
    // The rows, the first label and the take-over flag are recorded before the callback check, so
    // even an unexpected dialog can be inspected.
    tempFileRowsShown.append(rows);
    tempFileLabel1Shown.append(label1);
    tempFileTakeOverShown.append(takeOver);
    if (!onTempFiles) {
        ADD_FAILURE() << "unexpected dialog TFTemp";
        return false;
    }
    return onTempFiles(rows, label2);
}

void ScriptedMainDialogs::showSavingNotice(bool visible) {
    // Counts shows and hides separately; a test can compare the two to see that every notice was
    // taken down.
    ++(visible ? noticeShown : noticeHidden);
}

int ScriptedMainDialogs::showIrrtum(QWidget *, IrrtumLogic &logic) {
    if (!onIrrtum) {
        ADD_FAILURE() << "unexpected dialog FIrrtum";
        return 2;
    }
    return onIrrtum(logic);
}

void ScriptedMainDialogs::showSonderRueck(QWidget *, SonderRueckLogic &logic) {
    if (!onSonderRueck) {
        ADD_FAILURE() << "unexpected dialog FSonderRueck";
        return;
    }
    onSonderRueck(logic);
}

PendingAnswer ScriptedMainDialogs::askPendingInput(QWidget *, int tag, const QString &aktion) {
    if (!onPendingInput) {
        ADD_FAILURE() << "unexpected dialog FEinzlCloseQu";
        return PendingAnswer::Abbrechen;
    }
    return onPendingInput(tag, aktion);
}

GuiHarness::GuiHarness(bool shortSignatureMode) : m_shortMode(shortSignatureMode) {
    m_g = std::make_unique<TGlobals>(&clock, m_dir.path());
    // The same mode and number formats are set in writeDataFile, so the scratch state and the
    // window's state agree.
    m_g->ShortSignatureMode = shortSignatureMode;
    m_g->SetNummernFormate();
    // The settings file goes in a "settings" subfolder of the temporary folder.
    m_settings = std::make_unique<QSettingsStore>(settingsFile());
}

// The window is hidden and destroyed in the body, before any member is destroyed. The globals,
// settings and fakes it points to therefore still exist while it tears down.
GuiHarness::~GuiHarness() {
    if (m_main) {
        m_main->hide();
        m_main.reset();
    }
}

QString GuiHarness::dir() const {
    // AddBackslash gives the folder path with a trailing separator.
    return TGlobals::AddBackslash(m_dir.path());
}
QString GuiHarness::dataFile() const {
    return m_dir.filePath(QStringLiteral("Biblioth.bd"));
}
QString GuiHarness::settingsFile() const {
    return m_dir.filePath(QStringLiteral("settings/LQT.ini"));
}

void GuiHarness::writeDataFile(const std::function<void(TGlobals &)> &build) {
    // A separate TGlobals on the same clock and folder, so building records never touches `m_g`. A
    // failed save becomes a test failure instead of stopping the test.
    TGlobals scratch(&clock, m_dir.path());
    scratch.ShortSignatureMode = m_shortMode;
    scratch.SetNummernFormate();
    build(scratch);
    QtFileOps ops;
    if (!SaveDataFile(scratch, dataFile(), ops, nullptr))
        ADD_FAILURE() << "could not write the data file";
}

bool GuiHarness::start(const QStringList &args) {
    // The services point into the harness's own members, so the harness has to outlive the window.
    MainServices s;
    s.g = m_g.get();
    s.prompts = &prompts;
    s.settings = m_settings.get();
    s.sound = &sound;
    s.help = &help;
    s.printers = &printers;
    s.dialogs = &dialogs;
    s.printTarget = printTarget;
    s.fileOps = fileOps;
    s.args = args;
    m_main = std::make_unique<TFMain>(s);
    if (!startPassword.isEmpty())
        prompts.passwordAnswers.push_front(startPassword);
    if (!m_main->FormCreate()) {
        // A window that refused to start is dropped; afterwards `ui()` returns nullptr.
        m_main.reset();
        return false;
    }
    m_main->show();
    // Making it the active window lets `key()` find a focus widget inside it.
    QApplication::setActiveWindow(m_main.get());
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        ADD_FAILURE() << "main window not exposed";
    if (!waitFor([this] { return m_main->firstActivationDone(); }))
        ADD_FAILURE() << "first activation did not run";
    processEvents();
    return true;
}

bool GuiHarness::close() {
    // With no window there is nothing to close, which counts as closed. Otherwise this is
    // QWidget::close, which is false when the window ignored the close event.
    if (!m_main)
        return true;
    const bool closed = m_main->close();
    processEvents();
    return closed;
}

Ui::TFMain *GuiHarness::ui() const {
    return m_main ? m_main->ui() : nullptr;
}

void GuiHarness::bookAtDesk(const QString &name, const QString &signatur, const QString &nummer) {
    Ui::TFMain *u = ui();
    QTabBar *tabs = u->PC->tabBar();
    // Clicks the centre of the TS2 tab in the PC tab bar, as a user switching pages would.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                      tabs->tabRect(u->PC->indexOf(u->TS2)).center());
    processEvents();
    clickRow(u->LVSchue, column(u->LVSchue, 1).indexOf(name));
    auto *sig = m_main->desk()->findChild<QLineEdit *>(QStringLiteral("EdSig"));
    // ASSERT in a void helper only returns from this helper; the calling test goes on unless it
    // checks HasFatalFailure.
    ASSERT_NE(sig, nullptr);
    sig->setFocus();
    processEvents();
    sig->selectAll(); // the last booking's signature is typed over
    type(signatur);
    type(nummer);
    auto *action = m_main->desk()->findChild<QPushButton *>(QStringLiteral("BAction"));
    ASSERT_NE(action, nullptr);
    action->click();
    processEvents();
}

void GuiHarness::processEvents(int ms) {
    QApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
}

// Polls `cond` until it holds, running events in 20 ms slices with 5 ms waits between. The
// condition is checked first, so one that already holds returns at once. The result is false once
// more than `timeoutMs` has passed.
bool GuiHarness::waitFor(const std::function<bool()> &cond, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

void GuiHarness::key(int qtKey, Qt::KeyboardModifiers mods, const QString &text) {
    QWidget *w = QApplication::focusWidget();
    if (!w)
        w = m_main.get();
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &press);
    // The release goes to whichever widget holds the focus after the press, since the press itself
    // (Enter, for one) may move the focus.
    QWidget *w2 = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w2, &release);
    processEvents();
}

void GuiHarness::type(const QString &text) {
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        }
        // The key code is the upper-case character when it is below 0x100: 'a' becomes 0x41
        // (Qt::Key_A) and 'ä' becomes 0xC4 (Qt::Key_Adiaeresis). Anything beyond that range is
        // sent as Key_unknown and carries only its text.
        const char16_t up = c.toUpper().unicode();
        const int k = up < 0x100 ? int(up) : int(Qt::Key_unknown);
        // Shift is held for upper-case letters and for punctuation other than space, '.', ',' and
        // '-'. So '/' is sent shifted and '-' is not.
        const bool shift = c.isUpper() || (!c.isLetterOrNumber() && c != u' ' && c != u'.' &&
                                           c != u',' && c != u'-');
        key(k, shift ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void GuiHarness::clickRow(ReportListView *list, int r, Qt::KeyboardModifiers mods) {
    // Scrolling first keeps the row's visualRect inside the viewport, so the click lands on it.
    list->scrollTo(list->listModel()->index(r, 0));
    const QRect rect = list->visualRect(list->listModel()->index(r, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rect.center());
    processEvents();
}

void GuiHarness::doubleClickRow(ReportListView *list, int r) {
    list->scrollTo(list->listModel()->index(r, 0));
    const QRect rect = list->visualRect(list->listModel()->index(r, 0));
    // A plain click comes first so the row is selected before the double click, as it is when a
    // user double-clicks.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    processEvents();
}

void GuiHarness::clickHeader(ReportListView *list, int col) {
    QHeaderView *h = list->header();
    // The click goes to the middle of the section in viewport coordinates, which allows for
    // horizontal scrolling and resized columns.
    const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
    processEvents();
}

QStringList GuiHarness::column(ReportListView *list, int col) const {
    QStringList out;
    for (const ListRow &r : list->listModel()->rows())
        out << r.texts.value(col);
    return out;
}

QStringList GuiHarness::row(ReportListView *list, int r) const {
    return list->row(r).texts;
}

QList<int> GuiHarness::selectedRows(ReportListView *list) const {
    return list->selectedRows();
}
