/*
 * Returns the build's LQT_VERSION text, trimmed, or "0.00" when the build gives none or only
 * blanks.
 */
#include "platform/Version.h"

QString VersionOrDefault(const QString &buildVersion) {
    const QString v = buildVersion.trimmed();
    return v.isEmpty() ? QStringLiteral("0.00") : v;
}

QString GetFileVersionString() {
#ifdef LQT_VERSION
    return VersionOrDefault(QStringLiteral(LQT_VERSION));
#else
    return VersionOrDefault(QString());
#endif
}
