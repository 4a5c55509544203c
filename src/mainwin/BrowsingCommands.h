#pragma once
// Browsing the catalogue from the main window: View > Next, View > Previous,
// View > Select Number and the speed searches. They reach the window only
// through EntryScreen; typing not yet stored is asked about through the
// editing commands before another entry is shown.

#include <cstdint>
#include <functional>

namespace qiv {

class EditingCommands;
class EntryScreen;
struct EntryRecord;

class BrowsingCommands
{
public:
    BrowsingCommands(EntryScreen& screen, EditingCommands& editing)
        : m_screen(screen)
        , m_editing(editing)
    {
    }

    void next();
    void previous();
    void selectNumber();
    // Asks for a text to find in field `field` and starts `run` on it; does
    // nothing when the field is -1 (no speed search there) or run is empty.
    void speedSearch(int field, const std::function<void()>& run);

private:
    // Shows entry n when the step reached another entry (n 0: none).
    void showStepResult(int32_t n, const EntryRecord& entry);

    EntryScreen& m_screen;
    EditingCommands& m_editing;
};

} // namespace qiv
