#pragma once
// The name prompt: one line of text with a caption and a prompt line set by
// the caller. Its Tag works both ways: the caller writes the key filter into
// it ("1": any character; any other number: letters, digits and Backspace
// only) and a confirmed prompt leaves the typed text in it. OK and Cancel
// only hide the prompt, so the caller can still read Tag and txtName.

#include "platform/UserInterface.h"

#include "ValueDialog.h"

#include <string>

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmEnterName : public ValueDialog
{
    Q_OBJECT
public:
    explicit frmEnterName(QWidget* parent = nullptr);

    // What every caller sets before showing the prompt: caption, prompt
    // line, MaxLength (0: no limit), default text, key filter and the
    // message for OK on an empty box.
    void setUp(const NamePrompt& prompt);

    QLabel* lblUserAction;
    FilteredLineEdit* txtName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    std::string Tag = "0"; // Windows-1252

    void Form_Load();
    void txtName_KeyPress(int& keyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    // Whether a key passes the filter that Tag chooses.
    bool keyPasses(int keyAscii) const;

private:
    std::string m_emptyMessage; // Windows-1252; empty: the usual one
};

// The numeric value of a text the way the filter reads Tag: leading blanks,
// a sign, digits and a fraction; anything else ends it; none gives 0.
double TagValue(const std::string& text);

} // namespace qiv
