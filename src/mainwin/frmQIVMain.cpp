#include "frmQIVMain.h"

#include "FieldScreen.h"
#include "MemoCommands.h"
#include "PicSoundCommands.h"
#include "core/KeyCodes.h"
#include "core/MainLogic.h"
#include "dialogs/Palette.h"
#include "dialogs/Printer.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "maintenance/UtilityCommands.h"
#include "media/SendKeys.h"
#include "media/frmEditMacro.h"
#include "platform/CodePage.h"
#include "reports/ReportCommands.h"
#include "search/frmSearch.h"
#include "store/State.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>

namespace qiv {

namespace {

// Commands this program performs so far; the others stay grey.
const char* const kBuiltCommands[] = {
    "mnuFExit",
    "mnuUSetSecurityCode",
    "mnuHContents",
    "mnuHAbout",
    "mnuESaveEntry",
    "mnuEEraseScreen",
    "mnuEDeleteEntry",
    "mnuEUndeleteEntry",
    "mnuECopyPrev",
    "mnuECopyLast",
    "mnuVNext",
    "mnuVPrevious",
    "mnuVSelNumber",
    "mnuFPrintSetup",
    "mnuFEjectPage",
    "mnuEMemo",
    "mnuERemoveMemo",
    "mnuUSetupMacro",
    "mnuEPicSound",
    "mnuVShowBMP",
    "mnuVPlayWav",
    "mnuVThumbnail",
    "mnuVPrintEntry",
    "mnuVTotals",
    "mnuOSetup",
    "mnuRSelectLayout",
    "mnuUSort",
    "mnuUReIndex",
    "mnuUCopyEntries",
    "mnuUEliminateDeleted",
    "mnuFCatalogMaintenance",
};

struct PanelDef
{
    const char* key;
    int widthTw; // 0 = the toolkit's default
};

const PanelDef kPanels[] = {
    {"Entry", 1500},
    {"CatName", 0},
    {"Deleted", 1200},
    {"Sorted", 1300},
    {"RptDest", 1600},
    {"SearchMode", 0},
};

// How long a note covers the status panels.
constexpr int kNoteMs = 6000;

// The texts a panel can show that may be its widest.
QStringList widestPanelTexts(const QString& key, const QFontMetrics& fm)
{
    QStringList texts;
    if (key == QLatin1String("Entry")) {
        // Entry numbers of up to 8 digits, in the widest digit of the font.
        QChar digit = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c)
            if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(digit))
                digit = QLatin1Char(c);
        texts << QStringLiteral("Entry # ") + QString(8, digit);
    } else if (key == QLatin1String("CatName")) {
        texts << QStringLiteral("WWWWWWWW"); // a name of 8 characters
    } else if (key == QLatin1String("Deleted")) {
        texts << QStringLiteral("SEE MEMO") << QStringLiteral("DELETED");
    } else if (key == QLatin1String("Sorted")) {
        texts << QStringLiteral("UNSORTED") << QStringLiteral("SORTED");
    } else if (key == QLatin1String("RptDest")) {
        for (int dest = 0; dest <= 4; ++dest)
            texts << QString::fromStdString(reportDestText(dest));
    } else if (key == QLatin1String("SearchMode")) {
        for (int mode = BrowseEdit; mode <= BrowseFindDeleted; ++mode)
            texts << QString::fromStdString(browseModeText(mode));
    }
    return texts;
}

} // namespace

frmQIVMain::frmQIVMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmQIVMain"));
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(8.25);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    SetDisabledTextColours(pal);
    setPalette(pal);

    for (const CommandDef& item : CommandState::menuItems())
        m_commands.setBuilt(item.name, false);
    for (const char* name : kBuiltCommands)
        m_commands.setBuilt(name, true);

    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildButtons();
    layout->addWidget(m_buttonRow);
    m_scroll = new QScrollArea(central);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_screen = new FieldScreen(m_scroll);
    m_scroll->setWidget(m_screen);
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll, 1);
    setCentralWidget(central);
    buildStatusBar();
    connectCommands();
    m_playMacro = [](int keyCode) { PlayMacroKey(keyCode); };
    m_searchDialog = [this] { return showSearchDialog(this); };
    connectRunCommands();
    resize(twipsToPx(9510), twipsToPx(6480));
}

frmQIVMain::~frmQIVMain() = default;

void frmQIVMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    for (const auto& [name, caption] : CommandState::menus()) {
        QMenu* menu = bar->addMenu(QString::fromStdString(caption));
        menu->setObjectName(QString::fromStdString(name));
        // A menu opens in a window of its own, which takes the look of the
        // main window only when given it.
        menu->setPalette(palette());
        m_menus.insert(QString::fromStdString(name), menu);
    }
    for (const CommandDef& item : CommandState::menuItems()) {
        QMenu* menu = m_menus.value(QString::fromStdString(item.menu));
        const QString name = QString::fromStdString(item.name);
        if (item.caption == "-") {
            QAction* sep = menu->addSeparator();
            sep->setObjectName(name);
            continue;
        }
        QAction* a = menu->addAction(QString::fromStdString(item.caption));
        a->setObjectName(name);
        if (!item.shortcut.empty())
            a->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
        a->setShortcutContext(Qt::WindowShortcut);
        m_actions.insert(name, a);
    }
    QAction* thumb = m_actions.value(QStringLiteral("mnuVThumbnail"));
    thumb->setCheckable(true);
    thumb->setChecked(true);
    for (const char* speed : {"mnuVSpeed1", "mnuVSpeed2", "mnuVSpeed3"})
        m_actions.value(QLatin1String(speed))->setVisible(false);
}

void frmQIVMain::buildButtons()
{
    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("buttonRow"));
    int height = twipsToPx(252);
    for (const CommandDef& b : CommandState::buttons()) {
        auto* button = new QPushButton(QString::fromStdString(b.caption), m_buttonRow);
        button->setObjectName(QString::fromStdString(b.name));
        button->setFocusPolicy(Qt::NoFocus);
        height = std::max(height, button->sizeHint().height());
        m_buttons.insert(button->objectName(), button);
    }
    // Left edges and widths as designed; the height grows to what the
    // desktop's font needs.
    static const int kLeftTw[] = {0, 1080, 2280, 3480, 4680, 5880, 7080, 8280};
    int i = 0;
    for (const CommandDef& b : CommandState::buttons()) {
        QPushButton* button = m_buttons.value(QString::fromStdString(b.name));
        const int width = b.name == "cmdPrevious" ? twipsToPx(1092) : twipsToPx(1212);
        button->setGeometry(twipsToPx(kLeftTw[i++]), 0, width, height);
    }
    const int left = twipsToPx(8280 + 1212);
    m_buttonRow->setFixedHeight(height);
    m_buttonRow->setMinimumWidth(left);
}

void frmQIVMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const PanelDef& p : kPanels) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panel") + QLatin1String(p.key));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Not permanent: a note (showNote) takes the whole bar for a while.
        bar->addWidget(label, p.widthTw > 0 ? 0 : 1);
        m_panels.insert(QLatin1String(p.key), label);
    }
    fitPanels();
}

void frmQIVMain::fitPanels()
{
    // Each panel is as wide as designed, or as its widest text needs in the
    // font in use, whichever is more.
    for (const PanelDef& p : kPanels) {
        QLabel* label = m_panels.value(QLatin1String(p.key));
        const QString text = label->text();
        int width = twipsToPx(p.widthTw > 0 ? p.widthTw : 1300);
        for (const QString& widest : widestPanelTexts(QLatin1String(p.key), label->fontMetrics())) {
            label->setText(widest);
            width = std::max(width, label->sizeHint().width());
        }
        label->setText(text);
        if (p.widthTw > 0)
            label->setFixedWidth(width);
        else
            label->setMinimumWidth(width);
    }
}

void frmQIVMain::connectCommands()
{
    auto bind = [this](const char* name, void (frmQIVMain::*handler)()) {
        QAction* a = m_actions.value(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    bind("mnuFCatalogMaintenance", &frmQIVMain::mnuFCatalogMaintenance_Click);
    bind("mnuFExit", &frmQIVMain::mnuFExit_Click);
    bind("mnuUSetSecurityCode", &frmQIVMain::mnuUSetSecurityCode_Click);
    bind("mnuHContents", &frmQIVMain::mnuHContents_Click);
    bind("mnuHAbout", &frmQIVMain::mnuHAbout_Click);
    bind("mnuESaveEntry", &frmQIVMain::mnuESaveEntry_Click);
    bind("mnuEEraseScreen", &frmQIVMain::mnuEEraseScreen_Click);
    bind("mnuEDeleteEntry", &frmQIVMain::mnuEDeleteEntry_Click);
    bind("mnuEUndeleteEntry", &frmQIVMain::mnuEUndeleteEntry_Click);
    bind("mnuECopyPrev", &frmQIVMain::mnuECopyPrev_Click);
    bind("mnuECopyLast", &frmQIVMain::mnuECopyLast_Click);
    bind("mnuFPrintSetup", &frmQIVMain::mnuFPrintSetup_Click);
    bind("mnuFEjectPage", &frmQIVMain::mnuFEjectPage_Click);
    bind("mnuVNext", &frmQIVMain::mnuVNext_Click);
    bind("mnuVPrevious", &frmQIVMain::mnuVPrevious_Click);
    bind("mnuVSelNumber", &frmQIVMain::mnuVSelNumber_Click);
    bind("mnuVSearch", &frmQIVMain::mnuVSearch_Click);
    // Sort, ReIndex, Eliminate Deleted and Copy Entries end on an empty new
    // entry and set the "Sorted" panel themselves.
    const MainWindowLink utilities {this, [this] { mnuEEraseScreen_Click(); },
        [this](const QString& text) { setPanel(QStringLiteral("Sorted"), text); }};
    for (const auto& [name, command] :
        {std::pair {"mnuUSort", &mnuUSort_Click}, std::pair {"mnuUReIndex", &mnuUReIndex_Click},
            std::pair {"mnuUEliminateDeleted", &mnuUEliminateDeleted_Click},
            std::pair {"mnuUCopyEntries", &mnuUCopyEntries_Click}})
        // Each ends on an empty new entry: typing not yet stored is asked
        // about first.
        connect(m_actions.value(QLatin1String(name)), &QAction::triggered, this, [this, utilities, run = command] {
            if (confirmLeaveEntry())
                run(utilities);
        });
    connect(m_actions.value(QStringLiteral("mnuUSetupMacro")), &QAction::triggered, this, [this] {
        // The macros belong to a catalogue: without one there is no file
        // to keep them in.
        if (!state().CatName.empty())
            mnuUSetupMacro_Click(this);
    });
    connect(m_actions.value(QStringLiteral("mnuEPicSound")), &QAction::triggered, this,
        [this] { mnuEPicSound_Click(*this); });
    connect(m_actions.value(QStringLiteral("mnuVShowBMP")), &QAction::triggered, this,
        [this] { mnuVShowBMP_Click(*this); });
    connect(m_actions.value(QStringLiteral("mnuVPlayWav")), &QAction::triggered, this,
        [this] { mnuVPlayWav_Click(*this); });
    connect(m_actions.value(QStringLiteral("mnuVThumbnail")), &QAction::triggered, this,
        [this] { mnuVThumbnail_Click(*this); });
    connect(m_actions.value(QStringLiteral("mnuEMemo")), &QAction::triggered, this, [this] { mnuEMemo_Click(*this); });
    connect(m_actions.value(QStringLiteral("mnuERemoveMemo")), &QAction::triggered, this,
        [this] { mnuERemoveMemo_Click(*this); });
    // The reports: printing the entry shown, the totals, the report set-up
    // and the report formats.
    connect(
        m_actions.value(QStringLiteral("mnuVPrintEntry")), &QAction::triggered, this, [] { mnuVPrintEntry_Click(); });
    connect(
        m_actions.value(QStringLiteral("mnuVTotals")), &QAction::triggered, this, [this] { mnuVTotals_Click(this); });
    connect(m_actions.value(QStringLiteral("mnuOSetup")), &QAction::triggered, this, [this] { mnuOSetup_Click(this); });
    connect(m_actions.value(QStringLiteral("mnuRSelectLayout")), &QAction::triggered, this,
        [this] { mnuRSelectLayout_Click(this); });
    bind("mnuVSpeed1", &frmQIVMain::mnuVSpeed1_Click);
    bind("mnuVSpeed2", &frmQIVMain::mnuVSpeed2_Click);
    bind("mnuVSpeed3", &frmQIVMain::mnuVSpeed3_Click);

    connect(m_buttons.value(QStringLiteral("cmdAlpha")), &QPushButton::clicked, this, &frmQIVMain::cmdAlpha_Click);
    connect(m_buttons.value(QStringLiteral("cmdSequential")), &QPushButton::clicked, this,
        &frmQIVMain::cmdSequential_Click);

    // Each other button only performs its menu command.
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("cmdAlpha") || name == QLatin1String("cmdSequential"))
            continue;
        connect(it.value(), &QPushButton::clicked, this, [this, name] {
            const QString command = QString::fromStdString(CommandState::buttonCommand(name.toStdString()));
            if (QAction* a = m_actions.value(command); a && m_commands.isEnabled(name.toStdString()))
                a->trigger();
        });
    }
}

void frmQIVMain::applyCommandState()
{
    for (auto it = m_menus.constBegin(); it != m_menus.constEnd(); ++it)
        it.value()->setEnabled(m_commands.menuEnabled(it.key().toStdString()));
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        it.value()->setEnabled(m_commands.isEnabled(it.key().toStdString()));
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        it.value()->setEnabled(m_commands.isEnabled(it.key().toStdString()));
}

bool frmQIVMain::trigger(const QString& name)
{
    QAction* a = m_actions.value(name);
    if (!a || !m_commands.isEnabled(name.toStdString()))
        return false;
    a->trigger();
    return true;
}

QAction* frmQIVMain::action(const QString& name) const
{
    return m_actions.value(name);
}

QPushButton* frmQIVMain::button(const QString& name) const
{
    return m_buttons.value(name);
}

void frmQIVMain::setPanel(const QString& key, const QString& text)
{
    // A command that changes what the panels say brings them back at once.
    statusBar()->clearMessage();
    if (QLabel* l = m_panels.value(key))
        l->setText(text);
}

void frmQIVMain::showNote(const QString& note)
{
    statusBar()->showMessage(note, kNoteMs);
}

QString frmQIVMain::note() const
{
    return statusBar()->currentMessage();
}

QString frmQIVMain::panel(const QString& key) const
{
    const QLabel* l = m_panels.value(key);
    return l ? l->text() : QString();
}

ScreenTexts frmQIVMain::screenTexts() const
{
    ScreenTexts t;
    for (int i = 0; i < kFieldCount; ++i)
        t[static_cast<size_t>(i)] = toAnsi(m_screen->box(i)->text());
    return t;
}

void frmQIVMain::setBoxText(int field, const std::string& text)
{
    m_screen->box(field)->setText(fromAnsi(text));
}

void frmQIVMain::ResetSpeedMenus()
{
    for (int k = 0; k < 3; ++k) {
        m_actions.value(QStringLiteral("mnuVSpeed%1").arg(k + 1))->setVisible(false);
        m_speedSearchField[static_cast<size_t>(k)] = -1;
    }
}

void frmQIVMain::FieldScreenSetup()
{
    ResetSpeedMenus();
    const std::vector<int> speed = m_screen->FieldScreenSetup();
    for (size_t k = 0; k < speed.size() && k < 3; ++k) {
        m_speedSearchField[k] = speed[k];
        QAction* a = m_actions.value(QStringLiteral("mnuVSpeed%1").arg(k + 1));
        a->setText(QStringLiteral("Search for ") + m_screen->label(speed[k])->text());
        a->setVisible(true);
    }
    fitToFieldScreen();
}

void frmQIVMain::fitToFieldScreen()
{
    // The window takes its designed size, grown as far as the screen allows
    // so that every row of the catalogue is seen without scrolling; beyond
    // that the field screen scrolls.
    const QSize inner = m_screen->minimumSize();
    const int height = menuBar()->sizeHint().height() + m_buttonRow->height() + statusBar()->sizeHint().height()
        + inner.height() + 4;
    const int width = std::max(inner.width(), m_buttonRow->minimumWidth()) + 4;
    QSize wanted = QSize(width, height).expandedTo(QSize(twipsToPx(9510), twipsToPx(6480)));
    if (const QScreen* sc = screen())
        wanted = wanted.boundedTo(sc->availableGeometry().size() - QSize(16, 48));
    if (wanted != size()) {
        resize(wanted);
        CenterForm(this);
    }
}

void frmQIVMain::DisableCatalogCommands()
{
    m_commands.DisableCatalogCommands();
    applyCommandState();
}

void frmQIVMain::EnableCatalogCommands()
{
    m_commands.EnableCatalogCommands();
    applyCommandState();
}

void frmQIVMain::txtFieldData_KeyPress(int index)
{
    m_screen->box(m_screen->nextShownBox(index))->setFocus();
}

void frmQIVMain::txtFieldData_GotFocus(int index)
{
    m_focusedField = index;
}

void frmQIVMain::focusFirstShownBox()
{
    FieldBox* b = m_screen->firstShownBox();
    if (!b)
        return;
    // Remembered here and not only when the box gets the focus: while another
    // window (the "Saving..." window, a dialog) is the active one the box
    // gets no focus event, and the activation that follows must give the
    // caret to this box, not to the one remembered before.
    m_focusedField = b->index();
    b->setFocus();
}

void frmQIVMain::mnuFPrintSetup_Click()
{
    PrintSetup(this);
}

void frmQIVMain::mnuFEjectPage_Click()
{
    EndDoc();
}

void frmQIVMain::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void frmQIVMain::closeEvent(QCloseEvent* event)
{
    // A long operation has the window disabled; it ends before the program.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // Typing not yet stored is saved, given up or kept on the screen.
    if (!m_unloaded && !confirmLeaveEntry()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmQIVMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !m_panels.isEmpty())
        fitPanels();
    // Coming back to the window gives the box that last had the focus its
    // block caret again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) {
        FieldBox* b = m_screen->box(m_focusedField);
        if (b && b->isVisible())
            b->setFocus();
    }
    QMainWindow::changeEvent(event);
}

void frmQIVMain::keyPressEvent(QKeyEvent* event)
{
    // A key that a field box did not take comes up here after the preview
    // already saw it; it must not start its command twice.
    const bool previewed = event == m_previewedKey && event->timestamp() == m_previewedTime;
    m_previewedKey = nullptr;
    if (previewed || !eventFilter(this, event))
        QMainWindow::keyPressEvent(event);
}

bool frmQIVMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key stroke before the box that has the focus.
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        m_previewedKey = key;
        m_previewedTime = key->timestamp();
        const Qt::KeyboardModifiers mods = key->modifiers();
        const int code = virtualKeyFor(key->key(), mods & Qt::KeypadModifier, key->nativeScanCode());
        const int shift = shiftBitsFor(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
        Form_KeyDown(code, shift);
        // Ctrl+F3 is the window's own; Alt with a key types no character
        // into a box here (menu access keys never reach this point), since
        // the macro playback types instead.
        const bool ctrlF3 = (shift & CtrlMask) && code == VK_F3;
        const bool altKey = (shift & AltMask) && code != VK_ALT;
        if (ctrlF3 || (altKey && watched != this))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmQIVMain::Form_KeyDown(int keyCode, int shift)
{
    // Alt with a key goes to the macro playback; the key stroke is not
    // swallowed. Both tests run for every key, so Ctrl+Alt+F3 plays the
    // macro and then copies the field.
    if ((shift & AltMask) && keyCode != VK_ALT && keyCode != 0 && m_playMacro)
        m_playMacro(keyCode);
    if (shift & CtrlMask) {
        if (keyCode == VK_F3 && !state().CatName.empty())
            CopyFieldFromLast();
        else if (keyCode == VK_PAGEDOWN)
            trigger(QStringLiteral("mnuVShowBMP"));
    }
}

} // namespace qiv
