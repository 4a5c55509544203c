#pragma once
// The column of field rows on the main window: a label and a text box per
// field, the key and sum marks and the sunken frames, and the picture area
// below. Positions follow the window's design in twips.

#include "dialogs/FilteredLineEdit.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/Records.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

namespace qiv {

// One field box: Enter moves on to the next shown box, the focus gets the
// block caret and is remembered, and only characters the catalogue can
// store (printable Windows-1252) go in, typed or pasted.
class FieldBox : public FilteredLineEdit
{
    Q_OBJECT
public:
    FieldBox(int index, QWidget* parent);
    int index() const { return m_index; }

signals:
    void enterPressed(int index);
    void focused(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int m_index;
};

struct IconPos
{
    int X = 0;
    int Y = 0;
    bool Shown = false;
};

class FieldScreen : public QWidget
{
    Q_OBJECT
public:
    // The rows are measured by `fonts`, the measures of the window's font.
    FieldScreen(const FontMeasures& fonts, QWidget* parent);

    // Creates the 21 rows from the design row, measured in the window's font.
    void createRows();
    // Lays the rows out for the open catalogue; answers the fields that get
    // the speed-search items (up to three key fields, in field order).
    std::vector<int> FieldScreenSetup(const CatalogSession& catalog);
    void hideAllRows();

    FieldBox* box(int i) const { return m_boxes[static_cast<size_t>(i)]; }
    QLabel* label(int i) const { return m_labels[static_cast<size_t>(i)]; }
    const IconPos& keyIcon(int i) const { return m_keyIcon[static_cast<size_t>(i)]; }
    const IconPos& sumIcon(int i) const { return m_sumIcon[static_cast<size_t>(i)]; }

    // The first shown box (fields 0 to 19), nullptr when none is shown.
    FieldBox* firstShownBox() const;
    // The box Enter moves to from box i.
    int nextShownBox(int i) const;

    // The thumbnail and the sound icon.
    QLabel* image1() const { return m_image1; }
    QLabel* image2() const { return m_image2; }
    static QPixmap defaultPicture();
    static QPixmap soundPicture();
    static QPixmap keyMark();
    static QPixmap sumMark();

    // Height of one row box, in pixels, as the toolkit keeps it.
    int boxHeightPx() const { return m_boxHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placePictureArea();

    const FontMeasures& m_fonts;
    std::array<QLabel*, kFieldCount> m_labels {};
    std::array<FieldBox*, kFieldCount> m_boxes {};
    std::array<IconPos, kFieldCount> m_keyIcon {};
    std::array<IconPos, kFieldCount> m_sumIcon {};
    QLabel* m_image1 = nullptr;
    QLabel* m_image2 = nullptr;
    int m_boxHeight = 0;
};

} // namespace qiv
