#pragma once
// The drive and directory lists of the catalogue maintenance window. There
// are no drive letters here: the "drives" are the file system's root, the
// home folder and the removable and network volumes mounted under /media,
// /mnt and /run/media. The directory list shows the folders from the root
// down to the current one, then the current one's subfolders.
//
// Both behave as in a file dialog: the arrow keys (and the wheel) only move
// the highlight; Return, a double click on a folder or a choice from the
// drive list's drop-down opens the drive or folder. Return is theirs: it
// never reaches the window's default button.

#include <QComboBox>
#include <QListWidget>
#include <QString>

namespace qiv {

class CatMaintDriveList : public QComboBox
{
    Q_OBJECT
public:
    explicit CatMaintDriveList(QWidget* parent = nullptr);

    // The drive that holds path: the longest drive path it starts with.
    QString driveOf(const QString& path) const;
    // Shows the drive of path without emitting a change.
    void showDriveOf(const QString& path);
    QString drive() const;

signals:
    // The user opened a drive.
    void driveChanged(const QString& drive);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // True while keys or the wheel move the highlight: the combo box's
    // activation that comes with it opens nothing.
    bool m_browsing = false;
    // The drive of the folder shown, which the box goes back to when the
    // focus leaves it with another drive highlighted but not opened.
    QString m_shown;
};

class CatMaintDirList : public QListWidget
{
    Q_OBJECT
public:
    explicit CatMaintDirList(QWidget* parent = nullptr);

    // Shows the folder; false (and nothing changed) when it is no readable
    // folder. Emits no change.
    bool setPath(const QString& path);
    QString path() const { return m_path; }

signals:
    // The user opened another folder.
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(QListWidgetItem* item);

    QString m_path;
};

} // namespace qiv
