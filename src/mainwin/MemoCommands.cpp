#include "MemoCommands.h"

#include "EntryScreen.h"
#include "core/EntryCommands.h"
#include "media/core/Memos.h"
#include "media/frmMemo.h"
#include "platform/UserInterface.h"

namespace qiv {

bool mnuEMemo_Click(EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor)
{
    if (isReadOnlyRun(program) || catalog.CatName.empty())
        return false;
    frmMemo memo(catalog, cursor, w.dialogParent());
    switch (memo.loadStatus()) {
    case MemoStatus::OpenFailed:
    case MemoStatus::Refused:
        // The memo could not be read: an editor opened empty would replace
        // it on OK.
        return false;
    case MemoStatus::Missing: MsgBox("The memo of this entry is missing from the memo file."); break;
    case MemoStatus::Done:
    case MemoStatus::NoMemo:
    case MemoStatus::WriteFailed: break;
    }
    memo.exec();
    if (memo.DlgCancelled != 0)
        return false;
    w.setPanel(Panel::Deleted, QStringLiteral("SEE MEMO"));
    return true;
}

void mnuERemoveMemo_Click(
    EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor)
{
    if (isReadOnlyRun(program) || catalog.CatName.empty())
        return;
    if (RemoveMemo(catalog, cursor) != MemoStatus::Done)
        return;
    // Emptied even for a deleted entry, until the entry is shown again.
    w.setPanel(Panel::Deleted, QString());
}

} // namespace qiv
