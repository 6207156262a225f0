/*
 * Decides, without widgets, what the OK action of the administrator password dialog does next, and
 * returns that step for the dialog to carry out. A mismatch or a declined empty password returns
 * before anything is written. On success the new passwords go to the store first and are copied
 * into pw only when that write succeeded, so memory never runs ahead of storage.
 */
#include "settings/ChangePwLogic.h"

#include "platform/Prompts.h"
#include "records/Passwords.h"

ChangePwSchritt ChangePwOk(bool focusInEdit2, const QString &edit2, const QString &edit3,
                           TPasswoerter &pw, SettingsStore &store, Prompts &prompts) {
    // Enter in the first field only moves on; nothing is compared yet.
    if (focusInEdit2)
        return ChangePwSchritt::ZuEdit3;
    if (edit2 != edit3) {
        prompts.message({QStringLiteral("Die eingegebenen Passwörter stimmen nicht überein."),
                         QString(), MsgIcon::None, MsgButtons::Ok, MsgButton::None});
        return ChangePwSchritt::Leeren;
    }
    const bool leer = edit2.isEmpty();
    if (leer &&
        prompts.ask(QStringLiteral("Bei leerem Passwort erfolgt keine Passwortabfrage, Sie "
                                   "verzichten dann auf Sicherheit. Möchten Sie trotzdem "
                                   "fortfahren?"),
                    QStringLiteral("Achtung!"), MsgButtons::YesNo) != MsgButton::Yes)
        return ChangePwSchritt::ZurueckEdit2;
    // An empty chef password also clears the start password; when that is already empty, nothing
    // extra is written.
    const bool startLoeschen = leer && !pw.ProgrammstartPasswort.IsEmpty();
    if (startLoeschen)
        prompts.message(
            {QStringLiteral("Weil das Chef-Passwort leer ist, wird auch das "
                            "Programmstart-Passwort gelöscht."),
             QStringLiteral("Hinweis"), MsgIcon::Information, MsgButtons::Ok, MsgButton::None});

    // Built with the stored iteration count, also for an empty password.
    const TPasswort chef = TPasswort::Neu(edit2, pw.Iterationen);
    QList<QPair<PasswortArt, TPasswort>> neu{{PasswortArt::Chef, chef}};
    if (startLoeschen)
        neu.append({PasswortArt::Programmstart, TPasswort()});
    if (!WritePasswoerter(store, neu, &prompts))
        return ChangePwSchritt::Fehlgeschlagen; // the old passwords stay in force
    pw.ChefPasswort = chef;
    if (startLoeschen)
        pw.ProgrammstartPasswort = TPasswort();
    return ChangePwSchritt::Gespeichert;
}
