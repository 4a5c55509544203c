#include "PicSoundCommands.h"

#include "FieldScreen.h"
#include "frmQIVMain.h"

#include "media/SoundPlayer.h"
#include "media/core/PicSoundFiles.h"
#include "media/frmPicSound.h"
#include "media/frmPicture.h"
#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/State.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace qiv {

namespace {

std::string boxNames(frmQIVMain& w)
{
    return toAnsi(w.fieldScreen()->box(kPicSoundField)->text());
}

// Loads a picture named in the 21st field; false when it cannot be loaded
// or the name is refused.
bool loadPicture(const std::string& name, QPixmap& picture)
{
    const QString path = CatalogFileQPath(name);
    return !path.isEmpty() && picture.load(path);
}

class ClickFilter : public QObject
{
public:
    ClickFilter(frmQIVMain& w, QObject* parent)
        : QObject(parent)
        , m_w(w)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == m_w.fieldScreen()->image1())
                Image1_Click(m_w);
            else if (watched == m_w.fieldScreen()->image2())
                Image2_Click(m_w);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmQIVMain& m_w;
};

} // namespace

void EnablePicture(frmQIVMain& w)
{
    w.commands().setItemEnabled(Command::VShowBMP, true);
    w.applyCommandState();
}

void DisablePicture(frmQIVMain& w)
{
    w.commands().setItemEnabled(Command::VShowBMP, false);
    w.applyCommandState();
}

void EnableSound(frmQIVMain& w)
{
    w.commands().setItemEnabled(Command::VPlayWav, true);
    w.applyCommandState();
}

void DisableSound(frmQIVMain& w)
{
    w.commands().setItemEnabled(Command::VPlayWav, false);
    w.applyCommandState();
}

void mnuEPicSound_Click(frmQIVMain& w)
{
    ProgramState& s = state();
    s.DlgCancelled = -1;
    if (isReadOnlyRun() || s.CatName.empty())
        return;
    // The names are stored in the 21st field; a catalogue that gives it no
    // width cannot keep them, and names typed anyway would be lost on Save.
    const int width = s.CatHeader.FieldLen[kPicSoundField];
    if (width <= 0) {
        MsgBox("This catalogue has no room for picture and sound names.");
        return;
    }
    {
        frmPicSound dialog(boxNames(w), &w);
        dialog.exec();
        if (dialog.DlgCancelled != 0)
            return;
        const std::string names = dialog.Names();
        // Cut to the field's width, the picture's name would be lost or
        // name another file: nothing is stored then.
        if (static_cast<int>(rtrim(names).size()) > width) {
            MsgBox("The picture and sound names take " + std::to_string(rtrim(names).size())
                + " characters; this catalogue has room for " + std::to_string(width) + ".");
            return;
        }
        w.setBoxText(kPicSoundField, names);
    }
    w.mnuESaveEntry_Click();
    // Show the entry as stored, so that thumbnail, sound icon and menus
    // follow the new names. After a new entry was saved the number stands
    // for the next new entry, which is not on file: the empty screen that
    // Save left stays.
    EntryRecord stored;
    if (s.CurEntryNo >= 1 && s.CurEntryNo <= s.CatHeader.EntryCount
        && ReadEntry(stored, s.CatHeader, s.CurEntryNo, s.DatFile)) {
        s.CurEntry = stored;
        w.DisplayEntry(s.CurEntry);
    }
}

void mnuVShowBMP_Click(frmQIVMain& w)
{
    {
        frmPicture viewer(boxNames(w), &w);
        if (viewer.loaded())
            viewer.exec();
    }
    w.fieldScreen()->image2()->update();
}

void mnuVPlayWav_Click(frmQIVMain& w)
{
    PlayOrStopSound(boxNames(w));
}

void mnuVThumbnail_Click(frmQIVMain& w)
{
    QLabel* thumb = w.fieldScreen()->image1();
    QAction* item = w.action(Command::VThumbnail);
    // The thumbnail's own state decides: a checkable item has already
    // changed its mark by the time its handler runs.
    if (thumb->isVisibleTo(w.fieldScreen())) {
        if (item)
            item->setChecked(false);
        thumb->hide();
        thumb->setPixmap(FieldScreen::defaultPicture());
        return;
    }
    if (item)
        item->setChecked(true);
    thumb->show();
    const std::string name = BmpNameOf(boxNames(w));
    if (name.empty())
        return; // the thumbnail keeps the picture it has
    SetBusyPointer();
    QPixmap picture;
    const bool loaded = loadPicture(name, picture);
    ClearBusyPointer();
    if (loaded) {
        thumb->setPixmap(picture);
    } else {
        MsgBox("Error Loading Picture: " + name);
        thumb->setPixmap(FieldScreen::defaultPicture());
    }
}

void Image1_Click(frmQIVMain& w)
{
    if (w.commands().isEnabled(Command::VShowBMP))
        mnuVShowBMP_Click(w);
}

void Image2_Click(frmQIVMain& w)
{
    if (w.commands().isEnabled(Command::VPlayWav))
        mnuVPlayWav_Click(w);
}

void ConnectPicSoundClicks(frmQIVMain& w)
{
    auto* filter = new ClickFilter(w, &w);
    w.fieldScreen()->image1()->installEventFilter(filter);
    w.fieldScreen()->image2()->installEventFilter(filter);
}

} // namespace qiv
