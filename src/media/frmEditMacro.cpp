/*
 * Shows the macro of the Alt key picked in the list as typed text and, on Save, turns the box's
 * text back into keystroke notation and hands it to StoreMacro for that slot without its trailing
 * blanks. The dialog stays open after a save, so several keys can be edited in turn, and every way
 * of closing it ends in accept. m_buffer is the one scratch buffer that both UnFilterMacro and
 * FilterMacro write into, and only its first n characters are read back.
 */
#include "frmEditMacro.h"

#include "core/Macros.h"
#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qiv {

frmEditMacro::frmEditMacro(MacroTable& macros, const CatalogSession& cat, QWidget* parent)
    : QDialog(parent)
    , m_macros(macros)
    , m_cat(cat)
    , m_buffer(kMacroBufferLen, ' ')
{
    setObjectName("frmEditMacro");
    setWindowTitle(tr("Edit Macro"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6420, 2550);

    Label1 = new QLabel(tr("Macro Text"), this);
    Label1->setObjectName("Label1");
    PlaceTw(Label1, 240, 240, 1455, 195);

    txtMacroText = new FilteredLineEdit(this);
    txtMacroText->setObjectName("txtMacroText");
    txtMacroText->setFrame(false);
    txtMacroText->setMaxLength(64);
    PlaceTw(txtMacroText, 240, 600, 6012, 288);

    cboKeys = new QComboBox(this);
    cboKeys->setObjectName("cboKeys");
    cboKeys->setEditable(false);
    PlaceTw(cboKeys, 240, 1080, 1455, 315);

    cmdSave = new QPushButton(tr("&Save"), this);
    cmdSave->setObjectName("cmdSave");
    PlaceTw(cmdSave, 3000, 1920, 972, 372);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    cmdOK = new QPushButton(tr("&Exit"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    PlaceTw(cmdOK, 4320, 1920, 972, 372);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    // The key list comes first in the tab order, but showEvent puts the first focus on the text
    // box.
    setTabOrder(cboKeys, txtMacroText);
    setTabOrder(txtMacroText, cmdSave);
    setTabOrder(cmdSave, cmdOK);

    // Form_Load runs before the list's signal is connected, so filling the list and selecting row
    // 0 do not reach cboKeys_Click through the signal; Form_Load calls it once itself.
    Form_Load();
    connect(cboKeys, &QComboBox::currentIndexChanged, this, [this] { cboKeys_Click(); });
}

void frmEditMacro::Form_Load()
{
    // The editor opens where it was designed, not centred.
    move(twipsToPx(870), twipsToPx(1530));
    // 29 keys, list index = slot; slot 29 has no key and stays as loaded.
    for (int slot = 0; slot < kMacroKeySlots; ++slot)
        cboKeys->addItem(fromAnsi(MacroKeyName(slot)));
    cboKeys->setCurrentIndex(0);
    cboKeys_Click();
}

void frmEditMacro::cboKeys_Click()
{
    const int slot = cboKeys->currentIndex();
    if (slot < 0 || slot >= kMacroKeySlots)
        return;
    // n is the length of the typed form that UnFilterMacro leaves in m_buffer, and only those n
    // characters are shown.
    const int n = UnFilterMacro(m_macros.MacroText[static_cast<size_t>(slot)], m_buffer);
    txtMacroText->setText(fromAnsi(std::string_view(m_buffer).substr(0, static_cast<size_t>(n))));
}

void frmEditMacro::cmdSave_Click()
{
    // Blanks alone are no macro: stored without their trailing blanks they
    // would silently delete the one there.
    const QString text = txtMacroText->text();
    // An empty box is refused too, because 0 blanks out of 0 characters passes this test.
    if (text.count(QLatin1Char(' ')) == text.size()) {
        MsgBox("No Macro Text Specified.");
        return;
    }
    const int slot = cboKeys->currentIndex();
    if (slot < 0 || slot >= kMacroKeySlots)
        return;
    const int n = FilterMacro(toAnsi(txtMacroText->text()), m_buffer);
    // The file drops trailing blanks, so memory does too: both hold the same
    // macro after the save.
    StoreMacro(m_macros, m_cat, slot, std::string(rtrim(std::string_view(m_buffer).substr(0, static_cast<size_t>(n)))));
}

void frmEditMacro::cmdOK_Click()
{
    // reject also comes here, so exec reports Accepted however the editor is closed.
    QDialog::accept();
}

void frmEditMacro::reject()
{
    // Escape and the window frame: the same as Exit.
    cmdOK_Click();
}

void frmEditMacro::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtMacroText->setFocus();
}

void frmEditMacro::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The text box draws no frame of its own (setFrame(false)), so the sunken border is painted
    // around it here.
    DrawSunkenBorder(this, txtMacroText, painter);
}

void mnuUSetupMacro_Click(MacroTable& macros, const CatalogSession& cat, QWidget* owner)
{
    frmEditMacro form(macros, cat, owner);
    // The result of exec is not used, because each save has already gone to the file while the
    // editor was open.
    form.exec();
}

} // namespace qiv
