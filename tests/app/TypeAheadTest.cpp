// Typing in the main window's lists: the person list finds surnames and hands
// scans to the desk, the book-set list finds signatures and takes scanned copy
// labels. First the rules alone, then key by key on the running window.

#include "app/MainListViews.h"
#include "app/TypeAhead.h"
#include "app/UExmplCmmt.h"
#include "lending/UDesk.h"
#include "records/Globals.h"
#include "tests/app/MainFixture.h"
#include "tests/support/GuiHarness.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
QString S(const char16_t *s) {
    return QString::fromUtf16(s);
}

TypeAheadRows Rows(const QStringList &texts) {
    return {int(texts.size()), [texts](int i) { return texts.at(i); }};
}

// Surnames in list order, as the person list shows them sorted by name.
void BuildNames(TGlobals &g) {
    int nr = 1;
    for (const char16_t *n : {u"Adler", u"Maier", u"Mehl", u"Müller", u"Münzer", u"Zander"})
        g.Schuelerliste.AddSorted(std::make_unique<TSchueler>(
            QStringLiteral("Vor"), QString(), QString::fromUtf16(n), QStringLiteral("5a"),
            quint16(nr++)));
}
} // namespace

// --- the rules alone ---

TEST(TypeAheadRules, PersonSearchStepByStep) {
    const TypeAheadRows rows = Rows({S(u"Adler"), S(u"Maier"), S(u"MÜLLER"), S(u"Münzer")});
    PersonTypeAhead p;
    QString buf;
    struct Step {
        QChar key;
        int selected; // the selection before the key
        int expect;
        const char16_t *buffer;
    };
    const Step steps[] = {
        {u'M', -1, 1, u"m"},   // any case, lower-case buffer
        {u'ü', 1, 2, u"mü"},   // from the selected row on; the surname in any case
        {u'n', 2, 3, u"mün"},  //
        {u'x', 3, -1, u""},    // no match: beep, buffer emptied
        {u'a', 3, 0, u"a"},    // an empty buffer searches from the top
    };
    for (const Step &s : steps) {
        const TypeAheadStep r = p.Search(buf, s.key, s.selected, rows);
        EXPECT_EQ(r.select, s.expect) << QString(s.key).toStdString();
        EXPECT_EQ(r.beep, s.expect < 0);
        EXPECT_TRUE(r.swallow);
        EXPECT_EQ(buf, QString::fromUtf16(s.buffer));
    }
    // In an empty list a key only beeps.
    QString empty;
    const TypeAheadStep r = p.Search(empty, u'a', -1, Rows({}));
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(r.select, -1);
    EXPECT_TRUE(empty.isEmpty());

    // Releasing the typed key keeps the buffer; a released arrow key empties it.
    buf = QStringLiteral("ma");
    p.SchuelerSuchAktiv = true;
    p.KeyUp(buf, false, true);
    EXPECT_EQ(buf, QStringLiteral("ma"));
    p.KeyUp(buf, true, false); // Shift
    EXPECT_EQ(buf, QStringLiteral("ma"));
    p.KeyUp(buf, false, true); // a letter key
    EXPECT_EQ(buf, QStringLiteral("ma"));
    p.KeyUp(buf, false, IsLetterKey(Qt::Key_Down));
    EXPECT_TRUE(buf.isEmpty());
    EXPECT_TRUE(IsLetterKey(0xDC)); // Ü
    EXPECT_FALSE(IsLetterKey(Qt::Key_F2));
}

TEST(TypeAheadRules, ScannedCopyCodesInTheBookSetList) {
    TGlobals g;
    g.ShortSignatureMode = false;
    g.SetNummernFormate();
    ASSERT_EQ(g.SigLen, 8);
    ASSERT_EQ(g.BarcodeLen, 12);
    const TypeAheadRows rows = Rows({S(u"DE000010"), S(u"EN000005"), S(u"MA000002")});
    BookSetTypeAhead b(g);
    int sel = -1;
    for (QChar c : QStringLiteral("$MA000002")) {
        const TypeAheadStep s = b.KeyPress(c, sel, rows);
        EXPECT_TRUE(s.swallow);
        EXPECT_FALSE(s.beep);
        if (s.select >= 0)
            sel = s.select;
    }
    EXPECT_EQ(sel, 2);
    for (QChar c : QStringLiteral("0003")) { // the copy number: no search
        const TypeAheadStep s = b.KeyPress(c, sel, rows);
        EXPECT_EQ(s.select, -1);
        EXPECT_FALSE(s.beep);
    }
    bool swallow = false;
    BookSetTypeAhead::Enter e = b.KeyDown(Qt::Key_Return, S(u"MA000002"), swallow);
    EXPECT_TRUE(swallow);
    EXPECT_FALSE(e.buchsatz);
    EXPECT_EQ(e.exemplarNummer, 3);
    EXPECT_TRUE(b.SuchPuffer.isEmpty());

    struct Case {
        const char16_t *typed, *selected;
        bool buchsatz;
        int nummer;
    };
    const Case cases[] = {
        {u"ma000002000x", u"MA000002", false, -1}, // no number
        {u"en0000050001", u"MA000002", false, -1}, // another set's code
        {u"ma", u"MA000002", true, -1},           // a prefix: the book-set dialog
    };
    for (const Case &c : cases) {
        b.SuchPuffer = QString::fromUtf16(c.typed);
        e = b.KeyDown(Qt::Key_Enter, QString::fromUtf16(c.selected), swallow);
        EXPECT_EQ(e.buchsatz, c.buchsatz) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(e.exemplarNummer, c.nummer);
    }
    // Enter without a selected set, and an arrow key: nothing, the key goes on.
    e = b.KeyDown(Qt::Key_Return, QString(), swallow);
    EXPECT_FALSE(e.handled);
    EXPECT_FALSE(swallow);
    // Only Ctrl+Alt ends an active search; without one a key up empties the buffer.
    b.SuchPuffer = QStringLiteral("ma");
    b.SuchAktiv = true;
    b.KeyUp(false);
    EXPECT_TRUE(b.SuchAktiv);
    b.KeyUp(true);
    EXPECT_FALSE(b.SuchAktiv);
    EXPECT_EQ(b.SuchPuffer, QStringLiteral("ma"));
    b.KeyUp(false);
    EXPECT_TRUE(b.SuchPuffer.isEmpty());
    // A code longer than a copy label searches again and finds nothing.
    b.SuchPuffer = QStringLiteral("ma0000020003");
    EXPECT_TRUE(b.KeyPress(u'4', 2, rows).beep);
}

// --- on the running window ---

namespace {
struct TypeAheadGui : ::testing::Test {
    GuiHarness h;
    Ui::TFMain *ui = nullptr;
    void start(const std::function<void(TGlobals &)> &build) {
        h.writeDataFile(build);
        ASSERT_TRUE(h.start());
        ui = h.ui();
        h.g().ScanStartGross = false; // scans start with '$'
        QApplication::setActiveWindow(h.main());
        ASSERT_TRUE(h.waitFor([this] { return QApplication::activeWindow() == h.main(); }));
    }
    QString lbSuch() const {
        return h.main()->desk()->findChild<QLabel *>(QStringLiteral("lbSuch"))->text();
    }
    QString selectedName() const {
        const int r = ui->LVSchue->selectedRow();
        return r >= 0 ? h.row(ui->LVSchue, r).value(1) : QString();
    }
    QString selectedSet() const {
        const int r = ui->BLV1->selectedRow();
        return r >= 0 ? h.row(ui->BLV1, r).value(0) : QString();
    }
    QString focusName() const {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    size_t beeps() const { return h.sound.events.size(); }
    // Back in the window after a dialog, with the keyboard in `w`.
    void focus(QWidget *w) {
        QApplication::setActiveWindow(h.main());
        ASSERT_TRUE(h.waitFor([this] { return QApplication::activeWindow() == h.main(); }));
        w->setFocus();
        h.processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
};
} // namespace

TEST_F(TypeAheadGui, PersonListFindsSurnamesKeyByKey) {
    start(BuildNames);
    ui->LVSchue->setFocus();
    h.processEvents();
    ASSERT_EQ(focusName(), "LVSchue");
    ASSERT_FALSE(ui->LVSchue->hasSelection());
    const size_t before = beeps();

    h.type(QStringLiteral("m"));
    EXPECT_EQ(selectedName(), S(u"Maier, Vor"));
    EXPECT_EQ(lbSuch(), QStringLiteral("m"));
    h.type(S(u"ü"));
    EXPECT_EQ(selectedName(), S(u"Müller, Vor"));
    EXPECT_EQ(lbSuch(), S(u"mü"));
    // The desk follows the selection.
    EXPECT_EQ(h.main()->desk()->logic().model.ESuchNumm.text, QStringLiteral("004"));
    // No surname goes on with "müq": a beep, the buffer is emptied, the person stays.
    h.type(QStringLiteral("q"));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(lbSuch(), QString());
    EXPECT_EQ(selectedName(), S(u"Müller, Vor"));

    // Down ends the type-ahead: the next letter searches from the top.
    h.type(QStringLiteral("me"));
    EXPECT_EQ(selectedName(), S(u"Mehl, Vor"));
    h.key(Qt::Key_Down);
    EXPECT_EQ(selectedName(), S(u"Müller, Vor"));
    EXPECT_EQ(lbSuch(), QString());
    h.type(QStringLiteral("m"));
    EXPECT_EQ(selectedName(), S(u"Maier, Vor"));
    EXPECT_EQ(lbSuch(), QStringLiteral("m"));
    // A capital letter searches the same way (a '$' desk takes no capitals).
    h.key(Qt::Key_Escape);
    EXPECT_EQ(lbSuch(), QString());
    EXPECT_EQ(focusName(), "LVSchue");
    h.type(QStringLiteral("Z"));
    EXPECT_EQ(selectedName(), S(u"Zander, Vor"));
    EXPECT_EQ(beeps(), before + 1);

    // Enter leads to the desk's signature field.
    h.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(focusName(), "EdSig");
    EXPECT_EQ(lbSuch(), QString()); // leaving the list empties the buffer

    // A letter typed into the desk's number field goes on in the list.
    focus(h.main()->desk()->findChild<QLineEdit *>(QStringLiteral("ESuchNumm")));
    h.type(QStringLiteral("ad"));
    EXPECT_EQ(focusName(), "LVSchue");
    EXPECT_EQ(selectedName(), S(u"Adler, Vor"));
    EXPECT_EQ(lbSuch(), QStringLiteral("ad"));
    EXPECT_EQ(beeps(), before + 1);
}

TEST_F(TypeAheadGui, PersonListHandsCardsAndBookScansToTheDesk) {
    start(BuildNames);
    ui->LVSchue->setFocus();
    h.processEvents();
    const size_t before = beeps();
    // '%' starts a scanned card: the number field takes it, of any length.
    h.type(QStringLiteral("%"));
    EXPECT_EQ(focusName(), "ESuchNumm");
    EXPECT_FALSE(ui->LVSchue->hasSelection());
    EXPECT_EQ(h.main()->desk()->logic().model.ESuchNumm.maxLength, 0);
    EXPECT_GT(h.main()->desk()->findChild<QLineEdit *>(QStringLiteral("ESuchNumm"))->maxLength(),
              100);
    // '$' starts a scanned copy label at the signature field.
    ui->LVSchue->setFocus();
    h.processEvents();
    h.type(QStringLiteral("$"));
    EXPECT_EQ(focusName(), "EdSig");
    EXPECT_FALSE(ui->LVSchue->hasSelection());
    EXPECT_EQ(beeps(), before);
}

TEST_F(TypeAheadGui, ScannedCopyLabelInTheBookSetList) {
    start(BuildMainFixture);
    ui->PC->setCurrentWidget(ui->TS3);
    ui->BLV1->setFocus();
    h.processEvents();
    ASSERT_EQ(focusName(), "BLV1");

    // The set is found while the signature is typed and kept during the number.
    const size_t before = beeps();
    h.type(QStringLiteral("$m"));
    EXPECT_EQ(selectedSet(), QStringLiteral("MA000002"));
    EXPECT_EQ(h.column(ui->BLV2, 0), QStringList{QStringLiteral("0002")});
    h.type(QStringLiteral("A0000020003"));
    EXPECT_EQ(selectedSet(), QStringLiteral("MA000002"));
    EXPECT_EQ(beeps(), before);

    // Enter opens that copy's properties: editable only with KommBearbErlauben
    // on the standard file.
    struct Case {
        bool erlaubt, viewOnly, nurLesen;
    };
    const Case cases[] = {{true, false, false}, {false, false, true}, {true, true, true}};
    for (const Case &c : cases) {
        h.g().KommBearbErlauben = c.erlaubt;
        h.g().ReadOnlyFile = c.viewOnly;
        if (&c != &cases[0]) { // the first case has the label typed already
            focus(ui->BLV1);
            h.type(QStringLiteral("$MA0000020003"));
        }
        int shown = 0;
        h.onModal<TFExmplCmmt>([&](TFExmplCmmt *d) {
            ++shown;
            ASSERT_NE(d->Exemplar, nullptr);
            EXPECT_EQ(d->Exemplar->Nummer, 3);
            EXPECT_EQ(d->NurLesen, c.nurLesen);
            d->reject();
        });
        h.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(shown, 1);
    }
    h.g().ReadOnlyFile = false;
    focus(ui->BLV1);

    // A copy the set lacks opens nothing.
    bool opened = false;
    h.main()->hooks.exemplarEigenschaften = [&](TExemplar &, bool) -> std::optional<QString> {
        opened = true;
        return std::nullopt;
    };
    h.type(QStringLiteral("$MA0000020009\r"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(selectedSet(), QStringLiteral("MA000002"));

    // A signature prefix and Enter: the book-set dialog of the selected set.
    QString dialogOf;
    h.main()->hooks.bearbeiteBuchsatz = [&](TBuchSatz &b, bool &) {
        dialogOf = b.Signatur;
        return false;
    };
    h.type(QStringLiteral("en\r"));
    EXPECT_EQ(dialogOf, QStringLiteral("EN000005"));
    // A letter that no signature goes on with beeps and empties the buffer:
    // the next letter searches from the top.
    h.type(QStringLiteral("x"));
    EXPECT_EQ(beeps(), before + 1);
    h.type(QStringLiteral("d"));
    EXPECT_EQ(selectedSet(), QStringLiteral("DE000010"));
    // A mouse click on the list empties the buffer too.
    h.clickRow(ui->BLV1, 2);
    h.type(QStringLiteral("e\r"));
    EXPECT_EQ(dialogOf, QStringLiteral("EN000005"));
    EXPECT_EQ(beeps(), before + 1);
}
