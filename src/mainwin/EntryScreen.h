#pragma once
// What the command controllers need of the window that shows an entry: its
// field screen, its status panels, the entry's save and display, and the
// state of its own menu items. The main window implements it; the commands
// depend on this and not on the window.

#include "core/Commands.h"
#include "core/EntryCommands.h"
#include "core/Panels.h"
#include "store/Records.h"

#include <QString>
#include <string>

class QAction;
class QWidget;

namespace qiv {

class FieldScreen;

class EntryScreen
{
public:
    virtual ~EntryScreen() = default;

    // The parent of the dialogs a command opens.
    virtual QWidget* dialogParent() = 0;
    virtual FieldScreen* fieldScreen() const = 0;
    // Sets a box from a text in the core's code page.
    virtual void setBoxText(int field, const std::string& text) = 0;
    // The screen's texts in the core's code page.
    virtual ScreenTexts screenTexts() const = 0;
    // The field whose box last had the caret.
    virtual int focusedField() const = 0;
    // Gives the caret to the first box shown.
    virtual void focusFirstShownBox() = 0;
    // Opens or shuts the whole window to the user's commands, while a long
    // walk lets the message loop run.
    virtual void setWindowEnabled(bool on) = 0;
    // Paints the status panels at once.
    virtual void repaintPanels() = 0;
    // The commands that need an open catalogue, on or greyed.
    virtual void EnableCatalogCommands() = 0;
    virtual void DisableCatalogCommands() = 0;
    // Lays out the field screen (and the speed searches) for the catalogue
    // open now.
    virtual void FieldScreenSetup() = 0;
    // A status panel's text; a note over the panels gives way to them.
    virtual void setPanel(Panel panel, const QString& text) = 0;
    // Edit > Save Entry, as the menu runs it.
    virtual void saveEntry() = 0;
    virtual void DisplayEntry(const EntryRecord& entry) = 0;
    // A command's own item, enabled or greyed at once on the menus.
    virtual void setItemEnabled(Command item, bool on) = 0;
    // Whether the command may run now (its menu, item and the locks).
    virtual bool commandEnabled(Command item) const = 0;
    // The menu item of a command; null when it has none.
    virtual QAction* action(Command command) const = 0;
};

} // namespace qiv
