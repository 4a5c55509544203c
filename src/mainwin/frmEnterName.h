#pragma once
// The name prompt: one line of text with a caption and a prompt line set by
// the caller. Its Tag works both ways: the caller writes the key filter into
// it ("1": any character; any other number: letters, digits and Backspace
// only) and a confirmed prompt leaves the typed text in it. OK and Cancel
// only hide the prompt, so the caller can still read Tag and txtName.

#include "platform/UserInterface.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmEnterName : public QDialog
{
    Q_OBJECT
public:
    explicit frmEnterName(QWidget* parent = nullptr);

    // Steps 2 and 3 of every caller: caption, prompt line, MaxLength
    // (0: no limit), default text and key filter.
    void setUp(const NamePrompt& prompt);

    QLabel* lblUserAction;
    FilteredLineEdit* txtName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    std::string Tag = "0"; // Windows-1252
    // Outcome of the last showing: -1 cancelled (also when closed through
    // the window frame), 0 confirmed.
    int DlgCancelled = -1;

    void Form_Load();
    void txtName_KeyPress(int& keyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    // Whether a key passes the filter that Tag chooses.
    bool keyPasses(int keyAscii) const;

protected:
    void paintEvent(QPaintEvent* event) override; // Form_Paint
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

// The numeric value of a text the way the filter reads Tag: leading blanks,
// a sign, digits and a fraction; anything else ends it; none gives 0.
double TagValue(const std::string& text);

} // namespace qiv
