#pragma once
// Removable media ("drive A:"). A copy to a removable medium keeps its image for
// a byte-for-byte check and is probed once, unbuffered, to find out whether the
// medium must be re-inserted before it can be read back.

#include <QString>

class RemovableMedia {
public:
    virtual ~RemovableMedia() = default;
    // True when the path lies on the removable medium A:.
    virtual bool isOnDriveA(const QString &path) const = 0;
    // Opens the existing file once with unbuffered access and no access
    // rights; true when that succeeded.
    virtual bool probeUnbuffered(const QString &path) const = 0;
};

// This machine has no drive A: every path answers "no".
class NoRemovableMedia : public RemovableMedia {
public:
    bool isOnDriveA(const QString &) const override { return false; }
    bool probeUnbuffered(const QString &) const override { return false; }
};
