/*
 * Passes QPrinterInfo's printer names and its default printer through unchanged.
 */
#include "platform/gui/QtPrinters.h"

#include <QPrinterInfo>

QStringList QtPrinters::printerNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrinters::defaultPrinter() const {
    return QPrinterInfo::defaultPrinterName();
}
