#pragma once
// View > Picture: the entry's bitmap at its own size in a window without a
// caption, centred on the screen. A click on the picture or any character
// key closes it. When the entry names no picture, or the picture cannot be
// loaded, the viewer says so while it loads and is not shown at all.

#include "store/CatalogSession.h"

#include <QDialog>

#include <string>

class QLabel;

namespace qiv {

class frmPicture : public QDialog
{
    Q_OBJECT
public:
    // field21: the text of the main window's box 20; the picture is a file
    // of cat's directory.
    frmPicture(const CatalogSession& cat, const std::string& field21, QWidget* parent = nullptr);

    QLabel* Image1;

    // False when the load closed the viewer; it must then not be shown.
    bool loaded() const { return m_loaded; }

    void Image1_Click();
    void Form_KeyPress(int keyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(const CatalogSession& cat, const std::string& field21);

    bool m_loaded = false;
};

} // namespace qiv
