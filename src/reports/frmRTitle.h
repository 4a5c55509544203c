#pragma once
// The report title prompt of a printer run: one line of up to 130
// characters. OK with an empty title asks for one (the window stays);
// "No Title" prints the report without a title block.

#include "dialogs/ValueDialog.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qiv {

class frmRTitle : public ValueDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxTitleLen = 130;

    explicit frmRTitle(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtRptTitle;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
};

// Shows the prompt modally: the title typed (Windows-1252), or nullopt for
// "No Title".
std::optional<std::string> AskReportTitleWindow(QWidget* parent);

} // namespace qiv
