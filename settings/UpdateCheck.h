#pragma once
// The update check: fetch the maker's script file, find the published
// version in it and compare it with the program's own. Nothing is ever
// downloaded beyond that text, and nothing is run.

#include <QString>

struct HttpOptions {
    int timeoutMs = 15000;       // the whole request, connection included
    qint64 maxBytes = 1 << 20;   // more of the body is not read
};

// The body as text (Windows-1252); empty when nothing could be fetched;
// "Status: " + code for an answer other than 200 or 302. "http://" is put in
// front of an address without a scheme. The request runs in a thread of its
// own; meanwhile the windows keep painting and timers run, but no user input
// is handled (WaitWithoutUserInput).
QString HttpGetText(const QString &url, const HttpOptions &options = {});

// A version "a.b.c.d" as two words (a<<16|b, c<<16|d). Missing parts are 0,
// a part that is no number counts as 0; false when no part is a number or a
// part lies outside 0..65535.
bool ParseVersion(quint32 &ms, quint32 &ls, const QString &text);
// 1, 0 or -1 as version 1 is greater than, equal to or less than version 2.
int CompareVersion(quint32 ms1, quint32 ls1, quint32 ms2, quint32 ls2);

// What the user is told for a fetched text and the program's own version.
QString UpdateCheckMessage(const QString &fetched, const QString &ownVersion);

// The setting that holds the address of the script file, and its default.
constexpr const char *kUpdateUrlSetting = "UpdateURL";
QString DefaultUpdateUrl();
