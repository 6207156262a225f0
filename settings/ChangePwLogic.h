#pragma once
// The change of the administrator password (TFChangePw) without widgets.

#include <QString>

class Prompts;
class SettingsStore;
struct TPasswoerter;

enum class ChangePwSchritt {
    ZuEdit3,      // Enter in the first field: on to the second
    Leeren,       // mismatch: both fields emptied, focus on the first
    ZurueckEdit2, // empty password declined: focus on the first field
    Gespeichert,  // stored; the dialog closes with Ok
    Fehlgeschlagen, // could not be stored (reported); nothing changed
};

// Button2Click (also Enter). `focusInEdit2`: the first field has the focus.
ChangePwSchritt ChangePwOk(bool focusInEdit2, const QString &edit2, const QString &edit3,
                           TPasswoerter &pw, SettingsStore &store, Prompts &prompts);
