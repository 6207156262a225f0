/*
 * The dialog asks about pending input. ask() fills the title, memo and three button captions from
 * MakePendingInputTexts, runs modally, and maps the exit code to a PendingAnswer. Each button ends
 * the dialog with its answer's int value, and any other code, such as the one from Esc or the
 * close box, becomes Abbrechen.
 */
#include "lending/UEinzlCloseQu.h"

#include "lending/DeskLogic.h"
#include "ui_UEinzlCloseQu.h"

namespace {
// Button captions hold line breaks; Qt shows "\n".
QString lines(QString s) {
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

TFEinzlCloseQu::TFEinzlCloseQu(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFEinzlCloseQu>()) {
    ui->setupUi(this);
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual window
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui->BAusfuehren, &QPushButton::clicked, this,
            [this] { done(int(PendingAnswer::Ausfuehren)); });
    connect(ui->BIgnore, &QPushButton::clicked, this,
            [this] { done(int(PendingAnswer::Ignorieren)); });
    connect(ui->BCancel, &QPushButton::clicked, this,
            [this] { done(int(PendingAnswer::Abbrechen)); });
}

TFEinzlCloseQu::~TFEinzlCloseQu() = default;

PendingAnswer TFEinzlCloseQu::ask(int tag, const QString &aktion) {
    const PendingInputTexts t = MakePendingInputTexts(tag, aktion);
    setWindowTitle(t.caption);
    ui->Memo1->setPlainText(lines(t.Memo1));
    ui->BAusfuehren->setText(lines(t.BAusfuehren));
    ui->BIgnore->setText(lines(t.BIgnore));
    ui->BCancel->setText(lines(t.BCancel));
    // The cancel button starts with the focus.
    ui->BCancel->setFocus();
    const int r = exec();
    if (r == int(PendingAnswer::Ausfuehren))
        return PendingAnswer::Ausfuehren;
    if (r == int(PendingAnswer::Ignorieren))
        return PendingAnswer::Ignorieren;
    return PendingAnswer::Abbrechen;
}
