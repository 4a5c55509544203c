#pragma once
// The frame shared by every dialog that asks the user for values. Its
// outcome starts as "cancelled" each time it is shown; OK confirms and every
// other way out (Cancel, Escape, the window frame's close) cancels, and both
// are recorded in the dialog's own DlgCancelled: -1 cancelled, 0 confirmed.
// When shown it puts the focus on its first control, and it draws the
// sunken frames around its text boxes.

#include <QDialog>

#include <vector>

namespace qiv {

class ValueDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ValueDialog(QWidget* parent = nullptr);

    // Outcome of the last showing: -1 cancelled, 0 confirmed.
    int DlgCancelled = -1;

protected:
    // Record the outcome and close the dialog.
    void confirm();
    void cancel();

    // The control that takes the focus when the dialog is shown; a dialog
    // whose first control depends on its contents overrides it.
    void setFocusOnShow(QWidget* control) { m_focusOnShow = control; }
    virtual QWidget* focusOnShow() const { return m_focusOnShow; }

    // A sunken frame is drawn around the control at every repaint.
    void addSunkenBorder(QWidget* control) { m_sunken.push_back(control); }

    // What Escape and the window frame's close do: Cancel.
    virtual void closeRequested() { cancel(); }

    void reject() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // Form_Paint

private:
    void record(int outcome);

    QWidget* m_focusOnShow = nullptr;
    std::vector<QWidget*> m_sunken;
};

} // namespace qiv
