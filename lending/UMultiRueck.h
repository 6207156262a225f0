#pragma once
// TFMultiRueck: the copies of one set a person holds, with check boxes; the
// checked ones are returned (or, in correction mode, their lending undone).
// A thin dialog over MultiRueckLogic.

#include "lending/MultiRueckLogic.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFMultiRueck;
}

class TFMultiRueck : public QDialog {
    Q_OBJECT
public:
    explicit TFMultiRueck(MultiRueckLogic &logic, QWidget *parent = nullptr);
    ~TFMultiRueck() override;

    // Shows the prepared dialog modally: 1 done, 2 "Abbruch" or closed.
    int run();
    Ui::TFMultiRueck *ui() const { return m_ui.get(); }
    // The comment query of a double click; nullopt when cancelled. Default: an input box.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                         const QString &value)>
        inputQuery;

    void ListView1DblClick();

private:
    void fill();
    void pull();
    void Button2Click();

    std::unique_ptr<Ui::TFMultiRueck> m_ui;
    MultiRueckLogic &logic;
};
