#pragma once
// The macro editor (Utilities > Setup Macro): pick an Alt key, see its macro
// as typed text, change it and save it into the catalogue's macro file. The
// editor shows the macros in their typed form and stores them in keystroke
// notation (UnFilterMacro, FilterMacro).

#include "media/core/MacroTable.h"
#include "store/CatalogSession.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmEditMacro : public QDialog
{
    Q_OBJECT
public:
    // Edits the macros of the catalogue cat, whose macro file a save rewrites.
    frmEditMacro(MacroTable& macros, const CatalogSession& cat, QWidget* parent = nullptr);

    QLabel* Label1;
    FilteredLineEdit* txtMacroText;
    QComboBox* cboKeys;
    QPushButton* cmdSave;
    QPushButton* cmdOK;

    void Form_Load();
    void cboKeys_Click();
    void cmdSave_Click();
    void cmdOK_Click();

protected:
    void paintEvent(QPaintEvent* event) override; // Form_Paint
    void showEvent(QShowEvent* event) override; // Form_Activate
    void reject() override;

private:
    MacroTable& m_macros;
    const CatalogSession& m_cat;
    // Receives the support library's results.
    std::string m_buffer;
};

// Utilities > Setup Macro: the editor, modal over owner.
void mnuUSetupMacro_Click(MacroTable& macros, const CatalogSession& cat, QWidget* owner);

} // namespace qiv
