#pragma once
// What the option dialogs need from the main window: the program state and
// its services, and the few window effects their Ok steps have (list fonts,
// the group page, captions that follow a setting, the data file commands).
// The main window implements it (app/OptionCommands); tests give a fake.

#include <QStringList>

class DataFileController;
class FileOps;
class Help;
class Prompts;
class SettingsStore;
class TGlobals;
struct TPasswoerter;

// The four lists whose font size the user options set.
enum class OptionList { LVSchue = 0, LVBue = 1, BLV1 = 2, BLV2 = 3 };

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    virtual TGlobals &globals() = 0;
    virtual Prompts &prompts() = 0;
    virtual SettingsStore &settingsStore() = 0;
    virtual Help *help() = 0;

    // --- user options ---
    // Font size of a list in points.
    virtual int listFontSize(OptionList list) const = 0;
    virtual void setListFontSize(OptionList list, int points) = 0;
    // The page tab "Gruppen" (TS1).
    virtual bool groupsTabVisible() const = 0;
    virtual void setGroupsTabVisible(bool visible) = 0;
    // The captions of the class-lending group after JahrgangsAusleihe changed.
    virtual void updateKlassenausleiheHinweis() = 0;
    // The reports page's grade-year choices after the grade list changed
    // (Stufenwahl or the grade labels); `previous` is the list they showed.
    virtual void refillGradeChoices(const QStringList &previous) = 0;
    // The reports page's group choice (CBS) after the teachers' class changed.
    virtual void refillGroupChoices() = 0;
    // The notice sound, played as with the PC-speaker option `pcSpeaker`.
    virtual void playHinweisTon(bool pcSpeaker) = 0;

    // --- administrator options ---
    virtual TPasswoerter &passwoerter() = 0;
    virtual FileOps &fileOps() = 0;
    virtual DataFileController &files() = 0;
    // The book-set list was sorted again: the list view follows.
    virtual void bookSetsResorted() = 0;
    // The three lists were replaced: every main list is filled afresh.
    virtual void listsReplaced() = 0;
    virtual void setStandardFileItemsVisible(bool visible) = 0;
    virtual void setSonderPageVisible(bool visible) = 0;
    // Testphase was switched on: the status bar says so.
    virtual void showTestphase() = 0;
    // JgStart or JgEnde changed: every caption that names a grade follows.
    virtual void gradeRangeChanged() = 0;
    // The signature format changed: the group page becomes active.
    virtual void signatureFormatChanged() = 0;
};
