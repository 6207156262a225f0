#pragma once
// The multiple-return dialog TFMultiRueck without its widgets: a person holds
// several copies of one set; the checked ones are returned. In correction mode
// ("Ausleihe-Korrektur") today's lendings are checked, and returning them
// undoes them. The copies come from the records; rows hold copy numbers.

#include "lending/SpecialEntries.h"

#include <QList>
#include <QString>

class MultiRueckLogic {
public:
    explicit MultiRueckLogic(DeskServices &s) : s(s) {}

    struct Row {
        int nummer = 0;
        QString caption, datum, kommentar;
        bool checked = false;
    };
    struct Texts {
        QString caption, Label1;
        bool Button1Visible = false;
    };

    // Fills the dialog for the person's lent copies of the set.
    void Prepare(int schueler, bool korrektur, const QString &signatur, bool kommentarLoeschen);
    Texts FormActivate();
    // "Rückgabe": returns the checked rows. Result 1 (done, the dialog closes)
    // or 0 (the dialog stays).
    int Button2Click();
    // A comment edited on row i (double click, OK): it goes into the copy at once.
    void SetComment(int row, const QString &text);
    QString CommentPrompt(int row) const;

    QString Label4, Label5;
    QList<Row> rows;
    bool CheckBox1 = false;
    // Copies were changed (returned or a comment edited): the caller writes
    // the set's temporary file and sets Modified, whatever the result.
    bool Changed = false;
    int Returned = 0;

private:
    TExemplar *copyOf(int nummer) const;
    DeskServices &s;
    int m_schueler = 0;
    QString m_signatur;
    bool m_korrektur = false;
    bool m_kommentarLoeschen = false;
};
