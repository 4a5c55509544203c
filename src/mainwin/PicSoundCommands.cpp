#include "PicSoundCommands.h"

#include "EntryScreen.h"
#include "FieldScreen.h"

#include "media/SoundPlayer.h"
#include "media/core/PicSoundFiles.h"
#include "media/frmPicSound.h"
#include "media/frmPicture.h"
#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace qiv {

namespace {

std::string boxNames(EntryScreen& w)
{
    return toAnsi(w.fieldScreen()->box(kPicSoundField)->text());
}

// Loads a picture named in the 21st field; false when it cannot be loaded
// or the name is refused.
bool loadPicture(const CatalogSession& cat, const std::string& name, QPixmap& picture)
{
    const QString path = CatalogFileQPath(cat, name);
    return !path.isEmpty() && picture.load(path);
}

class ClickFilter : public QObject
{
public:
    ClickFilter(EntryScreen& w, const CatalogSession& cat, const ProgramSettings& program, QObject* parent)
        : QObject(parent)
        , m_w(w)
        , m_cat(cat)
        , m_program(program)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == m_w.fieldScreen()->image1())
                Image1_Click(m_w, m_cat);
            else if (watched == m_w.fieldScreen()->image2())
                Image2_Click(m_w, m_cat, m_program);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EntryScreen& m_w;
    const CatalogSession& m_cat;
    const ProgramSettings& m_program;
};

} // namespace

void ShowEntryPicSound(EntryScreen& w, const CatalogSession& catalog)
{
    FieldScreen* screen = w.fieldScreen();
    const std::string names = boxNames(w);
    std::string buffer(65, ' ');
    const bool hasSound = GetWAVName(names, buffer) == 0;
    w.setItemEnabled(Command::VPlayWav, hasSound);
    screen->image2()->setPixmap(hasSound ? FieldScreen::soundPicture() : FieldScreen::defaultPicture());

    buffer.assign(65, ' ');
    const bool hasPicture = GetBMPName(names, buffer) == 0;
    w.setItemEnabled(Command::VShowBMP, hasPicture);
    if (!hasPicture) {
        screen->image1()->setPixmap(FieldScreen::defaultPicture());
        return;
    }
    if (!screen->image1()->isVisibleTo(screen))
        return;
    const std::string name(rtrim(buffer));
    BusyRun loading;
    QPixmap picture;
    // Only a file of the catalogue directory: a path in the field cannot
    // reach elsewhere.
    const bool loaded = loadPicture(catalog, name, picture);
    loading.end();
    if (loaded) {
        screen->image1()->setPixmap(picture);
    } else {
        MsgBox("Error Loading Picture: " + name);
        screen->image1()->setPixmap(FieldScreen::defaultPicture());
    }
}

void EnablePicture(EntryScreen& w)
{
    w.setItemEnabled(Command::VShowBMP, true);
}

void DisablePicture(EntryScreen& w)
{
    w.setItemEnabled(Command::VShowBMP, false);
}

void EnableSound(EntryScreen& w)
{
    w.setItemEnabled(Command::VPlayWav, true);
}

void DisableSound(EntryScreen& w)
{
    w.setItemEnabled(Command::VPlayWav, false);
}

bool mnuEPicSound_Click(
    EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor)
{
    if (isReadOnlyRun(program) || catalog.CatName.empty())
        return false;
    // The names are stored in the 21st field; a catalogue that gives it no
    // width cannot keep them, and names typed anyway would be lost on Save.
    const int width = catalog.CatHeader.FieldLen[kPicSoundField];
    if (width <= 0) {
        MsgBox("This catalogue has no room for picture and sound names.");
        return false;
    }
    {
        frmPicSound dialog(boxNames(w), w.dialogParent());
        dialog.exec();
        if (dialog.DlgCancelled != 0)
            return false;
        const std::string names = dialog.Names();
        // Cut to the field's width, the picture's name would be lost or
        // name another file: nothing is stored then.
        if (static_cast<int>(rtrim(names).size()) > width) {
            MsgBox("The picture and sound names take " + std::to_string(rtrim(names).size())
                + " characters; this catalogue has room for " + std::to_string(width) + ".");
            return true;
        }
        w.setBoxText(kPicSoundField, names);
    }
    w.saveEntry();
    // Show the entry as stored, so that thumbnail, sound icon and menus
    // follow the new names. After a new entry was saved the number stands
    // for the next new entry, which is not on file: the empty screen that
    // Save left stays.
    EntryRecord stored;
    if (cursor.CurEntryNo >= 1 && cursor.CurEntryNo <= catalog.CatHeader.EntryCount
        && ReadEntry(stored, catalog.CatHeader, cursor.CurEntryNo, catalog.DatFile)) {
        cursor.CurEntry = stored;
        w.DisplayEntry(cursor.CurEntry);
    }
    return true;
}

void mnuVShowBMP_Click(EntryScreen& w, const CatalogSession& catalog)
{
    {
        frmPicture viewer(catalog, boxNames(w), w.dialogParent());
        if (viewer.loaded())
            viewer.exec();
    }
    w.fieldScreen()->image2()->update();
}

void mnuVPlayWav_Click(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program)
{
    PlayOrStopSound(program, catalog, boxNames(w));
}

void mnuVThumbnail_Click(EntryScreen& w, const CatalogSession& catalog)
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
    BusyRun loading;
    QPixmap picture;
    const bool loaded = loadPicture(catalog, name, picture);
    loading.end();
    if (loaded) {
        thumb->setPixmap(picture);
    } else {
        MsgBox("Error Loading Picture: " + name);
        thumb->setPixmap(FieldScreen::defaultPicture());
    }
}

void Image1_Click(EntryScreen& w, const CatalogSession& catalog)
{
    if (w.commandEnabled(Command::VShowBMP))
        mnuVShowBMP_Click(w, catalog);
}

void Image2_Click(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program)
{
    if (w.commandEnabled(Command::VPlayWav))
        mnuVPlayWav_Click(w, catalog, program);
}

void ConnectPicSoundClicks(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program)
{
    auto* filter = new ClickFilter(w, catalog, program, w.fieldScreen());
    w.fieldScreen()->image1()->installEventFilter(filter);
    w.fieldScreen()->image2()->installEventFilter(filter);
}

} // namespace qiv
