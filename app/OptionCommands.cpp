/*
 * Connects the main window's option menu items to the options dialogs and serves as those dialogs'
 * host. installOptionCommands makes the object a child of the window, tags three menu items with
 * help contexts, wires their commands and updates the Extras menu each time it is about to open.
 * The host methods forward to the window or act on its widgets directly: list font sizes, tab
 * visibility, grade and group choice lists, the status bar's test mode and the signature column's
 * caption. The options and password dialogs are created on first use and kept; the administrator
 * options dialog is created anew on each use.
 */
#include "app/OptionCommands.h"

#include "app/MainListViews.h"
#include "app/UMain.h"
#include "lending/SpecialEntries.h"
#include "records/Globals.h"
#include "settings/UChangePw.h"
#include "settings/UOpt.h"
#include "settings/UOptCh.h"
#include "ui_UMain.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

namespace {
ReportListView *listOf(Ui::TFMain *ui, OptionList list) {
    switch (list) {
    case OptionList::LVSchue:
        return ui->LVSchue;
    case OptionList::LVBue:
        return ui->LVBue;
    case OptionList::BLV1:
        return ui->BLV1;
    case OptionList::BLV2:
        return ui->BLV2;
    }
    // Fallback for a value outside the enum.
    return ui->LVSchue;
}

// Refills a combo with `items`, keeping its position.
void refill(QComboBox *combo, const QStringList &items) {
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    // The old index is kept if the new list is long enough, else nothing is selected; index 5 with
    // 4 new items becomes -1.
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}
} // namespace

OptionCommands::OptionCommands(TFMain &window) : QObject(&window), w(window) {
    setObjectName(QStringLiteral("OptionCommands"));
    // Reads the live modifier state at call time, not the state of the last input event.
    shiftHeld = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
}

OptionCommands *installOptionCommands(TFMain &w) {
    auto *c = new OptionCommands(w);
    Ui::TFMain *ui = w.ui();
    ui->Opt1->setProperty("helpContext", 7505);
    ui->ChefOptionen1->setProperty("helpContext", 7510);
    ui->Pw2->setProperty("helpContext", 7515);
    w.wire(ui->Opt1, [c] { c->Opt1Click(); });
    w.wire(ui->ChefOptionen1, [c] { c->ChefOptionen1Click(); });
    w.wire(ui->Pw2, [c] { c->Pw2Click(); });
    QObject::connect(ui->Extras1, &QMenu::aboutToShow, c, [c] { c->Extras1Click(); });
    return c;
}

// The administrator items show only while Shift is held as the menu opens
// (an item without a command stays hidden).
void OptionCommands::Extras1Click() {
    // A null shiftHeld counts as Shift not held.
    const bool shift = shiftHeld && shiftHeld();
    Ui::TFMain *ui = w.ui();
    for (QAction *a : {ui->ChefOptionen1, ui->Pw2, ui->SigAendZulassen})
        a->setVisible(shift && a->property("lqtWired").toBool());
}

void OptionCommands::Opt1Click() {
    // Created once with the window as parent and reused afterwards.
    if (!m_optionen)
        m_optionen = new TFOptionen(*this, &w);
    m_optionen->run();
}

void OptionCommands::ChefOptionen1Click() {
    // Both administrator commands ask for the administrator password first and do nothing if it is
    // refused.
    if (!w.askAdminPassword())
        return;
    TFOptCh dlg(*this, &w);
    dlg.run();
}

void OptionCommands::Pw2Click() {
    if (!w.askAdminPassword())
        return;
    if (!m_changePw)
        m_changePw = new TFChangePw(w.passwoerter(), w.settingsStore(), w.prompts(), help(), &w);
    m_changePw->run();
}

// --- OptionsHost ---

TGlobals &OptionCommands::globals() {
    return w.globals();
}
Prompts &OptionCommands::prompts() {
    return w.prompts();
}
SettingsStore &OptionCommands::settingsStore() {
    return w.settingsStore();
}
Help *OptionCommands::help() {
    return &w.help();
}

int OptionCommands::listFontSize(OptionList list) const {
    // Converts pixels to points at 96 pixels per inch: a 16-pixel font height reports 12 points.
    return qRound(listOf(w.ui(), list)->fontHeight() * 72.0 / 96.0);
}

void OptionCommands::setListFontSize(OptionList list, int points) {
    // The reverse conversion: 12 points give 16 pixels, and 10 points (13.33) round to 13.
    listOf(w.ui(), list)->setFontHeight(qRound(points * 96.0 / 72.0));
}

bool OptionCommands::groupsTabVisible() const {
    return w.ui()->PC->isTabVisible(w.ui()->PC->indexOf(w.ui()->TS1));
}

void OptionCommands::setGroupsTabVisible(bool visible) {
    w.ui()->PC->setTabVisible(w.ui()->PC->indexOf(w.ui()->TS1), visible);
}

void OptionCommands::updateKlassenausleiheHinweis() {
    w.UpdateKlassenausleiheHinweis();
}

// The reports page's grade-year choices: CBJ always; C1 and CBWahl while they
// show grade years (their lists are the previous grade list).
void OptionCommands::refillGradeChoices(const QStringList &previous) {
    QStringList neu;
    w.globals().FillJahrgangList(neu);
    auto items = [](QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l.append(c->itemText(i));
        return l;
    };
    if (auto *cbj = w.findChild<QComboBox *>(QStringLiteral("CBJ")))
        refill(cbj, neu);
    // Only C1 and CBWahl holding exactly the previous list are refilled; a combo showing other
    // choices is left alone.
    for (const char *name : {"C1", "CBWahl"})
        if (auto *c = w.findChild<QComboBox *>(QLatin1String(name)); c && items(c) == previous)
            refill(c, neu);
}

void OptionCommands::refillGroupChoices() {
    if (auto *cbs = w.findChild<QComboBox *>(QStringLiteral("CBS"))) {
        QStringList items;
        w.globals().FillSonderKlassenList(items);
        // CBS loses its selection here, unlike the combos handled by refill.
        cbs->clear();
        cbs->addItems(items);
    }
}

void OptionCommands::playHinweisTon(bool pcSpeaker) {
    TGlobals &g = w.globals();
    const bool stored = g.PCSpeakerTon;
    g.PCSpeakerTon = pcSpeaker; // the box's state, not yet the setting
    PlayHinweisTon(g, w.sound());
    // The stored setting is put back right after, so a test sound never changes the saved choice.
    g.PCSpeakerTon = stored;
}

TPasswoerter &OptionCommands::passwoerter() {
    return w.passwoerter();
}
FileOps &OptionCommands::fileOps() {
    return w.fileOps();
}
DataFileController &OptionCommands::files() {
    return w.files();
}

void OptionCommands::bookSetsResorted() {
    const int row = w.ui()->BLV1->selectedRow();
    // Passes the selected set's signature (its first text) so the refill can select it again;
    // empty when nothing was selected.
    w.FillBuchsatzList(row >= 0 ? w.ui()->BLV1->row(row).texts.value(0) : QString());
}

void OptionCommands::listsReplaced() {
    w.refillLists();
}

void OptionCommands::setStandardFileItemsVisible(bool visible) {
    w.setStandardFileItemsVisible(visible);
}

void OptionCommands::setSonderPageVisible(bool visible) {
    w.setSonderPageVisible(visible);
}

void OptionCommands::showTestphase() {
    QStatusBar *bar = w.ui()->StatusBar;
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x80)); // $028080FF
    bar->setPalette(p);
    bar->setAutoFillBackground(true);
    if (auto *panel = bar->findChild<QLabel *>(QStringLiteral("StatusPanel0"))) {
        panel->setText(QStringLiteral("Testphase - kein Auto-Speichern"));
        panel->setFrameShadow(QFrame::Raised);
        panel->setToolTip(QStringLiteral("Beenden Sie das Programm, um die Testphase zu beenden!"));
    }
}

void OptionCommands::gradeRangeChanged() {
    w.UpdateGradeCaptions();
    // The reports hook is optional and is skipped when unset.
    if (w.hooks.reportsAfterSettings)
        w.hooks.reportsAfterSettings();
}

void OptionCommands::signatureFormatChanged() {
    Ui::TFMain *ui = w.ui();
    ui->BLV1->listModel()->setColumnCaption(
        0, w.globals().ShortSignatureMode ? QStringLiteral("Sign.") : QStringLiteral("Signatur"));
    // The page is shown again only while its tab is visible.
    if (ui->PC->isTabVisible(ui->PC->indexOf(ui->TS1)))
        w.showPageForCommand(ui->TS1);
}
