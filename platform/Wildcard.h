#pragma once
// File-name patterns with the rules of Windows: "*" any run of characters,
// "?" one character, where a "?" standing at the end of the name or just
// before a "." also matches nothing ("~????????.tmp" finds "~Sondr.tmp");
// letters are compared without regard to case.

#include <QString>
#include <QStringList>

bool WildcardMatch(const QString &pattern, const QString &name);

class FileOps;
// Names (without folder) of the ordinary files in `dir` matching `pattern`, sorted.
QStringList FindFiles(FileOps &ops, const QString &dir, const QString &pattern);
