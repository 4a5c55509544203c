#pragma once
// The catalogue set-up dialog: the 21 lines of a catalogue's format, each
// with its name, its length (blank for a line not in use) and its key and sum
// marks, drawn between the name and the length. It edits the format its
// caller gives it; OK writes the lines into that format (refusing a format
// without any length) and leaves 0 in its DlgCancelled, any other way out
// leaves the format alone and -1.

#include "dialogs/ValueDialog.h"
#include "maintenance/core/CatSetup.h"
#include "store/FontMeasures.h"

#include <QPixmap>

#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qiv {

class FilteredLineEdit;

class frmCatSetup : public ValueDialog
{
    Q_OBJECT
public:
    static constexpr int kRows = kFieldCount;

    // Where a line's key or sum mark is drawn, in pixels on the window.
    struct MarkSpot
    {
        int X = 0;
        int Y = 0;
        bool Shown = false;
    };

    // fonts: the main window's font as measured at start-up, for the width
    // of the sample.
    frmCatSetup(const FontMeasures& fonts, CatalogFormat& format, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    std::array<QRadioButton*, kRows> optField {};
    std::array<FilteredLineEdit*, kRows> txtFieldName {};
    std::array<FilteredLineEdit*, kRows> txtFieldLength {};
    QCheckBox* optKey;
    QCheckBox* optSum;
    QPushButton* cmdAdd;
    QPushButton* cmdSubtract;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;
    QLabel* lblSamp;
    QFrame* panSample;
    QLabel* lblSample;

    int SelectedRow = 0;
    std::array<int16_t, kRows> RowAttr {};
    std::array<MarkSpot, kRows> KeyMark {};
    std::array<MarkSpot, kRows> SumMark {};

    void Form_Load();
    void Form_Activate();
    void optField_Click(int index);
    void optKey_Click(bool value);
    void optSum_Click(bool value);
    void txtFieldName_KeyPress(int index, int& keyAscii);
    void txtFieldLength_KeyPress(int index, int& keyAscii);
    void txtFieldLength_Change(int index);
    void cmdAdd_Click();
    void cmdSubtract_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The length a line's box stands for (0 when blank).
    int rowLength(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // Form_Paint

private:
    void buildRow(int index, int topPx);
    void setLengthText(int index, int length);

    const FontMeasures& m_fonts;
    CatalogFormat& m_format;
    QPixmap m_keyImage;
    QPixmap m_sumImage;
    int m_pitchPx = 0;
    // Set while the lines are filled, so the change handler knows a stored
    // length above 64 from a typed one.
    bool m_loading = false;
};

// Shows the set-up dialog modally on the format with the caption. True after
// OK (the format holds the edited lines).
bool showCatalogSetup(QWidget* parent, const FontMeasures& fonts, CatalogFormat& format, const std::string& caption);

} // namespace qiv
