/*
 * Wires the person commands of the main window: adding and editing through SchErgLogic and
 * TFSchErg, deleting, merging twins, the year-end commands, and the two search dialogs. Each
 * command that changes the person list ends with the same refresh, PersonsChanged, which updates
 * the count, the copy list, the desk, the special page and the person menus; these commands also
 * save with backups. Commands that act on the person page first switch to it through
 * showPersonPage, and they stop when that change is refused. The search dialogs are created on
 * first use and kept under one helper object per window.
 */
#include "app/PersonMenu.h"

#include "app/MainListViews.h"
#include "app/PersonCommands.h"
#include "app/UBSuch.h"
#include "app/UDoppel.h"
#include "app/ULoeOpt.h"
#include "app/UMain.h"
#include "app/USSuch.h"
#include "app/USchErg.h"
#include "app/YearEnd.h"
#include "lending/DeskLogic.h"
#include "lending/UDesk.h"
#include "lending/USoPage.h"
#include "platform/Prompts.h"
#include "records/Globals.h"
#include "ui_ULoeOpt.h"
#include "ui_UMain.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The search dialogs live for the whole run, as the window's children.
struct PersonDialogs : QObject {
    explicit PersonDialogs(QObject *parent) : QObject(parent) {
        setObjectName(QStringLiteral("PersonDialogs"));
    }
    // QPointer turns null when its dialog is deleted, so sSuch and bSuch then build a new one.
    QPointer<TFSSuch> sSuch;
    QPointer<TFBSuch> bSuch;
};

PersonDialogs &dialogsOf(TFMain &w) {
    // Only direct children are searched, by object name, so one holder per window is made on first
    // use and found again afterwards.
    auto *d = w.findChild<PersonDialogs *>(QStringLiteral("PersonDialogs"),
                                           Qt::FindDirectChildrenOnly);
    if (!d)
        d = new PersonDialogs(&w);
    return *d;
}

TFSSuch &sSuch(TFMain &w) {
    PersonDialogs &d = dialogsOf(w);
    if (!d.sSuch)
        d.sSuch = new TFSSuch(w.globals(), &w);
    return *d.sSuch;
}

TFBSuch &bSuch(TFMain &w) {
    PersonDialogs &d = dialogsOf(w);
    if (!d.bSuch)
        d.bSuch = new TFBSuch(w.globals(), &w);
    return *d.bSuch;
}

// The person commands work on page TS2; false when the user stays where he is.
bool showPersonPage(TFMain &w) {
    return w.showPageForCommand(w.ui()->TS2);
}

} // namespace

void ShowSelectedPersonAtDesk(TFMain &w) {
    // Without an open desk, only the loan list is refilled.
    TFDesk *desk = w.desk();
    if (!desk) {
        w.FillAusleiheList();
        return;
    }
    DeskLogic &d = desk->logic();
    // The signature and number fields are emptied first. Then the selected person's number goes
    // into the search field with the caret at its end; with no selection the field stays empty.
    d.TextEdited(DeskField::EdSig, QString(), 0);
    d.TextEdited(DeskField::EdNum, QString(), 0);
    const TSchueler *p = w.selectedPerson();
    d.model.ESuchNumm.text = p ? w.globals().FormatSchuelerNr(p->Nummer) : QString();
    d.model.ESuchNumm.caretAt(int(d.model.ESuchNumm.text.size()));
    d.model.lbKeinerVisible = false;
    w.LVSchueSelectItem();
    desk->refresh();
}

void PersonsChanged(TFMain &w) {
    TGlobals &g = w.globals();
    // The person on the desk stays there as long as the library holds him.
    if (TFDesk *desk = w.desk(); desk && !w.selectedPerson()) {
        const int shown = desk->logic().model.ausleiherNummer;
        if (shown > 0 && g.Schuelerliste.FindByNummer(shown))
            w.selectPerson(shown);
    }
    if (auto *panel = w.findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        panel->setText(S(u"Personenanzahl: ") + QString::number(g.Schuelerliste.Count()));
    w.FillExemplarList(); // the holders of the shown set's copies
    ShowSelectedPersonAtDesk(w); // LVBue and the desk's person field
    w.setSonderPageVisible(!g.Sonderliste.IsEmpty());
    // The special page is re-entered only when it is the current page.
    if (w.ui()->PC->currentWidget() == w.ui()->TS6 && w.soPage())
        w.soPage()->PageEnter();
    w.UpdatePersonMenus();
}

namespace {
void updatePopup(TFMain &w, QMenu *menu) {
    const bool sel = w.ui()->LVSchue->hasSelection();
    // Separators and the Bcheranzahl1 item or submenu keep their state. Every other item follows
    // the selection, and Doppel1 is also hidden when nothing is selected.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || a->objectName() == QLatin1String("Bcheranzahl1") ||
            (a->menu() && a->menu()->objectName() == QLatin1String("Bcheranzahl1")))
            continue;
        a->setEnabled(sel);
        if (a->objectName() == QLatin1String("Doppel1"))
            a->setVisible(sel);
    }
}

QAction *newAction(QMenu *menu, QAction *before, const QString &name, const QString &text) {
    auto *a = new QAction(text, menu);
    a->setObjectName(name);
    menu->insertAction(before, a);
    return a;
}
} // namespace

void installPersonCommands(TFMain &w) {
    Ui::TFMain *ui = w.ui();
    w.wire(ui->Schhinzu1, [&w] { Schhinzu1Click(w); });
    w.wire(ui->Schbearb1, [&w] { Schbearb1Click(w); });
    w.wire(ui->SchuelerLoeschen, [&w] { SchuelerLoeschenClick(w); });
    w.wire(ui->SV1, [&w] { SV1Click(w); });
    w.wire(ui->alleNach14, [&w] { alleNach14Click(w); });
    w.wire(ui->SchL1, [&w] { SchL1Click(w); });

    // The person list's popup: add, edit, delete, (the print items), merge.
    if (auto *menu = w.findChild<QMenu *>(QStringLiteral("PMSchu1"))) {
        // New items go in before the first existing item, giving add, edit, delete, separator,
        // merge, separator, then the existing items. With an empty menu `first` is null, and
        // insertAction appends instead.
        QAction *first = menu->actions().value(0);
        QAction *add = newAction(menu, first, QStringLiteral("SHinzu"), S(u"Person hinzufügen ..."));
        QAction *edit =
            newAction(menu, first, QStringLiteral("SB2"), S(u"Daten der Person bearbeiten"));
        QAction *del = newAction(menu, first, QStringLiteral("SL2"), S(u"Person löschen ..."));
        menu->insertSeparator(first);
        QAction *merge = newAction(menu, first, QStringLiteral("Doppel1"),
                                   S(u"Doppelte Personen zusammenführen ..."));
        menu->insertSeparator(first);
        QObject::connect(add, &QAction::triggered, &w, [&w] { SHinzuClick(w, true); });
        QObject::connect(edit, &QAction::triggered, &w, [&w] { SHinzuClick(w, false); });
        QObject::connect(del, &QAction::triggered, &w, [&w] { SchuelerLoeschenClick(w); });
        QObject::connect(merge, &QAction::triggered, &w, [&w] { Doppel1Click(w); });
        QObject::connect(menu, &QMenu::aboutToShow, &w, [&w, menu] { updatePopup(w, menu); });
        // Called once here so the items are right before the menu is first shown.
        updatePopup(w, menu);
    }

    QObject::connect(ui->BBuchSuchen, &QPushButton::clicked, &w, [&w] { BBuchSuchenClick(w); });

    w.hooks.personBearbeiten = [&w] { SHinzuClick(w, false); };
    w.hooks.schuelerLoeschen = [&w] { SchuelerLoeschenClick(w); };
    w.hooks.chooseBuchSatz = [&w](const QString &preset) { return ChooseBuchSatz(w, preset); };
    w.hooks.chooseSchueler = [&w] { return ChooseSchueler(w); };
    // The label sheets choose their set with the same search.
    w.hooks.buchsatzWaehlen = w.hooks.chooseBuchSatz;
}

// --- adding and editing ---

void SHinzuClick(TFMain &w, bool add) {
    TGlobals &g = w.globals();
    // The password callback is used by BOkClick for the orphan-loan case.
    SchErgLogic logic(g, w.prompts(), [&w] { return w.askAdminPassword(); });
    if (add) {
        // Adding needs the standard file. Editing needs a selected person, whose number puts the
        // logic in edit mode.
        if (!w.EnsureStandardFile())
            return;
    } else {
        const TSchueler *p = w.selectedPerson();
        if (!p)
            return;
        logic.editNummer = p->Nummer;
    }
    // When Activate returns false, the record is gone or no number is free, and the dialog is not
    // shown.
    if (!logic.Activate())
        return;
    {
        // The dialog lives in its own scope, so it is destroyed before Store writes the record.
        TFSchErg dlg(logic, &w);
        if (dlg.exec() != QDialog::Accepted)
            return;
    }
    const int nr = logic.Store();
    // A result of 0 means nothing was stored, because the file is view-only or the number is
    // invalid; there is then no save and no refresh.
    if (nr == 0)
        return;
    w.SaveWithBackups();
    w.RefillSchuelerListSorted(quint16(nr));
    w.ui()->LVSchue->setFocus();
    PersonsChanged(w); // the loan list, the desk and the copies' holders
}

void Schhinzu1Click(TFMain &w) {
    if (showPersonPage(w))
        SHinzuClick(w, true);
}

void Schbearb1Click(TFMain &w) {
    const QString hint =
        S(u"Wählen Sie die Person aus, Sie können mit einem Doppelklick ihre Daten bearbeiten.");
    // On the person page, the editor opens for a selection and the hint appears without one.
    // Elsewhere the page is changed first, the editor is not opened, and the hint appears only
    // when nothing is selected after the change.
    if (w.ui()->PC->currentWidget() == w.ui()->TS2) {
        if (w.ui()->LVSchue->hasSelection())
            SHinzuClick(w, false);
        else
            w.prompts().info(hint);
        return;
    }
    // Leaving the groups page clears the selection: looked at after the change.
    if (showPersonPage(w) && !w.ui()->LVSchue->hasSelection())
        w.prompts().info(hint);
}

// --- merging ---

void Doppel1Click(TFMain &w) {
    if (!w.EnsureStandardFile())
        return;
    const TSchueler *p = w.selectedPerson();
    if (!p)
        return;
    int survivor = 0;
    {
        // The survivor is read while the dialog still exists; a rejected dialog changes nothing.
        TFDoppel dlg(w.globals(), p->Nummer, &w);
        if (dlg.exec() != QDialog::Accepted)
            return;
        survivor = dlg.Survivor();
    }
    // The sort is reset and the list rebuilt before the survivor is selected.
    w.ResetSchuelerSort();
    w.RefillSchuelerListSorted(0);
    w.selectPerson(survivor); // the merged person stays on the desk
    PersonsChanged(w);
    w.SaveWithBackups();
}

// --- searches ---

std::optional<QString> ChooseBuchSatz(TFMain &w, const QString &presetSignatur) {
    return bSuch(w).Choose(presetSignatur);
}

std::optional<int> ChooseSchueler(TFMain &w) {
    return sSuch(w).Choose();
}

void BBuchSuchenClick(TFMain &w) {
    const std::optional<QString> sig = ChooseBuchSatz(w);
    if (!sig)
        return;
    ReportListView *list = w.ui()->BLV1;
    const auto &rows = list->listModel()->rows();
    // A linear search over BLV1's rows by signature; when no row carries the chosen signature,
    // nothing is selected.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key.signatur == *sig) {
            list->selectRow(int(i));
            list->makeVisible(int(i));
            list->setFocus();
            w.BLV1SelectItem();
            return;
        }
}

// --- year end ---

void SV1Click(TFMain &w) {
    TGlobals &g = w.globals();
    if (!w.EnsureStandardFile())
        return;
    // The steps run in order: standard file, the date protection, the question, the password when
    // PwV is set, and the page change last. A refusal at any step leaves the persons and the page
    // as they were.
    if (!VersetzungErlaubt(g.LetzteVersetzung, g.CurrentDate(), g.VersetzungImmer)) {
        w.prompts().info(YearEndTexts::kSchutz, YearEndTexts::kSchutzCaption, MsgIcon::Information);
        return;
    }
    if (w.prompts().ask(YearEndTexts::VersetzenFrage(g.JgEnde), S(u"Versetzen?"),
                        MsgButtons::YesNo, MsgButton::No, MsgIcon::None) != MsgButton::Yes)
        return;
    if (g.PwV && !w.askAdminPassword())
        return;
    if (!showPersonPage(w))
        return;
    VersetzeAlle(g);
    w.SaveWithBackups();
    w.RefillSchuelerListSorted(0);
    PersonsChanged(w);
    w.prompts().info(YearEndTexts::kVersetztHinweis, S(u"Hinweis"), MsgIcon::Information);
}

void alleNach14Click(TFMain &w) {
    TGlobals &g = w.globals();
    // Like the other year-end commands, only on the standard file.
    if (!w.EnsureStandardFile())
        return;
    w.prompts().info(YearEndTexts::Nach14Hinweis(g.JgEnde));
    // Unlike SV1Click and SchL1Click, the password is asked here whatever PwV or PwL say.
    if (!w.askAdminPassword())
        return;
    if (w.prompts().ask(YearEndTexts::kNach14Frage, S(u"Achtung"), MsgButtons::YesNo,
                        MsgButton::No) != MsgButton::Yes)
        return;
    if (!showPersonPage(w))
        return;
    AlleInAbgaengerKlasse(g);
    w.RefillSchuelerListSorted(0);
    PersonsChanged(w);
    w.SaveWithBackups();
}

void SchL1Click(TFMain &w) {
    TGlobals &g = w.globals();
    if (!w.EnsureStandardFile())
        return;
    if (g.PwL && !w.askAdminPassword())
        return;
    if (!showPersonPage(w))
        return;
    // Index 0 maps to LoeschenBuecherBleiben and 1 to LoeschenUndAusmustern; any other value maps
    // to NichtLoeschen.
    int item = 2;
    {
        TFLoeOpt dlg(&w);
        if (dlg.exec() != QDialog::Accepted)
            return;
        item = dlg.itemIndex();
    }
    LoescheAbgaenger(g, item == 0   ? LoeschOption::LoeschenBuecherBleiben
                        : item == 1 ? LoeschOption::LoeschenUndAusmustern
                                    : LoeschOption::NichtLoeschen);
    w.SaveWithBackups();
    w.RefillSchuelerListSorted(0);
    PersonsChanged(w);
}

void SchuelerLoeschenClick(TFMain &w) {
    Ui::TFMain *ui = w.ui();
    TGlobals &g = w.globals();
    if (ui->PC->currentWidget() != ui->TS2) {
        showPersonPage(w); // the command acts on its next use
        return;
    }
    if (!w.EnsureStandardFile())
        return;
    ReportListView *list = ui->LVSchue;
    const int row = list->selectedRow();
    TSchueler *p = w.selectedPerson();
    if (row < 0 || !p)
        return;
    const int nummer = p->Nummer;
    // z.r counts the person's remaining rows in the loan list; when it is 0, the person is deleted
    // right after the question.
    const PersonLoeschZeilen z = ZaehleLoeschZeilen(BuildAusleiheRows(g, p->SignedNummer()).rows);
    const PersonLoeschFrage f = MakePersonLoeschFrage(g, *p, list->row(row).texts.value(0), z);
    if (w.prompts().ask(f.text, S(u"Person löschen"), MsgButtons::YesNo, MsgButton::No, f.icon) !=
        MsgButton::Yes)
        return;

    bool loeschen = z.r == 0;
    // With rows left and f.abgaenger set, the options dialog follows, with the password first when
    // PwL is set. Its Label2 and B1 stay hidden unless z.aFlag. Cancel or item 2 stops, item 1
    // retires the loans, and then the person is deleted.
    if (z.r > 0 && f.abgaenger) {
        if (g.PwL && !w.askAdminPassword())
            return;
        TFLoeOpt dlg(&w);
        dlg.setWindowTitle(S(u"Löschen einer Person"));
        dlg.ui()->Label1->setText(
            S(u"Wie soll bei dieser Person verfahren werden, der noch mit der Buchrückgabe im "
              u"Rückstand ist (oder bei dem noch Sondereinträge vermerkt sind)?"));
        if (!z.aFlag) {
            dlg.ui()->Label2->hide();
            dlg.ui()->B1->hide();
        }
        if (dlg.exec() != QDialog::Accepted || dlg.itemIndex() == 2)
            return;
        p = g.Schuelerliste.FindByNummer(nummer); // looked up again after the dialog
        if (!p)
            return;
        if (dlg.itemIndex() == 1)
            MustereAusleihenAus(g, p->SignedNummer());
        loeschen = true;
    } else if (z.r > 0) {
        InAbgaengerKlasse(g, *p);
        w.RefillSchuelerListSorted(0);
        w.selectPerson(nummer);
        list->setFocus();
    }

    if (loeschen) {
        DeleteSchueler(g, p); // freed
        p = nullptr;
        g.Modified = true;
        // The row holding the deleted number is looked up, with the earlier selected row as the
        // fallback.
        int at = row;
        const auto &rows = list->listModel()->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key.schueler == nummer)
                at = int(i);
        list->listModel()->removeRowAt(at);
        // The selection moves to the row that took the deleted one's place, or to the new last
        // row.
        const int next = std::min(at, list->rowCount() - 1);
        list->selectRow(next);
        list->makeVisible(next);
    }
    PersonsChanged(w);
    if (TFDesk *desk = w.desk()) {
        // The desk's focus goes back to its number search field.
        desk->logic().SetFocus(DeskField::ESuchNumm);
        desk->refresh();
    }
    w.SaveWithBackups();
}
