#pragma once
// The gauge window of long operations: a bar from 1 to the upper bound, the
// operation's message and a Cancel button that is always shown and greyed
// when the operation cannot be cancelled. It is modeless and belongs to no
// other window, so its Cancel stays usable while the main window is
// disabled; shown while a modal window is up, the Qt side makes it modal
// (QtUi::showGauge). Cancel only marks the operation cancelled; the
// operation ends itself at its next step and then removes the gauge.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qiv {

class frmGauge : public QDialog
{
    Q_OBJECT
public:
    frmGauge();

    void setUp(int upperBound, const QString& message, bool cancelEnabled);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QProgressBar* Gauge1;
    QLabel* lblMessage;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdCancel_Click();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace qiv
