#pragma once
// "Schüler/Tutoren-Import": shows a borrower file, lets the user drag its
// columns onto the target fields and imports the rows. The work is done by
// ImportModel and ImportMerger (ImportLogic.h); this is the window around them.

#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "records/Globals.h"
#include "settings/ImportLogic.h"

#include <QButtonGroup>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class TFImport;
}
class TFDublettenWahl;

class TFImport : public QDialog {
    Q_OBJECT
public:
    // Result of "Neu öffnen...": the command offers the file choice again.
    static constexpr int kResultRetry = 4;

    TFImport(TGlobals &g, Prompts &prompts, SettingsStore &store, Help *help, QWidget *parent = nullptr);
    ~TFImport() override;

    QString FileName; // the file to import, set before each showing

    // Where a drag started: a row of LBFelder or the panel P<index>.
    struct DragSource {
        bool fromList = true;
        int index = 0;
    };

    // Handlers (public so the offscreen tests can drive them).
    void FormActivate();
    void OkBtnClick();
    void RadioGroup1Click(int item);
    void RadioGroup2Click(int item);
    bool P0DragOver(int panel, const DragSource &src) const;
    void P0DragDrop(int panel, const DragSource &src);
    bool LBFelderDragOver(const DragSource &src) const;
    void LBFelderDragDrop(const DragSource &src);
    void Timer1Timer();

    const ImportModel &Model() const { return m_model; }
    Ui::TFImport *ui() const { return m_ui.get(); }
    bool CharsetReady() const { return m_charsetReady; }
    bool HintFrameLime() const { return m_frameLime; }
    QTimer &Timer1() { return m_timer; }
    // The duplicate choice; tests put a scripted one in its place.
    void SetChooser(DublettenChooser *chooser) { m_chooser = chooser; }
    const ImportErgebnis &Ergebnis() const { return m_ergebnis; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void RefreshFieldPanels();
    void ResetHint();
    void fillRows();
    void setRowCountLabel();
    void setEncodingRadio(ImportEncoding e);
    void paintHintFrame();
    void startDrag(const DragSource &src);
    int panelIndex(QObject *o) const;

    TGlobals &m_g;
    Prompts &m_prompts;
    SettingsStore &m_store;
    Help *m_help;
    std::unique_ptr<Ui::TFImport> m_ui;
    std::unique_ptr<TFDublettenWahl> m_dubletten;
    DublettenChooser *m_chooser = nullptr;
    ImportModel m_model;
    QButtonGroup m_encodingGroup, m_firstLineGroup;
    QTimer m_timer;
    bool m_charsetReady = false;
    bool m_frameLime = false;
    bool m_busy = false;
    int m_nextFieldIndex = 0;
    QString m_keySuffix;
    ImportErgebnis m_ergebnis;
};

// What the main window lends the import command.
struct ImportHost {
    std::function<bool()> ensureStandardFile;   // may the standard file be changed?
    std::function<void()> showPersonPage;       // page TS2 becomes active
    std::function<void()> saveWithBackups;      // the save with backup rotation
    std::function<void()> refillPersonList;     // person list refilled, sort kept
};

// "Personen aus Datei importieren ...": the whole command. Returns true when
// borrowers were imported.
bool RunSchuelerImport(QWidget *parent, TGlobals &g, Prompts &prompts, SettingsStore &store, Help *help,
                       const ImportHost &host);
