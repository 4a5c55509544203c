#pragma once
// The number prompt: digits only, with a caption and a prompt line set by the
// caller and, where asked, a length limit and a password character. OK and
// Cancel only hide it, so the caller can still read txtNumber.

#include "platform/UserInterface.h"

#include "ValueDialog.h"

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmEnterNumber : public ValueDialog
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

    void Form_Load();
    void Form_Activate();
    void txtNumber_KeyPress(int& keyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    static bool keyPasses(int keyAscii);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace qiv
