/*
 * Loads the bitmap named in the entry's 21st field from the catalogue directory into a label at
 * the window's top left, and fixes the window to the picture's size. loaded becomes true only when
 * that works. A left click on the picture, caught through the event filter, or any key with text
 * clears the picture and accepts the dialog.
 */
#include "frmPicture.h"

#include "core/PicSoundFiles.h"
#include "dialogs/WindowHelpers.h"

#include "platform/UserInterface.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace qiv {

frmPicture::frmPicture(const CatalogSession& cat, const std::string& field21, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName("frmPicture");
    // No caption; the system's own window background.
    setWindowTitle(QString());
    setContentsMargins(0, 0, 0, 0);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setContentsMargins(0, 0, 0, 0);
    Image1->move(0, 0);
    Image1->installEventFilter(this);

    Form_Load(cat, field21);
}

void frmPicture::Form_Load(const CatalogSession& cat, const std::string& field21)
{
    const std::string name = BmpNameOf(field21);
    if (name.empty()) {
        MsgBox("Invalid Picture");
        return;
    }
    QPixmap picture;
    const QString path = CatalogFileQPath(cat, name);
    // A name that CatalogFilePath refuses gives an empty path, and with it the same message as a
    // file that fails to load.
    if (path.isEmpty() || !picture.load(path)) {
        MsgBox("Error Loading Picture: " + name);
        return;
    }
    Image1->setPixmap(picture);
    Image1->resize(picture.size());
    // The window takes the picture's own size, even past the screen's.
    setFixedSize(picture.size());
    // Centring comes after the size is fixed, so it is based on the picture's size.
    CenterForm(this);
    m_loaded = true;
}

void frmPicture::Image1_Click()
{
    Image1->clear();
    accept();
}

void frmPicture::Form_KeyPress(int keyAscii)
{
    if (keyAscii != 0) {
        Image1->clear();
        accept();
    }
}

void frmPicture::keyPressEvent(QKeyEvent* event)
{
    // Every character key closes the viewer, Escape and Enter included.
    const QString text = event->text();
    if (!text.isEmpty()) {
        Form_KeyPress(text.at(0).unicode());
        event->accept();
        return;
    }
    // Keys without text, such as arrows and function keys, go on to the dialog.
    QDialog::keyPressEvent(event);
}

bool frmPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image1_Click();
        // The click is consumed here, so the label never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qiv
