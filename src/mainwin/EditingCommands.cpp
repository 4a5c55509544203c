#include "EditingCommands.h"

#include "EntryScreen.h"
#include "FieldScreen.h"
#include "core/MainLogic.h"
#include "core/UnsavedEdits.h"
#include "dialogs/frmBldIndex.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "store/KeyIndex.h"
#include "store/Prompts.h"

#include <QCoreApplication>
#include <QPixmap>

namespace qiv {

std::optional<int32_t> askEntryNumber(const CatalogSession& cat, const std::string& caption, const std::string& prompt)
{
    NumberPrompt p;
    p.caption = caption;
    p.prompt = prompt;
    const auto typed = EnterNumber(p);
    if (!typed)
        return std::nullopt;
    const auto n = entryNumberInRange(cat, *typed);
    if (!n)
        MsgBox("Entry number is out of range.");
    return n;
}

SaveOutcome EditingCommands::saveScreen()
{
    // Save lets the message loop run while its window comes up, and a box
    // runs it too; a second Save must not start inside it.
    if (m_saving || m_catalog.CatName.empty())
        return SaveOutcome::Failed;
    m_saving = true;
    frmBldIndex saving(m_screen.dialogParent());
    saving.setWindowTitle(QStringLiteral("Saving..."));
    saving.lblFieldName->clear();
    saving.setRecNum(m_cursor.CurEntryNo);
    // The "Saving..." window with the entry's number is on the screen
    // while the entry is written: one turn of the message loop lets the
    // window system take it, then it is painted at once.
    saving.show();
    QCoreApplication::processEvents();
    saving.repaint();

    const bool wasDeleted = m_cursor.CurEntry.Status == StatusDeleted;
    const SaveOutcome outcome = SaveCurrentEntry(m_catalog, m_cursor, m_screen.screenTexts());
    if (outcome != SaveOutcome::Failed && wasDeleted)
        m_screen.setPanel(Panel::Deleted, QString());
    if (outcome == SaveOutcome::SavedNew)
        eraseScreen();

    saving.close();
    m_saving = false;
    m_screen.focusFirstShownBox();
    return outcome;
}

bool EditingCommands::confirmLeaveEntry()
{
    // Without a catalogue, or in a read-only run, nothing typed can be kept.
    if (m_catalog.CatName.empty() || m_catalog.DatFile == 0 || isReadOnlyRun(m_program) || m_saving)
        return true;
    const bool newEntry = isNewEntry(m_catalog, m_cursor);
    if (!screenDiffersFromEntry(m_cursor.CurEntry, m_screen.screenTexts(), m_catalog.CatHeader, newEntry))
        return true;
    const bool deleted = m_cursor.CurEntry.Status == StatusDeleted;
    switch (MsgBox(
        unsavedEditsQuestion(m_cursor.CurEntryNo, newEntry, deleted), MsgButtons::YesNoCancel, MsgIcon::Question)) {
    case AnsYes:
        // A failed Save has said why; the typing stays on the screen.
        return saveScreen() != SaveOutcome::Failed;
    case AnsNo: return true;
    default: return false;
    }
}

void EditingCommands::eraseScreen()
{
    BrowseCursor& s = m_cursor;
    m_screen.setItemEnabled(Command::VPlayWav, false);
    m_screen.setItemEnabled(Command::VShowBMP, false);
    FieldScreen* screen = m_screen.fieldScreen();
    screen->image1()->setPixmap(FieldScreen::defaultPicture());
    screen->image2()->setPixmap(FieldScreen::defaultPicture());
    for (int i = 0; i < kFieldCount; ++i)
        screen->box(i)->clear();
    s.CurEntryNo = m_catalog.CatHeader.EntryCount + 1;
    m_screen.setPanel(Panel::Entry, QString::fromStdString(entryPanelText(s.CurEntryNo)));
    m_screen.setPanel(Panel::Deleted, QString());
    m_screen.setPanel(Panel::SearchMode, QString::fromStdString(browseModeText(BrowseMakeEntries)));
    s.BrowseMode = BrowseMakeEntries;
    if (s.IndexHandle > -1) {
        // The browse index only reads: closing it has nothing to lose.
        static_cast<void>(NdxClose(s.IndexHandle));
        s.IndexHandle = -1;
    }
    s.CurEntry.MemoRec = 0;
    s.CurEntry.PrevRec = 0;
    s.CurEntry.NextRec = 0;
    // A new entry is typed from its first field, whichever box had the
    // caret before.
    m_screen.focusFirstShownBox();
}

void EditingCommands::deleteEntry()
{
    switch (DeleteCurrentEntry(m_catalog, m_cursor)) {
    case DeleteOutcome::SaveInstead: m_screen.saveEntry(); break;
    case DeleteOutcome::Deleted: m_screen.setPanel(Panel::Deleted, QStringLiteral("DELETED")); break;
    case DeleteOutcome::NotApplicable:
    case DeleteOutcome::Failed: break;
    }
}

void EditingCommands::undeleteEntry()
{
    if (UndeleteCurrentEntry(m_catalog, m_cursor))
        m_screen.setPanel(Panel::Deleted, QString());
}

void EditingCommands::copyLast()
{
    const int32_t n = m_cursor.CurEntryNo;
    if (n <= 1)
        return;
    if (const auto copy = readEntryCopy(m_catalog, n - 1))
        m_screen.DisplayEntry(*copy);
}

bool EditingCommands::copyPrevious()
{
    const auto n = askEntryNumber(m_catalog, "Copy Any Previous", "Enter the number of the entry you wish to copy.");
    if (!n)
        return false;
    const auto copy = readEntryCopy(m_catalog, *n);
    if (!copy)
        return false;
    m_screen.DisplayEntry(*copy);
    return true;
}

void EditingCommands::copyFieldFromLast()
{
    const int32_t n = m_cursor.CurEntryNo;
    if (n <= 1)
        return;
    const int field = m_screen.focusedField();
    if (const auto copy = readEntryCopy(m_catalog, n - 1))
        m_screen.setBoxText(field, std::string(rtrim(copy->Text[static_cast<size_t>(field)])));
}

} // namespace qiv
