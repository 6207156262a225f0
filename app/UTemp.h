#pragma once
// TFTemp: lists the temporary files found at start; checked files are taken
// over with OK (the taking over itself is RecoverTempFiles, records/TempFiles.h).

#include "records/TempFiles.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFTemp;
}

class TFTemp : public QDialog {
    Q_OBJECT
public:
    explicit TFTemp(QWidget *parent = nullptr);
    ~TFTemp() override;

    // Fills ListView1: caption = time, first sub-item = file name, and with
    // `takeOver` a check box (without, the files are only listed).
    void SetRows(const QList<TempFileEntry> &rows, bool takeOver = true);
    // The rows with the check marks as the user left them.
    QList<TempFileEntry> Rows() const;
    // Label1 (the explanation; set at creation to TempDialogLabel1()).
    void SetLabel1Text(const QString &text);
    // Label2, set on each activation.
    void SetLabel2Text(const QString &text) { m_label2 = text; }

    // Shows the dialog modally; on OK `rows` carries the user's check marks.
    // Without `takeOver` the files are only listed, with the texts for files
    // that are kept (Label3: TempDialogLabel3Kept()).
    static bool Ask(QList<TempFileEntry> &rows, const QString &label1, const QString &label2,
                    bool takeOver = true, QWidget *parent = nullptr);

    Ui::TFTemp *ui() const { return m_ui.get(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Button1Click();
    std::unique_ptr<Ui::TFTemp> m_ui;
    QList<TempFileEntry> m_rows;
    bool m_takeOver = true;
    QString m_label2;
};
