#pragma once
// The options menu ("Optionen", Extras1): the user options, the
// administrator options and the change of the administrator password, and
// the rule that shows the administrator items only while Shift is held as
// the menu opens. The main window installs it once.

#include "settings/OptionsHost.h"

#include <QObject>

#include <functional>

class TFMain;
class TFOptionen;
class TFChangePw;

class OptionCommands : public QObject, public OptionsHost {
    Q_OBJECT
public:
    explicit OptionCommands(TFMain &w);

    // Whether Shift is held (the menu's rule); tests replace it, since an
    // offscreen platform reports no modifiers.
    std::function<bool()> shiftHeld;

    void Extras1Click();
    void Opt1Click();
    void ChefOptionen1Click();
    void Pw2Click();

    // --- OptionsHost ---
    TGlobals &globals() override;
    Prompts &prompts() override;
    SettingsStore &settingsStore() override;
    Help *help() override;
    int listFontSize(OptionList list) const override;
    void setListFontSize(OptionList list, int points) override;
    bool groupsTabVisible() const override;
    void setGroupsTabVisible(bool visible) override;
    void updateKlassenausleiheHinweis() override;
    void refillGradeChoices(const QStringList &previous) override;
    void refillGroupChoices() override;
    void playHinweisTon(bool pcSpeaker) override;
    TPasswoerter &passwoerter() override;
    FileOps &fileOps() override;
    DataFileController &files() override;
    void bookSetsResorted() override;
    void listsReplaced() override;
    void setStandardFileItemsVisible(bool visible) override;
    void setSonderPageVisible(bool visible) override;
    void showTestphase() override;
    void gradeRangeChanged() override;
    void signatureFormatChanged() override;

private:
    TFMain &w;
    TFOptionen *m_optionen = nullptr; // made at the first opening, kept for the run
    TFChangePw *m_changePw = nullptr;
};

// Wires Opt1, ChefOptionen1 and Pw2 and the Shift rule of the menu.
OptionCommands *installOptionCommands(TFMain &w);
