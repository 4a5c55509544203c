#pragma once
// The number prompt: digits only, with a caption and a prompt line set by the
// caller and, where asked, a length limit and a password character. OK and
// Cancel only hide it, so the caller can still read txtNumber.

#include "platform/UserInterface.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmEnterNumber : public QDialog
{
    Q_OBJECT
public:
    explicit frmEnterNumber(QWidget* parent = nullptr);

    // Caption, prompt line, MaxLength (0: no limit) and password character
    // (0: the digits show).
    void setUp(const NumberPrompt& prompt);

    QLabel* lblUserAction;
    FilteredLineEdit* txtNumber;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Outcome of the last showing: -1 cancelled (also when closed through
    // the window frame), 0 confirmed.
    int DlgCancelled = -1;

    void Form_Load();
    void Form_Activate();
    void txtNumber_KeyPress(int& keyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    static bool keyPasses(int keyAscii);

protected:
    void paintEvent(QPaintEvent* event) override; // Form_Paint
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

} // namespace qiv
