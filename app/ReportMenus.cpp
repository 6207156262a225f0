/*
 * Builds the reports family of the main window. The constructor gives a TFBerichte page its
 * services (globals, prompts, print target and device, help, a person search, the selected book
 * set and an event pump), puts it on TS4, and chains the page's enter, leave and settings calls
 * onto the window's hooks, keeping the handlers already there. It then adds the items of
 * "Berichte" and "Drucken ...". Menu jumps show TS4 first and pass the page a digit read from the
 * item's object name. Print commands collect rows from the main window's lists and hand them, with
 * a fresh env(), to the free functions of the same name. installReportMenus also sets the group
 * desks' print hooks, which find this object through reportMenusOf.
 */
#include "app/ReportMenus.h"

#include "app/MainListViews.h"
#include "app/UMain.h"
#include "platform/Prompts.h"
#include "reports/PrintDevice.h"
#include "reports/UBerichte.h"
#include "reports/UDruckenBogen.h"
#include "reports/UFrage2.h"
#include "reports/UFrage3.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// Builds a QString from a null-terminated UTF-16 literal, so the umlauts of the u"" captions
// arrive unchanged.
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The digit at a 1-based position of an item's name.
int DigitAt(const QString &name, int pos) {
    // Returns -1 when the name is shorter than pos or that character is no digit. Example: "BSch3"
    // at 5 gives 3, and "A_002" at 5 gives 2, so both naming patterns of a menu family put their
    // digit at the same position.
    return name.size() >= pos ? name.at(pos - 1).digitValue() : -1;
}
} // namespace

// The window is the QObject parent, so it owns and deletes this object.
ReportMenus::ReportMenus(TFMain &main) : QObject(&main), m(main) {
    // reportMenusOf searches by exactly this name; without it that lookup returns null and the
    // group desks' print hooks answer Druckerproblem.
    setObjectName(QStringLiteral("ReportMenus"));
    Ui::TFMain *u = m.ui();
    BerichteServices s;
    s.g = &m.globals();
    s.prompts = &m.prompts();
    s.target = &m.printTarget();
    s.dev = &m.printDevice();
    s.help = &m.help();
    // The hook is read at call time, not now, so the fallback that installReportMenus sets after
    // construction still reaches the page; an unset hook counts as cancelled.
    s.personSuchen = [this]() -> std::optional<int> {
        if (m.hooks.personSuchen)
            return m.hooks.personSuchen();
        return std::nullopt;
    };
    // The signature of the set in BLV1's selected row; an empty QString when no row is selected or
    // the row maps to no set.
    s.gewaehlterBuchsatz = [this]() {
        const TBuchSatz *b = nullptr;
        ReportListView *lv = m.ui()->BLV1;
        if (lv->selectedRow() >= 0)
            b = BuchSatzOfRow(m.globals(), lv->row(lv->selectedRow()));
        return b ? b->Signatur : QString();
    };
    s.processEvents = [] { QApplication::processEvents(); };
    // The page fits the window's default size as it is: nothing to scroll.
    auto *lay = new QVBoxLayout(u->TS4);
    lay->setContentsMargins(0, 0, 0, 0);
    // The page is created without a parent; addWidget reparents it to TS4.
    m_page = new TFBerichte(std::move(s));
    lay->addWidget(m_page);

    // The page control's events for TS4 (added to whatever the other families do).
    auto changed = m.hooks.pageChanged;
    // The earlier handler runs first, so other families' page hooks keep working. Entering TS4
    // calls PageEnter, entering any other tab calls OtherPageEntered.
    m.hooks.pageChanged = [this, changed](int index) {
        if (changed)
            changed(index);
        if (m.ui()->PC->widget(index) == m.ui()->TS4)
            m_page->PageEnter();
        else
            m_page->OtherPageEntered();
    };
    auto leaving = m.hooks.pageLeaving;
    // Only leaving TS4 reaches the page; leaving other tabs runs just the earlier handler.
    m.hooks.pageLeaving = [this, leaving](int from) {
        if (leaving)
            leaving(from);
        if (m.ui()->PC->widget(from) == m.ui()->TS4)
            m_page->PageLeave();
    };
    auto before = m.hooks.reportsBeforeSettings;
    // The settings hooks are chained the same way: the earlier handler first, then the page.
    m.hooks.reportsBeforeSettings = [this, before] {
        if (before)
            before();
        m_page->FormActivateVorher();
    };
    auto after = m.hooks.reportsAfterSettings;
    m.hooks.reportsAfterSettings = [this, after] {
        if (after)
            after();
        m_page->FormActivateNachher();
    };
    setUpMenus();
    // Popups not found are skipped. For PMSchu1 the insertion point depends on Doppel1 or the
    // Bcheranzahl1 submenu already being in that menu now.
    for (const char *name : {"PMSchu1", "PMAuslS", "PMBu1", "PMAuslB"})
        if (auto *menu = m.findChild<QMenu *>(QString::fromLatin1(name)))
            addPopupItems(menu);
}

// Each command takes a new ReportEnv from the page.
ReportEnv ReportMenus::env() {
    return m_page->env();
}

// The action belongs to the menu, so it is deleted with it; the object name lets findChild and the
// jumps' digit parsing work, and triggering goes through m.wire.
QAction *ReportMenus::action(QMenu *menu, const QString &name, const QString &text,
                             std::function<void()> handler) {
    auto *a = new QAction(text, menu);
    a->setObjectName(name);
    menu->addAction(a);
    m.wire(a, std::move(handler));
    return a;
}

void ReportMenus::setUpMenus() {
    Ui::TFMain *u = m.ui();
    const QStringList personen{S(u"Einzelperson"), S(u"Alle Schüler einer Klasse"),
                               S(u"Alle Schüler einer Jahrgangs-/Klassenstufe"),
                               S(u"Sonstige Ausleihergruppen (Lehrer o.ä.)")};
    const QStringList gruppen{S(u"eine Klasse"), S(u"alle Klassen"), S(u"einen Jahrgang"),
                              S(u"eine sonstige Gruppe")};

    // The same jumps in "Berichte" and in "Datei" > "Drucken ...", under their own names.
    struct Names {
        // One row per target menu: where the items go, and the captions, object names and %1 name
        // patterns they get there.
        QMenu *menu;
        QString personenMenu, personenName,
            personen; // submenu caption, object name, item name pattern
        QString ausleiher, saetzeName, saetze, liste0, liste1, inventur;
    };
    // The first row fills "Berichte", the second "Drucken ..."; each pattern gets 1 to 4, e.g.
    // "A_00%1" becomes "A_001" to "A_004".
    const Names menus[] = {{u->Berichte1, S(u"Ausleihen von Personen"), "AuslPers1", "BSch%1",
                            "BAB", "BuchsIn1", "BBu%1", "BerListe0", "BerListe1",
                            "Inventurlisten1"},
                           {u->Druck, S(u"Schüler ..."), "DruSchueler1", "A_00%1", "C000",
                            "DruBuchsIn1", "C00%1", "BerList_0", "BerList_1", "C999"}};
    for (const Names &n : menus) {
        QMenu *ps = n.menu->addMenu(n.personenMenu);
        ps->setObjectName(n.personenName);
        for (int i = 0; i < 4; ++i) {
            const QString name = n.personen.arg(i + 1);
            action(ps, name, personen[i], [this, name] { BSch1Click(name); });
        }
        action(n.menu, n.ausleiher, S(u"Ausleiher eines Buchsatzes"), [this] { BABClick(); });
        QMenu *bs = n.menu->addMenu(S(u"Buchsätze in ..."));
        bs->setObjectName(n.saetzeName);
        for (int i = 0; i < 4; ++i) {
            const QString name = n.saetze.arg(i + 1);
            action(bs, name, gruppen[i], [this, name] { BBu1Click(name); });
        }
        // Both list items share one handler; the digit at position 9 tells them apart, e.g.
        // "BerListe1" and "BerList_1" both give 1 (book-set list), the "…0" names give 0 (person
        // list).
        for (const QString &name : {n.liste0, n.liste1})
            action(n.menu, name, name == n.liste0 ? S(u"Personenliste") : S(u"Buchsatzliste"),
                   [this, name] { BerListe0Click(name); });
        action(n.menu, n.inventur, S(u"Inventurliste(n) ..."), [this] { Inventurlisten1Click(); });
    }

    // "Datei": page and printer setup, before "Drucken ...".
    auto *s1 = new QAction(S(u"Seite einrichten ..."), u->Datei1);
    s1->setObjectName(QStringLiteral("S1r1"));
    auto *de = new QAction(S(u"Drucker einrichten ..."), u->Datei1);
    de->setObjectName(QStringLiteral("DruEinr1"));
    // Inserting before Druck's menu action places both items directly above "Drucken ...".
    u->Datei1->insertActions(u->Druck->menuAction(), {s1, de});
    m.wire(s1, [this] { S1r1Click(); });
    m.wire(de, [this] { DruEinr1Click(); });
}

void ReportMenus::addPopupItems(QMenu *menu) {
    const QString n = menu->objectName();
    // In the person list's popup the print items stand before the merge item
    // (or, without it, before the sort submenu, which stays last).
    QAction *vor = nullptr;
    // Picks the first action that is Doppel1 or the Bcheranzahl1 submenu; when neither exists vor
    // stays null and insertAction appends at the end.
    if (n == QStringLiteral("PMSchu1"))
        for (QAction *a : menu->actions())
            if (!vor && (a->objectName() == QStringLiteral("Doppel1") ||
                         (a->menu() && a->menu()->objectName() == QStringLiteral("Bcheranzahl1"))))
                vor = a;
    auto add = [&](const QString &name, const QString &text, std::function<void()> h) {
        auto *a = new QAction(text, menu);
        menu->insertAction(vor, a);
        a->setObjectName(name);
        // Unlike action(), this connects directly; the connection ends when this ReportMenus is
        // destroyed.
        connect(a, &QAction::triggered, this, [h = std::move(h)] { h(); });
    };
    if (n == QStringLiteral("PMSchu1")) {
        // DruSA2 here and DruSA1 in PMAuslS both print the selected person's loans.
        add(QStringLiteral("DruSA2"), S(u"Ausleihe dieser Person drucken"),
            [this] { DruSA1Click(); });
        add(QStringLiteral("SLK1"), S(u"Liste aller Personen drucken ..."),
            [this] { SLK1Click(); });
    } else if (n == QStringLiteral("PMAuslS")) {
        menu->addSeparator();
        add(QStringLiteral("DruSA1"), S(u"Diese Ausleihliste drucken"), [this] { DruSA1Click(); });
    } else if (n == QStringLiteral("PMBu1")) {
        add(QStringLiteral("ListeDr1"), S(u"Liste aller Buchsätze drucken ..."),
            [this] { ListeDr1Click(); });
        add(QStringLiteral("Inventurliste2"), S(u"Inventurliste für diesen Buchsatz drucken"),
            [this] { Inventurliste2Click(); });
    } else if (n == QStringLiteral("PMAuslB")) {
        add(QStringLiteral("Dru1"), S(u"Ausleihen dieses Buchsatzes drucken"),
            [this] { Dru1Click(); });
        // The enabled state is worked out again each time the popup opens, so it follows the
        // current selection in BLV2.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { PMAuslBPopup(menu); });
    }
}

// --- menu jumps ---

bool ReportMenus::showReportsPage() {
    // Each jump below does nothing when the page could not be shown.
    return m.showPageForCommand(m.ui()->TS4);
}

void ReportMenus::BSch1Click(const QString &itemName) {
    if (showReportsPage())
        m_page->BSch1Jump(DigitAt(itemName, 5));
}

void ReportMenus::BABClick() {
    if (showReportsPage())
        m_page->BABJump();
}

void ReportMenus::BBu1Click(const QString &itemName) {
    if (showReportsPage())
        m_page->BBu1Jump(DigitAt(itemName, 4));
}

void ReportMenus::BerListe0Click(const QString &itemName) {
    if (showReportsPage())
        m_page->BerListe0Jump(DigitAt(itemName, 9));
}

void ReportMenus::Inventurlisten1Click() {
    if (showReportsPage())
        m_page->Inventurlisten1Jump();
}

// --- print commands ---

void ReportMenus::S1r1Click() {
    ReportEnv e = env();
    ::S1r1Click(e, m.settingsStore());
}

void ReportMenus::DruEinr1Click() {
    ReportEnv e = env();
    if (const std::optional<QString> hint = ::DruEinr1Click(e, m.settingsStore()))
        m_page->setDruckerHinweis(*hint);
}

void ReportMenus::SLK1Click() {
    // The persons in the list's current row order; rows that map to no person are skipped.
    QList<const TSchueler *> p;
    for (const ListRow &r : m.ui()->LVSchue->listModel()->rows())
        if (const TSchueler *s = SchuelerOfRow(m.globals(), r))
            p.append(s);
    ReportEnv e = env();
    ::SLK1Click(e, p, [this] {
        if (frage2)
            return frage2();
        TFFrage2 dlg(&m);
        return dlg.ask();
    });
}

void ReportMenus::DruSA1Click() {
    ReportEnv e = env();
    ::DruSA1Click(e, m.selectedPerson());
}

void ReportMenus::ListeDr1Click() {
    ReportEnv e = env();
    ::ListeDr1Click(e);
}

void ReportMenus::Inventurliste2Click() {
    ReportListView *lv = m.ui()->BLV1;
    // Null when no row is selected; passed on as it is.
    const TBuchSatz *b =
        lv->selectedRow() >= 0 ? BuchSatzOfRow(m.globals(), lv->row(lv->selectedRow())) : nullptr;
    ReportEnv e = env();
    ::Inventurliste2Click(e, b);
}

void ReportMenus::Dru1Click() {
    QList<const TExemplar *> ex;
    // Every row of BLV2 is printed, not only the selected one; rows without a copy are skipped.
    for (const ListRow &r : m.ui()->BLV2->listModel()->rows())
        if (const TExemplar *c = ExemplarOfRow(m.globals(), r))
            ex.append(c);
    ReportEnv e = env();
    ::Dru1Click(e, ex);
}

void ReportMenus::PMAuslBPopup(QMenu *menu) {
    const bool sel = m.ui()->BLV2->hasSelection();
    // The items are matched by their visible caption, so a changed caption elsewhere leaves that
    // item always enabled.
    for (QAction *a : menu->actions())
        if (a->text() == S(u"Weitere Eigenschaften dieses Exemplars") ||
            a->text() == S(u"Exemplar ausmustern ..."))
            a->setEnabled(sel);
}

void ReportMenus::ExDru1Click(QWidget *parent, bool ungespeicherteAenderungen,
                              const QList<const TExemplar *> &gezeigt) {
    ReportEnv e = env();
    ::ExDru1Click(e, ungespeicherteAenderungen, [&] {
        // Without a parent the dialog is centred on the main window.
        TFFrage3 dlg(e, gezeigt, parent ? parent : &m);
        dlg.exec();
    });
}

void installReportMenus(TFMain &main) {
    // The new object is owned by the window through its QObject parent, so the pointer need not be
    // kept.
    new ReportMenus(main);
    // The reports page chooses a person with the person search.
    if (!main.hooks.personSuchen)
        main.hooks.personSuchen = main.hooks.chooseSchueler;
    // The group desks' sheets. Each says what became of the print; the desk
    // tells the user. A printer that refuses jobs is said by the check
    // itself; the print then counts as cancelled.
    auto printerEnv = [&main](bool metricsReadLast,
                              BogenDruck &fehler) -> std::optional<ReportEnv> {
        fehler = BogenDruck::Druckerproblem;
        ReportMenus *r = reportMenusOf(main);
        if (!r)
            return std::nullopt;
        ReportEnv env = r->env();
        // In this mode the printer is not checked here; only the job words are set and the stored
        // metrics decide.
        if (metricsReadLast) {
            env.target.setJobWords(QStringLiteral("Druckerproblem"));
            return env.dev.MetrikenOk ? std::optional<ReportEnv>(env) : std::nullopt;
        }
        switch (env.dev.PruefeDrucker(env.target, env.prompts, QStringLiteral("Druckerproblem"))) {
        case PrintDevice::Lage::Bereit:
            return env;
        case PrintDevice::Lage::Abgelehnt:
            fehler = BogenDruck::Abgebrochen;
            return std::nullopt;
        case PrintDevice::Lage::Unlesbar:
            break;
        }
        return std::nullopt;
    };
    // The grade-year sheet of a set; without a set every member of the grade year.
    main.hooks.printJahrgangsausleihe = [&main, printerEnv](const QString &jahrgang,
                                                            const QString &signatur) {
        BogenDruck fehler;
        std::optional<ReportEnv> env = printerEnv(false, fehler);
        if (!env)
            return fehler;
        // When no set has this signature, an empty grade-year list is printed instead.
        if (const TBuchSatz *b = main.globals().Buchliste.FindBySignatur(signatur))
            return PrintJahrgangsausleihe(*env, jahrgang, {b}, false, true);
        return PrintLeereJahrgangsliste(*env, jahrgang);
    };
    // The class sheet of a set; without a set the class with empty copy columns.
    main.hooks.printKlassenausleihe = [&main, printerEnv](const QString &klasse,
                                                          const QString &signatur) {
        BogenDruck fehler;
        std::optional<ReportEnv> env = printerEnv(false, fehler);
        if (!env)
            return fehler;
        const TBuchSatz *b = main.globals().Buchliste.FindBySignatur(signatur);
        // The bool result of either print is mapped to Gedruckt or Abgebrochen.
        const bool gedruckt = b ? PrintKlassenausleihe(*env, klasse, {b}, false, false)
                                : PrintLeereKlassenliste(*env, klasse);
        return gedruckt ? BogenDruck::Gedruckt : BogenDruck::Abgebrochen;
    };
    // The persons just lent to, with the printer metrics read last.
    main.hooks.printAktuelleAusleihe = [&main, printerEnv](const QString &titel,
                                                           const QList<int> &personen,
                                                           const QString &signatur) {
        BogenDruck fehler;
        std::optional<ReportEnv> env = printerEnv(true, fehler);
        const TBuchSatz *b = main.globals().Buchliste.FindBySignatur(signatur);
        // A missing set answers Druckerproblem just like a printer failure.
        if (!env || !b)
            return BogenDruck::Druckerproblem;
        QList<const TSchueler *> list;
        // Numbers with no matching person are dropped without notice.
        for (int n : personen)
            if (const TSchueler *s = main.globals().Schuelerliste.FindByNummer(n))
                list.append(s);
        return PrintAktuelleAusleihe(*env, titel, list, *b) ? BogenDruck::Gedruckt
                                                            : BogenDruck::Abgebrochen;
    };
}

ReportMenus *reportMenusOf(TFMain &main) {
    // Only a direct child with this name counts; null before installReportMenus has run.
    return main.findChild<ReportMenus *>(QStringLiteral("ReportMenus"), Qt::FindDirectChildrenOnly);
}
