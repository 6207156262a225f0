#pragma once
// The installed printers as the platform lists them.

#include "platform/Services.h"

class QtPrinters : public Printers {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
};
