// The main window's entry commands: Save, Erase Screen, Delete, Undelete
// and the three copy commands, and the display of an entry.

#include "FieldScreen.h"
#include "PicSoundCommands.h"
#include "core/MainLogic.h"
#include "core/UnsavedEdits.h"
#include "dialogs/WindowHelpers.h"
#include "dialogs/frmBldIndex.h"
#include "frmQIVMain.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/KeyIndex.h"
#include "store/Prompts.h"
#include "store/State.h"

#include <QCoreApplication>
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

void frmQIVMain::mnuESaveEntry_Click()
{
    saveScreen();
}

SaveOutcome frmQIVMain::saveScreen()
{
    ProgramState& s = state();
    // Save lets the message loop run; a second Save must not start inside it.
    if (m_saving || s.CatName.empty())
        return SaveOutcome::Failed;
    m_saving = true;
    frmBldIndex saving(this);
    saving.setWindowTitle(QStringLiteral("Saving..."));
    saving.lblFieldName->clear();
    saving.setRecNum(s.CurEntryNo);
    saving.show();
    saving.repaint();

    const bool wasDeleted = s.CurEntry.Status == StatusDeleted;
    const SaveOutcome outcome = SaveCurrentEntry(screenTexts());
    if (outcome != SaveOutcome::Failed && wasDeleted)
        setPanel(QStringLiteral("Deleted"), QString());
    if (outcome == SaveOutcome::SavedNew)
        mnuEEraseScreen_Click();

    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    saving.close();
    m_saving = false;
    focusFirstShownBox();
    return outcome;
}

bool frmQIVMain::confirmLeaveEntry()
{
    const ProgramState& s = state();
    // Without a catalogue, or in a read-only run, nothing typed can be kept.
    if (s.CatName.empty() || s.DatFile == 0 || isReadOnlyRun() || m_saving)
        return true;
    const bool newEntry = isNewEntry();
    if (!screenDiffersFromEntry(s.CurEntry, screenTexts(), s.CatHeader, newEntry))
        return true;
    const bool deleted = s.CurEntry.Status == StatusDeleted;
    switch (MsgBox(unsavedEditsQuestion(s.CurEntryNo, newEntry, deleted), MsgButtons::YesNoCancel, MsgIcon::Question)) {
    case AnsYes:
        // A failed Save has said why; the typing stays on the screen.
        return saveScreen() != SaveOutcome::Failed;
    case AnsNo: return true;
    default: return false;
    }
}

void frmQIVMain::mnuEEraseScreen_Click()
{
    ProgramState& s = state();
    m_commands.setItemEnabled(Command::VPlayWav, false);
    m_commands.setItemEnabled(Command::VShowBMP, false);
    applyCommandState();
    m_screen->image1()->setPixmap(FieldScreen::defaultPicture());
    m_screen->image2()->setPixmap(FieldScreen::defaultPicture());
    for (int i = 0; i < kFieldCount; ++i)
        m_screen->box(i)->clear();
    s.CurEntryNo = s.CatHeader.EntryCount + 1;
    setPanel(QStringLiteral("Entry"), QString::fromStdString(entryPanelText(s.CurEntryNo)));
    setPanel(QStringLiteral("Deleted"), QString());
    setPanel(QStringLiteral("SearchMode"), QString::fromStdString(browseModeText(1)));
    s.BrowseMode = 1;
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
    focusFirstShownBox();
}

void frmQIVMain::mnuEDeleteEntry_Click()
{
    switch (DeleteCurrentEntry()) {
    case DeleteOutcome::SaveInstead: mnuESaveEntry_Click(); break;
    case DeleteOutcome::Deleted: setPanel(QStringLiteral("Deleted"), QStringLiteral("DELETED")); break;
    case DeleteOutcome::NotApplicable:
    case DeleteOutcome::Failed: break;
    }
}

void frmQIVMain::mnuEUndeleteEntry_Click()
{
    if (UndeleteCurrentEntry())
        setPanel(QStringLiteral("Deleted"), QString());
}

void frmQIVMain::mnuECopyLast_Click()
{
    const int32_t n = state().CurEntryNo;
    if (n <= 1)
        return;
    if (const auto copy = readEntryCopy(n - 1))
        DisplayEntry(*copy);
}

std::optional<int32_t> frmQIVMain::askEntryNumber(const std::string& caption, const std::string& prompt)
{
    NumberPrompt p;
    p.caption = caption;
    p.prompt = prompt;
    const auto typed = EnterNumber(p);
    if (!typed)
        return std::nullopt;
    const auto n = entryNumberInRange(*typed);
    if (!n)
        MsgBox("Entry number is out of range.");
    return n;
}

void frmQIVMain::mnuECopyPrev_Click()
{
    const auto n = askEntryNumber("Copy Any Previous", "Enter the number of the entry you wish to copy.");
    if (!n)
        return;
    if (const auto copy = readEntryCopy(*n))
        DisplayEntry(*copy);
}

void frmQIVMain::CopyFieldFromLast()
{
    const int32_t n = state().CurEntryNo;
    if (n <= 1)
        return;
    if (const auto copy = readEntryCopy(n - 1))
        setBoxText(m_focusedField, std::string(rtrim(copy->Text[static_cast<size_t>(m_focusedField)])));
}

} // namespace qiv
