#pragma once
// Edit > Picture/Sound: the wave and bitmap file names of the entry on the
// main window, each up to 12 characters. Save writes both names into the
// main window's hidden box 20 (wave name, one blank, bitmap name); Cancel
// leaves it as it was. Escape and the window frame's close are a Cancel.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;
class frmQIVMain;

class frmPicSound : public QDialog
{
    Q_OBJECT
public:
    explicit frmPicSound(frmQIVMain& main);

    QLabel* Label1;
    FilteredLineEdit* txtWavFile;
    QLabel* Label2;
    FilteredLineEdit* txtBmpFile;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Outcome: -1 cancelled (also when closed through the frame), 0 saved.
    int DlgCancelled = -1;

    void Form_Load();
    void btnOK_Click();
    void btnCancel_Click();

protected:
    void paintEvent(QPaintEvent* event) override; // Form_Paint
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    frmQIVMain& m_main;
};

} // namespace qiv
