#pragma once
// The logic of the report maintenance window: the list of report formats in
// the program directory and the commands that create, copy, rename, delete,
// edit and select them. The window shows list(), selected(), currentLabel()
// and buttons() after every command; the layout editor is reached through
// the Editor the window passes in.
//
// Names typed for New, Copy and Rename are 1 to 8 letters and digits and are
// kept in upper case. Copy and Rename take the selected entry's first 8
// characters as the source name (a format named by hand may be longer);
// Edit, Select and Delete use the whole entry.

#include "ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace qiv {

struct ReportButtons
{
    bool edit = false;
    bool newFormat = false;
    bool copy = false;
    bool rename = false;
    bool remove = false;
    bool select = false;
};

class ReportMaintenance
{
public:
    // Shows the layout editor on format with captionSuffix appended to its
    // caption; true when it was closed with OK (format then holds the
    // result; after Cancel it must be as it was).
    using Editor = std::function<bool(ReportFormat& format, const std::string& captionSuffix)>;

    // reports: the current format and the edit copy; catalog: its header,
    // CurReportName and the settings Select saves; program: ProgDir and the
    // read-only mark. They must outlive the object.
    ReportMaintenance(Editor editor, ReportState& reports, CatalogSession& catalog, const ProgramSettings& program);

    // Fills the list from the *.FMT files of the program directory (names
    // in upper case, in alphabetical order) and selects the current format,
    // else the first entry.
    void FillReportList();

    const std::vector<std::string>& list() const { return m_list; }
    // -1: nothing selected.
    int selected() const { return m_selected; }
    void select(int index);
    // What "Current Report:" shows: CurReportName.
    const std::string& currentLabel() const;
    // Which buttons can be used: Copy, Edit, Rename, Delete and Select only
    // with a selected entry; in a read-only run only Select; without an open
    // catalogue neither New, Edit nor Select (a format needs the catalogue's
    // fields).
    ReportButtons buttons() const;

    // New: the name, the editor, then the format saved and appended to the
    // list as its selected entry.
    void cmdNew_Click();
    void cmdCopy_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdDesign_Click();
    void cmdSelect_Click();

private:
    // The name prompt of New, Copy and Rename with the existence test; the
    // new name in upper case, or "" (cancelled, or refused after its
    // message).
    std::string askNewName(const std::string& caption, const std::string& prompt, const std::string& exists);
    std::string selectedEntry() const;
    // The selected entry cut to 8 characters, trailing blanks removed.
    std::string selectedSourceName() const;
    void append(const std::string& name, bool selectIt);
    std::string formatPath(const std::string& name) const;

    Editor m_editor;
    ReportState& m_reports;
    CatalogSession& m_catalog;
    const ProgramSettings& m_program;
    std::vector<std::string> m_list;
    int m_selected = -1;
};

} // namespace qiv
