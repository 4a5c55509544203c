/*
 * Builds the number prompt's widgets at fixed twip positions; setUp then applies the caller's
 * caption, prompt line, length limit and optional password character. The box's key-press handler
 * and its character filter both test keyPasses, so only digits and Backspace get in. OK refuses an
 * empty box with a message and keeps the prompt up; otherwise confirm() ends it, and Cancel calls
 * cancel(). Every showing puts the focus back in the box through showEvent.
 */
#include "frmEnterNumber.h"

#include "FilteredLineEdit.h"
#include "WindowHelpers.h"

#include "platform/CodePage.h"

#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>

namespace qiv {

namespace {

// Shows every character of a password box as the caller's character.
class PasswordCharStyle : public QProxyStyle
{
public:
    explicit PasswordCharStyle(QChar c)
        : m_char(c)
    {
    }

    // Only the password-character hint is answered with the stored character; every other hint
    // goes to the base style, so the box otherwise keeps its usual look.
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_char.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_char;
};

} // namespace

frmEnterNumber::frmEnterNumber(QWidget* parent)
    : ValueDialog(parent)
{
    setObjectName("frmEnterNumber");
    ApplyDialogLook(this);
    FixFormSizeTw(this, 5220, 2175);

    lblUserAction = new QLabel(this);
    lblUserAction->setObjectName("lblUserAction");
    lblUserAction->setTextFormat(Qt::PlainText);
    lblUserAction->setWordWrap(true);
    lblUserAction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTw(lblUserAction, 480, 120, 4452, 492);

    txtNumber = new FilteredLineEdit(this);
    txtNumber->setObjectName("txtNumber");
    txtNumber->setFrame(false);
    PlaceTw(txtNumber, 480, 840, 1812, 288);
    txtNumber->setKeyPressHandler([this](int& key) { txtNumber_KeyPress(key); });
    txtNumber->setCharFilter([](int key) { return keyPasses(key); });

    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    PlaceTw(cmdOK, 840, 1560, 1092, 372);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    PlaceTw(cmdCancel, 2280, 1560, 1092, 372);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setTabOrder(txtNumber, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    addSunkenBorder(txtNumber);

    Form_Load();
}

void frmEnterNumber::Form_Load()
{
    CenterForm(this);
}

void frmEnterNumber::setUp(const NumberPrompt& prompt)
{
    setWindowTitle(fromAnsi(prompt.caption));
    lblUserAction->setText(fromAnsi(prompt.prompt));
    // A maxLength of 0 or less becomes 32767; a positive value such as 8 limits the box to eight
    // characters.
    txtNumber->setMaxLength(prompt.maxLength > 0 ? prompt.maxLength : 32767);
    if (prompt.passwordChar != 0) {
        // The caller's single byte is converted with fromAnsi and its first QChar becomes the echo
        // character. Parenting the style to txtNumber ties its lifetime to the box.
        auto* style = new PasswordCharStyle(fromAnsi(std::string(1, prompt.passwordChar)).at(0));
        style->setParent(txtNumber);
        txtNumber->setStyle(style);
        txtNumber->setEchoMode(QLineEdit::Password);
    } else {
        // Without a password character the echo goes back to Normal, so a prompt set up again
        // after a password showing shows its digits.
        txtNumber->setEchoMode(QLineEdit::Normal);
    }
}

void frmEnterNumber::Form_Activate()
{
    txtNumber->setFocus();
}

bool frmEnterNumber::keyPasses(int key)
{
    // Key 8 is Backspace; signs, points and blanks all fail.
    return key == 8 || (key >= '0' && key <= '9');
}

void frmEnterNumber::txtNumber_KeyPress(int& keyAscii)
{
    // A refused key is set to 0 through the reference, and a beep sounds.
    if (!keyPasses(keyAscii)) {
        keyAscii = 0;
        Beep();
    }
}

void frmEnterNumber::cmdOK_Click()
{
    // An empty box keeps the prompt up and gets the focus back, so the user can type straight
    // away.
    if (txtNumber->text().isEmpty()) {
        MsgBox("Number cannot be blank.");
        txtNumber->setFocus();
        return;
    }
    confirm();
}

void frmEnterNumber::cmdCancel_Click()
{
    cancel();
}

void frmEnterNumber::showEvent(QShowEvent* event)
{
    // The base handler runs first; the focus is then set on every showing, not only the first.
    ValueDialog::showEvent(event);
    Form_Activate();
}

} // namespace qiv
