/*
 * Parses a leading number from text and runs the name prompt. setUp fills in the caption, prompt,
 * length limit and starting text, and stores the caller's tag. While the dialog is open, that tag
 * decides through keyPasses whether typing is limited to letters and digits. On OK a name that is
 * not empty replaces the tag and confirms; an empty one shows a message and the dialog stays open.
 */
#include "frmEnterName.h"

#include "FilteredLineEdit.h"
#include "WindowHelpers.h"

#include "platform/CodePage.h"

#include <QLabel>
#include <QPushButton>

#include <cstdlib>

namespace qiv {

// Reads optional blanks, a sign, digits and one decimal point, and stops at anything else: "
// -3.5kg" gives -3.5, "1.2.3" gives 1.2, and text with no digits gives 0.
double TagValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            number += c;
        else if (c == '.' && !point) {
            point = true;
            number += c;
        } else
            break;
    }
    return std::strtod(number.c_str(), nullptr);
}

frmEnterName::frmEnterName(QWidget* parent)
    : ValueDialog(parent)
{
    setObjectName("frmEnterName");
    ApplyDialogLook(this);
    FixFormSizeTw(this, 4785, 2160);

    lblUserAction = new QLabel(this);
    lblUserAction->setObjectName("lblUserAction");
    lblUserAction->setTextFormat(Qt::PlainText);
    lblUserAction->setWordWrap(true);
    lblUserAction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The prompt line may run past its designed 3132 twips (the longest
    // callers' texts do): it takes the window's width and up to two lines
    // above the box rather than being cut off.
    PlaceTw(lblUserAction, 240, 240, 4785 - 2 * 240, 480 - 24);

    txtName = new FilteredLineEdit(this);
    txtName->setObjectName("txtName");
    txtName->setFrame(false);
    // The limit of 8 holds until setUp sets the caller's limit, or 32767 when that is zero or
    // less.
    txtName->setMaxLength(8);
    PlaceTw(txtName, 240, 720, 1812, 288);
    txtName->setKeyPressHandler([this](int& key) { txtName_KeyPress(key); });
    txtName->setCharFilter([this](int key) { return keyPasses(key); });

    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    PlaceTw(cmdOK, 480, 1560, 1092, 372);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    PlaceTw(cmdCancel, 1920, 1560, 1092, 372);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setTabOrder(txtName, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    txtName->setFocus();
    setFocusOnShow(txtName);
    addSunkenBorder(txtName);

    Form_Load();
}

void frmEnterName::Form_Load()
{
    CenterForm(this);
}

void frmEnterName::setUp(const NamePrompt& prompt)
{
    setWindowTitle(fromAnsi(prompt.caption));
    lblUserAction->setText(fromAnsi(prompt.prompt));
    txtName->setMaxLength(prompt.maxLength > 0 ? prompt.maxLength : 32767);
    txtName->setText(fromAnsi(prompt.defaultText));
    Tag = prompt.tag;
    m_emptyMessage = prompt.emptyMessage;
}

bool frmEnterName::keyPasses(int key) const
{
    // A tag that reads as 1 lets every key through. Otherwise only backspace (8), ASCII digits and
    // letters pass, so "a" passes and "-" does not.
    if (TagValue(Tag) == 1)
        return true;
    return key == 8 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

void frmEnterName::txtName_KeyPress(int& keyAscii)
{
    if (!keyPasses(keyAscii)) {
        // A refused key is zeroed and the user hears a beep.
        keyAscii = 0;
        Beep();
    }
}

void frmEnterName::cmdOK_Click()
{
    if (txtName->text().isEmpty()) {
        if (!m_emptyMessage.empty())
            MsgBox(m_emptyMessage);
        else
            MsgBox(windowTitle() == QLatin1String("Set Security Code") ? "Invalid Code" : "Invalid name");
        return;
    }
    // Tag now holds the entered name, which the caller reads back after confirm records 0.
    Tag = toAnsi(txtName->text());
    confirm();
}

void frmEnterName::cmdCancel_Click()
{
    cancel();
}

} // namespace qiv
