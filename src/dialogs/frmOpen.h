#pragma once
// The file-open dialog: a file list filtered by a pattern, the directory list
// of the current path and a list of places (the file system's root and the
// home directory) in place of drives. OK or a double-click confirms the
// selected file; the dialog then closes itself, and selectedFile() gives the
// file's full path.

#include "ValueDialog.h"

#include "platform/UserInterface.h"

#include <QString>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qiv {

class frmOpen : public ValueDialog
{
    Q_OBJECT
public:
    // Opens at startDir; empty: the process's current directory.
    explicit frmOpen(QWidget* parent = nullptr, const QString& startDir = {});

    // The caller's type description and pattern, and which boxes stay usable.
    void setUp(const OpenFilePrompt& prompt);

    QLabel* Label1;
    QLineEdit* txtSearchSpec;
    QListWidget* filList;
    QLabel* Label2;
    QComboBox* cbListType;
    QLabel* Label5;
    QLabel* txtPath;
    QListWidget* dirList;
    QLabel* Label3;
    QComboBox* drvList;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Full path of the file confirmed in the last showing (file-system
    // encoding); nullopt when that showing was cancelled.
    std::optional<std::string> selectedFile() const;

    // The directory list's path, which the file list shows.
    QString dirPath() const { return m_dirPath; }
    // Moves the directory list; false (and nothing changes) when the
    // directory cannot be read.
    bool setDirPath(const QString& path);

    void Form_Load();
    void txtSearchSpec_Change();
    void txtSearchSpec_GotFocus();
    void drvList_Change();
    void dirList_Change();
    void dirList_LostFocus();
    void btnOK_Click();
    void filList_DblClick(QListWidgetItem* item);
    void btnCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDirList();
    void fillFileList();
    void showPlaceOf(const QString& path);

    QString m_dirPath;
    std::string m_selectedFile;
};

// Whether a file name matches a pattern the way the file list reads it:
// case-insensitive, "*" and "?" wildcards, several patterns separated by
// ";", and a trailing ".*" also matching a name without an extension.
bool MatchesFilePattern(const QString& name, const QString& pattern);

} // namespace qiv
