/*
 * Splits the wave and bitmap names out of the entry's 21st field into two boxes and, once saved,
 * gives them back through Names joined by one blank. The field text is copied when the dialog is
 * built and is read only by Form_Load. Nothing is written to the catalogue here.
 */
#include "frmPicSound.h"

#include "core/PicSoundFiles.h"
#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"

#include <QLabel>
#include <QPushButton>

namespace qiv {

namespace {

constexpr int kNameMaxLength = 12;

FilteredLineEdit* nameBox(QWidget* parent, const char* name, int top)
{
    auto* box = new FilteredLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrame(false);
    box->setMaxLength(kNameMaxLength);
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

frmPicSound::frmPicSound(const std::string& field21, QWidget* parent)
    : ValueDialog(parent)
    , m_field21(field21)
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
    setTabOrder(btnOK, txtWavFile);
    setTabOrder(txtWavFile, txtBmpFile);
    setFocusOnShow(btnCancel);
    addSunkenBorder(txtWavFile);
    addSunkenBorder(txtBmpFile);

    Form_Load();
}

void frmPicSound::Form_Load()
{
    // The dialog opens at its designed place, not centred.
    move(twipsToPx(2610), twipsToPx(3585));
    // When the field has no name of a kind, that box stays empty, because WavNameOf and BmpNameOf
    // return an empty string.
    txtWavFile->setText(fromAnsi(WavNameOf(m_field21)));
    txtBmpFile->setText(fromAnsi(BmpNameOf(m_field21)));
}

std::string frmPicSound::Names() const
{
    // Example: the wave name BELL.WAV with no bitmap gives BELL.WAV and a trailing blank, and two
    // empty boxes give a single blank. Characters with no 1252 code become '?'.
    return toAnsi(txtWavFile->text()) + " " + toAnsi(txtBmpFile->text());
}

void frmPicSound::btnOK_Click()
{
    // This only closes the dialog; the field text is built later, whenever Names is called.
    confirm();
}

void frmPicSound::btnCancel_Click()
{
    cancel();
}

} // namespace qiv
