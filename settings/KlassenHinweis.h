#pragma once
// The captions of the class-lending group on the main window's group page:
// with grade-year lending on, the group names the grade year as well.

#include <QString>

struct KlassenHinweisTexts {
    QString caption; // the group box
    QString label;   // the label inside it
};

KlassenHinweisTexts KlassenausleiheHinweis(bool jahrgangsAusleihe);
