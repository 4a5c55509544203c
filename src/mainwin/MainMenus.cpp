/*
 * Builds the main window's menus, menu items and command buttons from the menu and command tables,
 * filling CommandWidgets arrays that are indexed by indexOf of each menu or command. buildMenus
 * fills every menu slot of the menu table, which applyCommandState later uses without a null
 * check, so the menus must be built before the command state is applied.
 */
#include "MainMenus.h"

#include "dialogs/Twips.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <string_view>

namespace qiv {

namespace {

// A text of the command table as the toolkit takes it.
QString qtext(std::string_view text)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void buildMenus(QMenuBar* bar, const QPalette& palette, CommandWidgets& widgets)
{
    for (const MenuDef& m : menuTable()) {
        QMenu* menu = bar->addMenu(qtext(m.caption));
        menu->setObjectName(qtext(m.objectName));
        // A menu opens in a window of its own, which takes the look of the
        // main window only when given it.
        menu->setPalette(palette);
        widgets.menus[indexOf(m.menu)] = menu;
    }
    // Items are added only after every menu exists, so *item.menu can name any menu of the table;
    // buttons are left to buildButtonRow.
    for (const CommandDef& item : commandTable()) {
        if (item.kind == CommandKind::Button)
            continue;
        QMenu* menu = widgets.menus[indexOf(*item.menu)];
        if (item.kind == CommandKind::Separator) {
            QAction* sep = menu->addSeparator();
            sep->setObjectName(qtext(item.objectName));
            continue;
        }
        QAction* a = menu->addAction(qtext(item.caption));
        a->setObjectName(qtext(item.objectName));
        if (!item.shortcut.empty())
            a->setShortcut(QKeySequence(qtext(item.shortcut)));
        // With this context the shortcut fires while any widget of the main window has focus, not
        // only the menu.
        a->setShortcutContext(Qt::WindowShortcut);
        widgets.actions[indexOf(item.command)] = a;
    }
    // The table is expected to give VThumbnail and each speed command a menu item, so their slots
    // were filled by the loop above.
    QAction* thumb = widgets.actions[indexOf(Command::VThumbnail)];
    thumb->setCheckable(true);
    thumb->setChecked(true);
    for (Command speed : kSpeedCommands)
        widgets.actions[indexOf(speed)]->setVisible(false);
}

QWidget* buildButtonRow(QWidget* parent, CommandWidgets& widgets)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("buttonRow"));
    // The height starts at the designed 252 twips and rises to the tallest button's size hint, so
    // every button gets the same height.
    int height = twipsToPx(252);
    for (const CommandDef& b : commandTable()) {
        if (b.kind != CommandKind::Button)
            continue;
        auto* button = new QPushButton(qtext(b.caption), row);
        button->setObjectName(qtext(b.objectName));
        button->setFocusPolicy(Qt::NoFocus);
        height = std::max(height, button->sizeHint().height());
        widgets.buttons[indexOf(b.command)] = button;
    }
    // Left edges and widths as designed; the height grows to what the
    // desktop's font needs.
    static const int kLeftTw[] = {0, 1080, 2280, 3480, 4680, 5880, 7080, 8280};
    // i walks kLeftTw in table order, so the nth button takes the nth left edge; at most eight
    // buttons fit this table.
    int i = 0;
    for (const CommandDef& b : commandTable()) {
        if (b.kind != CommandKind::Button)
            continue;
        // Previous is 1092 twips wide and every other button 1212.
        const int width = b.command == Command::ButtonPrevious ? twipsToPx(1092) : twipsToPx(1212);
        widgets.buttons[indexOf(b.command)]->setGeometry(twipsToPx(kLeftTw[i++]), 0, width, height);
    }
    // The last left edge plus a full button width: the row is at least wide enough for the eighth
    // button.
    const int left = twipsToPx(8280 + 1212);
    row->setFixedHeight(height);
    row->setMinimumWidth(left);
    return row;
}

// Action and button slots are null-checked because a command may have a menu item, a button or
// neither.
void applyCommandState(const CommandState& commands, const CommandWidgets& widgets)
{
    for (const MenuDef& m : menuTable())
        widgets.menus[indexOf(m.menu)]->setEnabled(commands.menuEnabled(m.menu));
    for (const CommandDef& d : commandTable()) {
        if (QAction* a = widgets.actions[indexOf(d.command)])
            a->setEnabled(commands.isEnabled(d.command));
        if (QPushButton* b = widgets.buttons[indexOf(d.command)])
            b->setEnabled(commands.isEnabled(d.command));
    }
}

} // namespace qiv
