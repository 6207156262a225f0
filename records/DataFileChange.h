#pragma once
// A change of library, all or nothing (used inside the data-file controller
// only). The new marker, safety state, path, name, folder, read-only state,
// title and menu items are made while the change runs; when it ends without
// commit() (a step failed, a question was declined) the run is on its
// library as before: the old values come back, the marker taken for the new
// file is given back, and data put aside with keepData() return.

#include "records/DataFileController.h"
#include "records/UBuch.h"
#include "records/USchue.h"
#include "records/USonder.h"
#include "records/UTPFCV.h"

#include <QDate>
#include <QString>

#include <optional>
#include <tuple>

class DataFileController::LibraryChange {
public:
    explicit LibraryChange(DataFileController &c);
    ~LibraryChange();
    LibraryChange(const LibraryChange &) = delete;
    LibraryChange &operator=(const LibraryChange &) = delete;

    // The new library is the run's own: the old one's marker is released
    // unless the run still writes that file.
    void commit();
    // The records go aside until the change is done (a new empty library):
    // they come back when it fails.
    void keepData();

private:
    struct Data {
        TBuchliste buecher;
        TSchuelerliste schueler;
        TSoListe sonder;
        quint16 nummerZaehler = 0;
        TDateTime letzteVersetzung = 0;
        int fileVersion = 0;
        bool shortSignatureMode = false;
    };

    // What makes up the library the run is on, the window's title and items
    // apart (the window is told when they come back).
    using State = std::tuple<QString, QString, QString, bool, bool, bool, TDateTime, TDateTime,
                             QDate, DataFileSafety, SecondCopyState, HistoryState>;
    auto state();

    DataFileController &c;
    bool m_outermost;
    bool m_done = false;
    State m_before;
    QString m_title;
    bool m_itemsVisible = false;
    std::optional<Data> m_data;
};
