/*
 * An about box that is built anew for each showing. The constructor sets up the widgets, and
 * FormCreate then adds the icon and the version text. showEvent centres the window on its screen.
 * A click on the icon, caught by the event filter, shows a note through the given Prompts, and
 * Info2Click runs the box modally on the stack.
 */
#include "app/Uinfo.h"

#include "platform/Prompts.h"
#include "ui_Uinfo.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QStyle>

TFInfo::TFInfo(const QString &versionString, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFInfo>()), m_prompts(prompts) {
    m_ui->setupUi(this);
    // A title bar without a system menu: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = m_ui->ProductName->font();
    bold.setBold(true);
    m_ui->ProductName->setFont(bold);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    m_ui->Image1->installEventFilter(this);
    FormCreate(versionString);
}

TFInfo::~TFInfo() = default;

// Centred on the screen, not on the main window.
void TFInfo::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Without a screen, the window stays where the base class placed it.
    if (QScreen *screen = this->screen()) {
        // The frame geometry includes the title bar, so the whole window is centred and not just
        // its contents.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFInfo::FormCreate(const QString &versionString) {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) // a build without its own icon shows the system's
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    // The icon is drawn at 32 by 32 pixels, and the label is resized to fit it.
    m_ui->Image1->setPixmap(icon.pixmap(32, 32));
    m_ui->Image1->adjustSize();
    m_ui->Version->setText(QStringLiteral("Version: ") + versionString);
}

QString TFInfo::Image1Caption() {
    return QStringLiteral("Bitte um Nachsicht...");
}

QString TFInfo::Image1Text() {
    return QStringLiteral(
        "Liebe ANWENDERINNEN dieses Programms,\r\rum für das Arbeiten mit diesem Programm "
        "Hinweis-Texte und\rbeschreibende Stichwörter möglichst übersichtlich und kurz\rzu "
        "gestalten, wurde meistens auf die Formulierung der femi-\rninen Form verzichtet. Mit "
        "'Schülern' sind stets auch auch\rSchülerinnen gemeint, außerdem aber auch "
        "Lehrerinnen,\rLehrer sowie sonstige Ausleiher(innen).");
}

void TFInfo::Image1Click() {
    m_prompts.info(Image1Text(), Image1Caption(), MsgIcon::Information);
}

bool TFInfo::eventFilter(QObject *obj, QEvent *ev) {
    // The filter reacts on button release and consumes the event, so the label never handles the
    // click itself.
    if (obj == m_ui->Image1 && ev->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void Info2Click(QWidget *parent, const QString &versionString, Prompts &prompts) {
    // The dialog lives on the stack and is destroyed once exec returns.
    TFInfo dlg(versionString, prompts, parent);
    dlg.exec();
}
