/*
 * Shows one special entry of a SoEintrLogic in detail and turns the dialog's buttons into result
 * codes. run calls FormActivate, which takes every text, colour and visibility from the logic's
 * FormActivate, then runs the dialog modally. The comment button asks through the replaceable
 * inputComment and hands a changed text to the logic; the copy button looks the entry's copy up
 * and passes it to showExemplar. Button4's result comes from the logic, and run lets only Entry
 * and Discard through, mapping every other code to Cancel.
 */
#include "lending/USoEintr.h"

#include "platform/Prompts.h"
#include "ui_USoEintr.h"

#include <QInputDialog>

TFSoEintr::TFSoEintr(SoEintrLogic &logic, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSoEintr>()), logic(logic) {
    ui->setupUi(this);
    inputComment = [this](const QString &caption, const QString &text) -> std::optional<QString> {
        bool ok = false;
        const QString r =
            QInputDialog::getText(this, caption, QString(), QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(r) : std::nullopt;
    };
    connect(ui->bEditComment, &QPushButton::clicked, this, &TFSoEintr::bEditCommentClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TFSoEintr::Button1Click);
    connect(ui->BDr, &QPushButton::clicked, this, [this] {
        DruckeSondereintrag(this->logic.s, this->logic.Eintrag);
        ui->Button2->setFocus();
    });
    connect(ui->Button4, &QPushButton::clicked, this, [this] { done(this->logic.Button4Click()); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { done(DeskResult::Cancel); });
}

TFSoEintr::~TFSoEintr() = default;

void TFSoEintr::FormActivate() {
    const auto t = logic.FormActivate();
    ui->Button2->setFocus();
    setWindowTitle(t.caption);
    ui->Label19->setVisible(t.Label19Visible);
    ui->Label20->setVisible(t.Label19Visible);
    ui->Label20->setText(t.Label20);
    const QString navy = QStringLiteral("color: navy;"), red = QStringLiteral("color: red;");
    // The two pairs swap colours: with mainEntry the first pair is navy and the second red,
    // otherwise the reverse.
    ui->StaticText1->setStyleSheet(t.mainEntry ? navy : red);
    ui->St6->setStyleSheet(t.mainEntry ? navy : red);
    ui->StaticText5->setStyleSheet(t.mainEntry ? red : navy);
    ui->ST7->setStyleSheet(t.mainEntry ? red : navy);
    ui->Panel2->setVisible(t.twoParties);
    ui->StaticText1->setText(t.StaticText1);
    ui->Label3->setText(t.Label3);
    ui->Label7->setText(t.Label7);
    ui->StaticText2->setText(t.StaticText2);
    ui->StaticText3->setText(t.StaticText3);
    ui->StaticText4->setText(t.StaticText4);
    ui->Label9->setText(t.Label9);
    ui->Label12->setText(t.Label12);
    ui->Label12->setAlignment(t.Label12Right ? Qt::AlignRight : Qt::AlignLeft);
    ui->Label23->setText(t.Label23);
    ui->StaticText5->setText(t.StaticText5);
    ui->Label15->setText(t.Label15);
    ui->Label17->setText(t.Label17);
    ui->ST7->setText(t.ST7);
    // Panel1 is hidden only when there are two parties, the logic does not ask for it and the
    // entry is not the main one.
    ui->Panel1->setVisible(!t.twoParties || t.Panel1Visible || t.mainEntry);
    ui->St6->setText(t.St6);
    ui->St6->setVisible(t.St6Visible);
    ui->Label18->setVisible(t.St6Visible || t.Label18Visible);
    ui->bEditComment->setVisible(t.St6Visible);
    // Two parties need the wider window; the height stays as it is.
    resize(t.twoParties ? 725 : 380, height());
}

void TFSoEintr::bEditCommentClick() {
    if (!inputComment)
        return;
    const auto r =
        inputComment(QStringLiteral("Kommentar für ") + logic.shortName(), ui->St6->text());
    // A cancelled query or an unchanged text leaves both label and logic untouched.
    if (r && *r != ui->St6->text()) {
        ui->St6->setText(*r);
        logic.SetComment(*r);
    }
}

void TFSoEintr::Button1Click() {
    TSoEintrag *e = logic.s.g.Sonderliste.FindById(logic.Eintrag);
    // Either lookup can come back empty; a missing entry or copy gives the message, and an unset
    // showExemplar does nothing.
    TExemplar *x = e ? e->GetExemplar(logic.s.g.Buchliste) : nullptr;
    if (x) {
        if (showExemplar)
            showExemplar(x);
    } else {
        logic.s.prompts.info(QStringLiteral("Dieses Exemplar existiert nicht!"));
    }
    ui->Button2->setFocus();
}

int TFSoEintr::run() {
    FormActivate();
    const int r = exec();
    return r == DeskResult::Entry || r == DeskResult::Discard ? r : DeskResult::Cancel;
}
