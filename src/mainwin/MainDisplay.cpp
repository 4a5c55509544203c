// The display of an entry on the main window: its fields, its picture and
// sound icons (PicSoundCommands) and the Deleted panel.

#include "FieldScreen.h"
#include "PicSoundCommands.h"
#include "frmQIVMain.h"
#include "platform/CodePage.h"

namespace qiv {

void frmQIVMain::DisplayEntry(const EntryRecord& entry)
{
    for (int i = 0; i < kFieldCount; ++i)
        setBoxText(i, std::string(rtrim(entry.Text[static_cast<size_t>(i)])));

    ShowEntryPicSound(*this, m_pieces.catalog);
    showDeletedPanelFor(entry);
}

void frmQIVMain::showDeletedPanelFor(const EntryRecord& entry)
{
    if (entry.MemoRec >= 1)
        setPanel(Panel::Deleted, QStringLiteral("SEE MEMO"));
    else
        setPanel(Panel::Deleted, entry.Status == StatusDeleted ? QStringLiteral("DELETED") : QString());
}

} // namespace qiv
