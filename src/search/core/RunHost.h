#pragma once
// What a run needs of the main window, which sits above the runs: taking it
// out of use during a walk, Erase Screen, showing a hit handed over to it,
// and showing the quick-view grid. The main window implements it; the tests
// put a recorder in its place.

namespace qiv {

class QuickView;

class RunHost
{
public:
    virtual ~RunHost() = default;

    // The main window disabled (false) for a walk and enabled again (true),
    // so no command starts while the gauge lets the message loop run.
    virtual void setMainWindowEnabled(bool enabled) = 0;
    // Erase Screen: an empty new entry (CurEntryNo = EntryCount + 1), browse
    // mode Make Entries, the browse index closed (IndexHandle -1).
    virtual void eraseScreen() = 0;
    // A hit handed over: CurEntry, CurEntryNo and BrowseMode are set; the
    // window shows the entry, its number in the "Entry" panel and the browse
    // mode's text in the "SearchMode" panel.
    virtual void showHandedOver() = 0;
    // Shows the grid modally and returns once the user has closed it; the
    // grid writes edited cells back while it is open.
    virtual void showQuickView(QuickView& grid) = 0;
};

} // namespace qiv
