#pragma once
// Edit > Picture/Sound: the wave and bitmap file names of an entry, each up
// to 12 characters, read from and given back as the text of the entry's
// 21st field (wave name, one blank, bitmap name). Save confirms, Cancel,
// Escape and the window frame's close cancel.

#include "dialogs/ValueDialog.h"

#include <string>

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmPicSound : public ValueDialog
{
    Q_OBJECT
public:
    // field21: the entry's 21st field as the screen holds it.
    explicit frmPicSound(const std::string& field21, QWidget* parent = nullptr);

    QLabel* Label1;
    FilteredLineEdit* txtWavFile;
    QLabel* Label2;
    FilteredLineEdit* txtBmpFile;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The 21st field's new text once saved: the wave name, one blank and
    // the bitmap name.
    std::string Names() const;

    void Form_Load();
    void btnOK_Click();
    void btnCancel_Click();

private:
    std::string m_field21;
};

} // namespace qiv
