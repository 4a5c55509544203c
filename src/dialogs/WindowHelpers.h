#pragma once
// Helpers every window uses: the dialog look (font and grey background),
// placing controls at their designed twips, centring a window on the screen,
// the hand-drawn sunken frame around text boxes, read-only text boxes and tab
// stops in list boxes.

#include <QFont>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPalette;
class QPainter;
class QPoint;
class QPushButton;
class QSize;
class QString;
class QWidget;

namespace qiv {

// The desktop's sans-serif face, bold, at the given point size (the windows
// use 8.25 point).
QFont DialogFont(double pointSize = 8.25);
// Font and the light grey background (#C0C0C0) for the window and its text
// boxes, with disabled texts in dark grey; children inherit both.
void ApplyDialogLook(QWidget* window);
// Disabled texts, menu titles and items in a dark grey that stays readable on
// the light grey background (the toolkit's own disabled grey all but
// vanishes on it).
void SetDisabledTextColours(QPalette& palette);

// Sets a control's position and size from designed twips.
void PlaceTw(QWidget* control, int left, int top, int width, int height);
// Gives a window its designed client size in twips and keeps it fixed.
void FixFormSizeTw(QWidget* window, int width, int height);

// A button or a plain-text label with its object name, placed at designed
// twips.
QPushButton* MakeButtonTw(
    QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
QLabel* MakeLabelTw(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);

// Puts a window in the middle of its screen.
void CenterForm(QWidget* window);

// How far a window of designed client size `form` grows, right and down, to
// show contents that need wantX and wantY more pixels (nothing where they are
// negative): as asked, as far as its screen allows with room for the window
// frame. Where the height has to be cut the contents scroll, and the width
// grows further by a vertical scroll bar's breadth.
QPoint GrowWithinScreen(const QWidget* window, const QSize& form, int wantX, int wantY);

// The sunken frame around a control, drawn on the window's surface with the
// painter's current line width: black along the top and left, white along the
// bottom and right, 3 pixels clear of the control on the left and right, 1
// pixel above it and on its bottom edge. Call it from the window's paint
// event so the frame comes back with every repaint.
void DrawSunkenBorder(QWidget* window, QWidget* control, QPainter& painter);

// The box keeps its text and selection but can no longer be edited. There is
// no way back.
void SetReadOnly(QLineEdit* box);

// Tab stops for the items of a list, in dialog units (a quarter of the list
// font's average character width). No stop: every 32 units; one stop: every
// multiple of it; more: at each of them.
void SetTabStops(QListWidget* list, const std::vector<int32_t>& stops);
// The stops in pixels for a font, as SetTabStops places them.
std::vector<double> TabStopPixels(const std::vector<int32_t>& stops, const QFont& font);

} // namespace qiv
