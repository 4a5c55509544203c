#include "MemoCommands.h"

#include "EntryScreen.h"
#include "core/EntryCommands.h"
#include "media/core/Memos.h"
#include "media/frmMemo.h"
#include "platform/UserInterface.h"
#include "store/State.h"

namespace qiv {

void mnuEMemo_Click(EntryScreen& w)
{
    ProgramState& s = state();
    s.DlgCancelled = -1;
    if (isReadOnlyRun() || s.CatName.empty())
        return;
    frmMemo memo(w.dialogParent());
    switch (memo.loadStatus()) {
    case MemoStatus::OpenFailed:
    case MemoStatus::Refused:
        // The memo could not be read: an editor opened empty would replace
        // it on OK.
        return;
    case MemoStatus::Missing: MsgBox("The memo of this entry is missing from the memo file."); break;
    case MemoStatus::Done:
    case MemoStatus::NoMemo:
    case MemoStatus::WriteFailed: break;
    }
    memo.exec();
    if (memo.DlgCancelled == 0)
        w.setPanel(QStringLiteral("Deleted"), QStringLiteral("SEE MEMO"));
}

void mnuERemoveMemo_Click(EntryScreen& w)
{
    const ProgramState& s = state();
    if (isReadOnlyRun() || s.CatName.empty())
        return;
    if (RemoveMemo() != MemoStatus::Done)
        return;
    // Emptied even for a deleted entry, until the entry is shown again.
    w.setPanel(QStringLiteral("Deleted"), QString());
}

} // namespace qiv
