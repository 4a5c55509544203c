// The display of an entry on the main window: its fields, its picture and
// sound icons and the Deleted panel.

#include "FieldScreen.h"
#include "PicSoundCommands.h"
#include "core/MainLogic.h"
#include "dialogs/WindowHelpers.h"
#include "frmQIVMain.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/State.h"

#include <QPixmap>

namespace qiv {

void frmQIVMain::DisplayEntry(const EntryRecord& entry)
{
    for (int i = 0; i < kFieldCount; ++i)
        setBoxText(i, std::string(rtrim(entry.Text[static_cast<size_t>(i)])));

    const std::string names = toAnsi(m_screen->box(kPicSoundField)->text());
    std::string buffer(65, ' ');
    const bool hasSound = GetWAVName(names, buffer) == 0;
    m_commands.setItemEnabled(Command::VPlayWav, hasSound);
    m_screen->image2()->setPixmap(hasSound ? FieldScreen::soundPicture() : FieldScreen::defaultPicture());

    buffer.assign(65, ' ');
    const bool hasPicture = GetBMPName(names, buffer) == 0;
    m_commands.setItemEnabled(Command::VShowBMP, hasPicture);
    if (hasPicture) {
        // While the thumbnail is hidden no picture file is read.
        if (m_screen->image1()->isVisibleTo(m_screen)) {
            const std::string name(rtrim(buffer));
            SetBusyPointer();
            QPixmap picture;
            // Only a file of the catalogue directory: a path in the field
            // cannot reach elsewhere.
            const QString path = CatalogFileQPath(name);
            const bool loaded = !path.isEmpty() && picture.load(path);
            ClearBusyPointer();
            if (loaded) {
                m_screen->image1()->setPixmap(picture);
            } else {
                MsgBox("Error Loading Picture: " + name);
                m_screen->image1()->setPixmap(FieldScreen::defaultPicture());
            }
        }
    } else {
        m_screen->image1()->setPixmap(FieldScreen::defaultPicture());
    }
    applyCommandState();
    showDeletedPanelFor(entry);
}

void frmQIVMain::showDeletedPanelFor(const EntryRecord& entry)
{
    if (entry.MemoRec >= 1)
        setPanel(QStringLiteral("Deleted"), QStringLiteral("SEE MEMO"));
    else
        setPanel(QStringLiteral("Deleted"), entry.Status == StatusDeleted ? QStringLiteral("DELETED") : QString());
}

} // namespace qiv
