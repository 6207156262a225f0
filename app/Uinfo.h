#pragma once
// TFInfo: the about box ("Info" under "?"), made for each showing. It shows
// the product name, the program's version, the application icon (a click on
// it shows a note on the wording of the program) and closes through "OK";
// it has no close box.

#include <QDialog>

#include <memory>

class Prompts;

namespace Ui {
class TFInfo;
}

class TFInfo : public QDialog {
    Q_OBJECT
public:
    TFInfo(const QString &versionString, Prompts &prompts, QWidget *parent = nullptr);
    ~TFInfo() override;

    Ui::TFInfo *ui() const { return m_ui.get(); }
    void Image1Click();

    // The note shown by a click on the icon.
    static QString Image1Text();
    static QString Image1Caption();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void FormCreate(const QString &versionString);
    std::unique_ptr<Ui::TFInfo> m_ui;
    Prompts &m_prompts;
};

// "Info" (Info2): the about box, modal, freed afterwards.
void Info2Click(QWidget *parent, const QString &versionString, Prompts &prompts);
