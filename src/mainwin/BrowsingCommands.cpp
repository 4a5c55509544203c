/*
 * Runs the main window's browsing commands. Each one checks with the editing commands that the
 * current entry may be left, then moves the cursor through the Browse functions or reads the entry
 * directly, and finally shows the entry and updates the status panels. speedSearch only sets up a
 * one-line alphabetical search and leaves running it to the caller's function.
 */
#include "BrowsingCommands.h"

#include "EditingCommands.h"
#include "EntryScreen.h"
#include "FieldScreen.h"
#include "core/Browse.h"
#include "core/MainLogic.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/Prompts.h"

namespace qiv {

void BrowsingCommands::showStepResult(int32_t n, const EntryRecord& entry)
{
    BrowseCursor& s = m_pieces.cursor;
    // 0 means the step found nothing, and the same number means the entry is already on screen;
    // either way the display is left alone.
    if (n == 0 || n == s.CurEntryNo)
        return;
    s.CurEntry = entry;
    s.CurEntryNo = n;
    m_screen.DisplayEntry(s.CurEntry);
    m_screen.setPanel(Panel::Entry, QString::fromStdString(entryPanelText(n)));
}

BrowseContext BrowsingCommands::browseContext() const
{
    // The context lets the browse functions switch the window on and off; its lambda holds this,
    // so it must not outlive the commands object.
    return {m_pieces.catalog, m_pieces.cursor, m_pieces.search, [this](bool on) { m_screen.setWindowEnabled(on); }};
}

void BrowsingCommands::next()
{
    if (!m_editing.confirmLeaveEntry())
        return;
    EntryRecord entry;
    const int32_t n = BrowseNext(browseContext(), entry);
    showStepResult(n, entry);
    m_screen.repaintPanels();
}

void BrowsingCommands::previous()
{
    if (!m_editing.confirmLeaveEntry())
        return;
    const BrowseCursor& s = m_pieces.cursor;
    // BrowsePrevious may change the mode, and the panel is rewritten only when it does.
    const int modeBefore = s.BrowseMode;
    EntryRecord entry;
    const int32_t n = BrowsePrevious(browseContext(), entry);
    if (s.BrowseMode != modeBefore)
        m_screen.setPanel(Panel::SearchMode, QString::fromStdString(browseModeText(s.BrowseMode)));
    showStepResult(n, entry);
}

void BrowsingCommands::selectNumber()
{
    const auto n
        = askEntryNumber(m_pieces.catalog, "Select Number", "Enter the number of the entry you wish to display.");
    // The number is asked for first, so a cancelled prompt never raises the question about leaving
    // the entry.
    if (!n || !m_editing.confirmLeaveEntry())
        return;
    BrowseCursor& s = m_pieces.cursor;
    s.CurEntryNo = *n;
    ReadEntry(s.CurEntry, m_pieces.catalog.CatHeader, *n, m_pieces.catalog.DatFile);
    m_screen.DisplayEntry(s.CurEntry);
    m_screen.setPanel(Panel::Entry, QString::fromStdString(entryPanelText(*n)));
    // An entry chosen by number puts browsing in BrowseEdit mode.
    s.BrowseMode = BrowseEdit;
    m_screen.setPanel(Panel::SearchMode, QString::fromStdString(browseModeText(BrowseEdit)));
}

void BrowsingCommands::speedSearch(int field, const std::function<void()>& run)
{
    SearchSettings& s = m_pieces.search;
    // -1 stands for no field, and without a run function there is no search to start.
    if (field == -1 || !run)
        return;
    const std::string label = toAnsi(m_screen.fieldScreen()->label(field)->text());
    NamePrompt prompt;
    prompt.caption = "Search for " + label;
    prompt.prompt = "Enter search criteria";
    // The criterion can be no longer than the field itself.
    prompt.maxLength = m_pieces.catalog.CatHeader.FieldLen[static_cast<size_t>(field)];
    prompt.tag = "1";
    prompt.emptyMessage = speedSearchEmptyMessage(label);
    const auto text = EnterName(prompt);
    if (!text || !m_editing.confirmLeaveEntry())
        return;
    // Any earlier criteria are replaced by this single one on the chosen field.
    s.SearchCriteria = {SearchCriterion {static_cast<int16_t>(field), *text}};
    // Earlier alphabetical bounds would hide the hits of this search.
    s.AlphaStartCriteria.clear();
    s.AlphaEndCriteria.clear();
    // The chosen field becomes the key, and the search runs alphabetically on it.
    m_pieces.cursor.KeyField = field;
    m_pieces.program.SearchMode = SearchAlphabetical;
    run();
}

} // namespace qiv
