/*
 * Edits the two file names held in the main window's field kPicSoundField. Form_Load, run from the
 * constructor, splits that field's screen text with WavNameOf and BmpNameOf into the two boxes.
 * Save joins them back with one blank, writes the result through setBoxText, and records 0 in both
 * its own and the shared state's DlgCancelled. Cancel, Escape and the frame's close record -1 and
 * leave the field untouched. Texts pass between Qt strings and the core's code page through toAnsi
 * and fromAnsi.
 */
#include "frmPicSound.h"

#include "FieldScreen.h"
#include "FilteredLineEdit.h"
#include "PicSoundCommands.h"
#include "Twips.h"
#include "WindowHelpers.h"
#include "frmQIVMain.h"

#include "platform/CodePage.h"
#include "store/State.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qiv {

namespace {

// Each box refuses typing beyond this many characters.
constexpr int kNameMaxLength = 12;

FilteredLineEdit* nameBox(QWidget* parent, const char* name, int top)
{
    auto* box = new FilteredLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // No frame of its own; paintEvent draws a sunken border around each box instead.
    box->setFrame(false);
    box->setMaxLength(kNameMaxLength);
    // Both boxes share their left edge and size; only the top differs.
    PlaceTw(box, 1440, top, 2652, 288);
    return box;
}

QLabel* rightLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTw(label, left, top, width, 195);
    return label;
}

} // namespace

frmPicSound::frmPicSound(frmQIVMain& main) : QDialog(&main), m_main(main)
{
    setObjectName("frmPicSound");
    setWindowTitle(QStringLiteral("Edit Picture/Sound"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6180, 1230);

    Label1 = rightLabel(this, "Label1", QStringLiteral("Wave File:"), 195, 240, 1140);
    txtWavFile = nameBox(this, "txtWavFile", 240);
    Label2 = rightLabel(this, "Label2", QStringLiteral("Bitmap:"), 450, 720, 885);
    txtBmpFile = nameBox(this, "txtBmpFile", 720);

    btnOK = new QPushButton(tr("&Save"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    PlaceTw(btnOK, 4680, 120, 1332, 372);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });

    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    PlaceTw(btnCancel, 4680, 600, 1332, 372);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    // The focus starts on Cancel.
    setTabOrder(btnCancel, btnOK);
    // The tab order runs Cancel, Save, wave name, bitmap name; the first focus itself is set in
    // showEvent.
    setTabOrder(btnOK, txtWavFile);
    setTabOrder(txtWavFile, txtBmpFile);

    Form_Load();
}

void frmPicSound::Form_Load()
{
    // The dialog opens at its designed place, not centred.
    move(twipsToPx(2610), twipsToPx(3585));
    // Read from the box on the screen, not from the stored entry, so typing not yet saved in that
    // field is what gets split.
    const std::string names = toAnsi(m_main.fieldScreen()->box(kPicSoundField)->text());
    txtWavFile->setText(fromAnsi(WavNameOf(names)));
    txtBmpFile->setText(fromAnsi(BmpNameOf(names)));
}

void frmPicSound::btnOK_Click()
{
    // The names are not trimmed: an empty wave name gives text that starts with the blank.
    m_main.setBoxText(kPicSoundField, toAnsi(txtWavFile->text()) + " " + toAnsi(txtBmpFile->text()));
    DlgCancelled = 0;
    // Both copies of the outcome are set, so callers can read either the dialog's or the shared
    // state's.
    state().DlgCancelled = 0;
    QDialog::accept();
}

void frmPicSound::btnCancel_Click()
{
    DlgCancelled = -1;
    state().DlgCancelled = -1;
    QDialog::reject();
}

void frmPicSound::reject()
{
    // Escape and the frame's close arrive here, so they take the Cancel path and set -1.
    btnCancel_Click();
}

void frmPicSound::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set after the base showEvent, so every showing starts with Cancel focused.
    btnCancel->setFocus();
}

void frmPicSound::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Drawn after the base painting so the borders lie over the background.
    DrawSunkenBorder(this, txtWavFile, painter);
    DrawSunkenBorder(this, txtBmpFile, painter);
}

} // namespace qiv
