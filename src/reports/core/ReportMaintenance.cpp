/*
 * Keeps the report maintenance window's list of format names and the index of its selected entry.
 * FillReportList rebuilds the list from the program directory, and each command then updates it in
 * place, so the list matches the files without a rescan. Every cmd*_Click checks buttons() again
 * before working on the selected entry. New and Design run the caller's Editor on
 * ReportState::Edit; Copy and Rename write or move files under a name from askNewName; Delete
 * removes a file; Select makes the loaded format current. CurReportName and ReportState::Current
 * change only after the file or settings operation they depend on has succeeded.
 */
#include "ReportMaintenance.h"

#include "ReportFiles.h"
#include "ReportFormat.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogSettings.h"
#include "store/Prompts.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace qiv {

namespace {

// Shared by Design and Select when LoadReportFormat fails; the list and the selection stay as they
// were.
void invalidReport()
{
    Beep();
    MsgBox("Report is invalid.", MsgButtons::OK, MsgIcon::Exclamation);
}

// The format names in the program directory: every visible regular file
// whose name ends in ".fmt" in any case and whose stem is letters and
// digits, in upper case, each name once, in alphabetical order.
std::vector<std::string> formatNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const files::FolderEntry& e : files::listFolder(dir)) {
        const std::string& leaf = e.name;
        // Names of four characters or fewer are skipped, so a bare ".fmt" never yields an empty
        // stem.
        if (leaf.size() <= 4 || leaf[0] == '.' || ansiUpper(leaf.substr(leaf.size() - 4)) != ".FMT"
            || !files::leadsToFile(dir, e))
            continue;
        // For example, "Quick.fmt" gives the stem QUICK.
        const std::string stem = ansiUpper(leaf.substr(0, leaf.size() - 4));
        if (isReportFileStem(stem))
            names.push_back(stem);
    }
    // std::unique removes only adjacent duplicates, so the sort must come first; duplicates arise
    // when names differing only in case, such as a.fmt and A.FMT, both become A.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

ReportMaintenance::ReportMaintenance(
    Editor editor, ReportState& reports, CatalogSession& catalog, const ProgramSettings& program)
    : m_editor(std::move(editor))
    , m_reports(reports)
    , m_catalog(catalog)
    , m_program(program)
{
}

std::string ReportMaintenance::formatPath(const std::string& name) const
{
    return reportFormatPath(m_program.ProgDir, name);
}

void ReportMaintenance::FillReportList()
{
    // Rebuilding the list discards any order left by earlier appends and restores alphabetical
    // order.
    m_list = formatNames(m_program.ProgDir);
    m_selected = -1;
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i] == m_catalog.CurReportName)
            m_selected = static_cast<int>(i);
    // When CurReportName is empty or has no file, the first entry is selected so the commands
    // needing a selection work; an empty list leaves -1.
    if (m_selected < 0 && !m_list.empty())
        m_selected = 0;
}

void ReportMaintenance::select(int index)
{
    // Out-of-range indexes, including -1, are ignored, so this cannot clear the selection.
    if (index >= 0 && index < static_cast<int>(m_list.size()))
        m_selected = index;
}

const std::string& ReportMaintenance::currentLabel() const
{
    return m_catalog.CurReportName;
}

ReportButtons ReportMaintenance::buttons() const
{
    const bool any = m_selected >= 0;
    const bool writable = !isReadOnlyRun(m_program);
    const bool catalogue = !m_catalog.CatName.empty();
    ReportButtons b;
    b.edit = any && writable && catalogue;
    // New needs no selected entry, which lets it create the first format in an empty list.
    b.newFormat = writable && catalogue;
    b.copy = any && writable;
    b.rename = any && writable;
    b.remove = any && writable;
    // Select does not depend on writable, so it stays usable in a read-only run, although it still
    // saves the catalogue settings.
    b.select = any && catalogue;
    return b;
}

std::string ReportMaintenance::selectedEntry() const
{
    // Callers reach this through buttons(), which requires a selection; with -1 the result is an
    // empty string.
    return m_selected >= 0 ? m_list[static_cast<size_t>(m_selected)] : std::string();
}

std::string ReportMaintenance::selectedSourceName() const
{
    // The cut comes before rtrim, so an entry such as ABCDEFGHIJ becomes ABCDEFGH, which names a
    // different file than the entry; Copy and Rename check that file before using it.
    return std::string(rtrim(selectedEntry().substr(0, kMaxReportNameLen)));
}

void ReportMaintenance::append(const std::string& name, bool selectIt)
{
    m_list.push_back(name);
    // The first entry of a list that was empty becomes the selected one, so
    // the commands on it can be used at once.
    if (selectIt || m_selected < 0)
        m_selected = static_cast<int>(m_list.size()) - 1;
}

std::string ReportMaintenance::askNewName(
    const std::string& caption, const std::string& prompt, const std::string& exists)
{
    NamePrompt p;
    p.caption = caption;
    p.prompt = prompt;
    p.maxLength = kMaxReportNameLen; // the default key filter: letters and digits
    // The prompt repeats only after an invalid name; an existing name ends it with the caller's
    // message and an empty result.
    for (;;) {
        const std::optional<std::string> typed = EnterName(p);
        if (!typed)
            return {};
        // Only letters and digits can be typed; pasted text is held to the
        // same rule, since the name becomes a file name.
        if (!isValidReportName(*typed)) {
            Beep();
            MsgBox("A report name is 1 to 8 letters and digits.");
            continue;
        }
        // Upper-cased before the existence test, so the name tested, the file written and the list
        // entry all agree.
        const std::string name = ansiUpper(*typed);
        if (FileExists(formatPath(name))) {
            Beep();
            MsgBox(exists);
            return {};
        }
        return name;
    }
}

void ReportMaintenance::cmdNew_Click()
{
    if (!buttons().newFormat)
        return;
    const std::string name = askNewName("New Report", "Enter New Report", "Report format already exists. NEW Aborted.");
    if (name.empty())
        return;
    ReportFormat& edit = m_reports.Edit;
    // Edit is reset to a blank format for the catalogue header, so the format last loaded into
    // Edit does not carry over into the new one.
    InitReportFormat(edit, m_catalog.CatHeader);
    // Without an editor, or after Cancel, no file is written and the list is unchanged.
    if (!m_editor || !m_editor(edit, "  (" + name + ")"))
        return;
    // The new format becomes the selected entry, ready for Select or Edit.
    if (SaveReportFormat(m_program.ProgDir, name, edit))
        append(name, true);
}

void ReportMaintenance::cmdCopy_Click()
{
    if (!buttons().copy)
        return;
    const std::string name
        = askNewName("Copy Report Format", "Enter New Report Name", "Report format already exists. Copy Aborted.");
    if (name.empty())
        return;
    const std::string source = selectedSourceName();
    // Each BusyRun is ended before any message box can appear, so the message is shown without the
    // busy phase.
    BusyRun reading;
    std::string bytes;
    // A source that fails isReportFileStem is treated as unreadable and is never opened.
    const bool read = isReportFileStem(source) && readWholeFile(formatPath(source), bytes);
    reading.end();
    if (!read) {
        MsgBox("Report format " + source + " could not be read. Copy Aborted.");
        return;
    }
    BusyRun writing;
    const bool written = writeWholeFile(formatPath(name), bytes);
    writing.end();
    // The copy goes to the end of the list without moving the selection, so the source stays
    // selected.
    if (written)
        append(name, false);
}

void ReportMaintenance::cmdRename_Click()
{
    if (!buttons().rename)
        return;
    const std::string name
        = askNewName("Rename Report", "Enter New Report Name", "Report format already exists. Rename Aborted.");
    if (name.empty())
        return;
    const std::string old = selectedSourceName();
    // The list holds upper-cased stems while the file may be named in any case, so the old path
    // goes through resolveCase before the existence test and the rename.
    const std::string oldPath = files::resolveCase(formatPath(old));
    if (!isReportFileStem(old) || !FileExists(oldPath) || !files::renamePath(oldPath, formatPath(name))) {
        MsgBox("Report format " + old + " could not be renamed. Rename Aborted.");
        return;
    }
    // The catalogue settings take the new name at their next save.
    if (old == m_catalog.CurReportName)
        m_catalog.CurReportName = name;
    // The renamed entry is appended at the end as selected, so the list is out of alphabetical
    // order until the next FillReportList.
    m_list.erase(m_list.begin() + m_selected);
    m_selected = -1;
    append(name, true);
}

void ReportMaintenance::cmdDelete_Click()
{
    if (!buttons().remove)
        return;
    // Unlike Copy and Rename, the whole entry is used, so a long name entered by hand deletes its
    // own file.
    const std::string name = selectedEntry();
    if (MsgBox("Really want to delete " + name + "?", MsgButtons::YesNo, MsgIcon::Question) != AnsYes)
        return;
    const std::string path = files::resolveCase(formatPath(name));
    if (!files::removePath(path)) {
        MsgBox("Report format " + name + " could not be deleted.");
        return;
    }
    m_list.erase(m_list.begin() + m_selected);
    if (name == m_catalog.CurReportName) {
        // The format in use stays as it is until another one is selected.
        m_catalog.CurReportName.clear();
        InitReportFormat(m_reports.Edit, m_catalog.CatHeader);
    }
    // The selection moves to the first entry rather than to a neighbour of the deleted one.
    m_selected = m_list.empty() ? -1 : 0;
}

void ReportMaintenance::cmdDesign_Click()
{
    if (!buttons().edit)
        return;
    const std::string name = selectedEntry();
    ReportFormat& edit = m_reports.Edit;
    if (!LoadReportFormat(m_program.ProgDir, name, edit)) {
        invalidReport();
        return;
    }
    // Both Design and Select pass a loaded format through ClampReportWidths against the catalogue
    // header before using it.
    ClampReportWidths(edit, m_catalog.CatHeader);
    const bool confirmed = m_editor && m_editor(edit, "   (" + name + ")");
    if (!confirmed || !SaveReportFormat(m_program.ProgDir, name, edit))
        return;
    // Editing the format in use also replaces Current, so the next run uses the saved layout
    // without a new Select.
    if (name == m_catalog.CurReportName)
        m_reports.Current = edit;
}

void ReportMaintenance::cmdSelect_Click()
{
    if (!buttons().select)
        return;
    const std::string name = selectedEntry();
    ReportState& r = m_reports;
    if (!LoadReportFormat(m_program.ProgDir, name, r.Edit)) {
        invalidReport();
        return;
    }
    CatalogSession& s = m_catalog;
    ClampReportWidths(r.Edit, s.CatHeader);
    // The previous values are kept so that a failed settings save can restore all three.
    const ReportFormat oldCurrent = r.Current;
    const std::string oldName = s.CurReportName;
    const int16_t oldSelected = s.CatSettings.ReportSelected;
    r.Current = r.Edit;
    s.CurReportName = name;
    // The session is changed before the save so the catalogue file is written with the new name;
    // on failure Edit still holds the loaded format.
    s.CatSettings.ReportSelected = 2;
    if (!SaveCatalogSettings(s, s.CatName, s.CatSettings, s.DataDir)) {
        // Nothing is selected that the catalogue would not remember.
        r.Current = oldCurrent;
        s.CurReportName = oldName;
        s.CatSettings.ReportSelected = oldSelected;
        MsgBox("The settings of catalogue " + s.CatName + " could not be saved. The report format was not selected.");
    }
}

} // namespace qiv
