#pragma once
// The program's own version, from the build ("1.0.0"); "0.00" when the build
// names none.

#include <QString>

QString GetFileVersionString();
// The version text for a build version: "0.00" when it is empty.
QString VersionOrDefault(const QString &buildVersion);
