/*
 * Builds the search and replace dialog: search text, replacement text, a starting record limited
 * to digits, and a field list with field or global replace. Form_Load takes the search text from
 * the settings and lists each field whose length is above zero, keeping its index as item data. OK
 * passes the texts converted to ANSI, the field and the global flag to CheckSearchReplace, which
 * decides; on success the dialog confirms, otherwise its message shows, a suggested text may be
 * put into the box it names, and focus moves there.
 */
#include "frmSearchReplace.h"

#include "core/RunDialogs.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {

namespace {

// Accepts key code 8 or an ASCII digit; used both as the character filter and in the key press
// check.
bool digitOrBackspace(int key)
{
    return key == 8 || (key >= '0' && key <= '9');
}

QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrame(false);
    return box;
}

} // namespace

frmSearchReplace::frmSearchReplace(
    const CatalogSession& cat, SearchSettings& search, ReplaceSettings& replace, QWidget* parent)
    : ValueDialog(parent)
    , m_cat(cat)
    , m_search(search)
    , m_replace(replace)
{
    setObjectName("frmSearchReplace");
    setWindowTitle(tr("Search and Replace"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6030, 4350);

    Label1 = MakeLabelTw(this, "Label1", tr("Search For:"), 200, 120, 2052, 252);
    txtSearchString = textBox(this, "txtSearchString");
    PlaceTw(txtSearchString, 240, 480, 5532, 252);
    Label2 = MakeLabelTw(this, "Label2", tr("Replace With:"), 200, 960, 1692, 252);
    txtReplaceString = textBox(this, "txtReplaceString");
    PlaceTw(txtReplaceString, 240, 1320, 5532, 228);
    Label4 = MakeLabelTw(this, "Label4", tr("Starting Record:"), 200, 1680, 1812, 252);
    txtStartRec = new FilteredLineEdit(this);
    txtStartRec->setObjectName("txtStartRec");
    txtStartRec->setFrame(false);
    txtStartRec->setText(QStringLiteral("1"));
    PlaceTw(txtStartRec, 240, 2016, 972, 228);
    txtStartRec->setCharFilter(digitOrBackspace);
    // The key is taken by reference; setting it to 0 with a beep swallows the rejected key.
    txtStartRec->setKeyPressHandler([](int& key) {
        if (!digitOrBackspace(key)) {
            key = 0;
            Beep();
        }
    });

    Panel3D1 = new QFrame(this);
    Panel3D1->setObjectName("Panel3D1");
    Panel3D1->setFrameShape(QFrame::Panel);
    Panel3D1->setFrameShadow(QFrame::Raised);
    PlaceTw(Panel3D1, 210, 2520, 5535, 975);
    Label3 = MakeLabelTw(Panel3D1, "Label3", tr("Fields:"), 240, 120, 1572, 252);
    cboFields = new QComboBox(Panel3D1);
    cboFields->setObjectName("cboFields");
    cboFields->setEditable(false);
    PlaceTw(cboFields, 240, 360, 2052, 288);
    optField = new QRadioButton(tr("Field Replace"), Panel3D1);
    optField->setObjectName("optField");
    PlaceTw(optField, 3000, 240, 1812, 252);
    optGlobal = new QRadioButton(tr("Global Replace"), Panel3D1);
    optGlobal->setObjectName("optGlobal");
    PlaceTw(optGlobal, 3000, 600, 1932, 252);

    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 3240, 3600, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 4560, 3600, 1092, 372);
    cmdCancel->setAutoDefault(false);
    // These borders stand in for the frames textBox turns off.
    for (QWidget* box : {static_cast<QWidget*>(txtSearchString), static_cast<QWidget*>(txtReplaceString),
             static_cast<QWidget*>(txtStartRec)})
        addSunkenBorder(box);
    setFocusOnShow(txtSearchString);

    connect(optField, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optField_Click();
    });
    connect(optGlobal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optGlobal_Click();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmSearchReplace::Form_Load()
{
    CenterForm(this);
    txtSearchString->setText(fromAnsi(m_search.FindText));
    // Item data keeps the field index, so gaps don't shift numbers: with fields 0 and 2 used,
    // items 0 and 1 carry 0 and 2.
    for (int i = 0; i < kFieldCount; ++i)
        if (m_cat.CatHeader.FieldLen[static_cast<size_t>(i)] > 0)
            cboFields->addItem(fromAnsi(m_cat.Fields[static_cast<size_t>(i)].Name), i);
    if (cboFields->count() > 0)
        cboFields->setCurrentIndex(0);
    // The toggled handler already runs optField_Click; the direct call repeats it, and enabling
    // twice changes nothing more.
    optField->setChecked(true);
    optField_Click();
}

void frmSearchReplace::optField_Click()
{
    cboFields->setEnabled(true);
}

void frmSearchReplace::optGlobal_Click()
{
    cboFields->setEnabled(false);
}

void frmSearchReplace::cmdOK_Click()
{
    // Without a used field a field replace has nothing to work on.
    const int field = cboFields->currentIndex() >= 0 ? cboFields->currentData().toInt() : -1;
    const DialogCheck check = CheckSearchReplace(m_cat, m_search, m_replace, toAnsi(txtSearchString->text()),
        toAnsi(txtReplaceString->text()), toAnsi(txtStartRec->text()), field, optGlobal->isChecked());
    if (check.ok()) {
        confirm();
        return;
    }
    // Focus 0 names the search box; any other value names the starting record box.
    QLineEdit* box = check.focus == 0 ? txtSearchString : txtStartRec;
    MsgBox(check.message);
    // The suggested text replaces the box's text only after the message is closed.
    if (check.replace)
        box->setText(fromAnsi(check.replaceText));
    box->setFocus();
}

void frmSearchReplace::cmdCancel_Click()
{
    cancel();
}

bool showSearchReplaceDialog(
    QWidget* parent, const CatalogSession& cat, SearchSettings& search, ReplaceSettings& replace)
{
    frmSearchReplace form(cat, search, replace, parent);
    // Both an accepted exec and DlgCancelled of 0 are needed.
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
