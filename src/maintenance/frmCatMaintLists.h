#pragma once
// The drive and directory lists of the catalogue maintenance window. There
// are no drive letters here: the "drives" are the file system's root, the
// home folder and the removable and network volumes mounted under /media,
// /mnt and /run/media. The directory list shows the folders from the root
// down to the current one, then the current one's subfolders; a double
// click or Enter on a folder makes it the current one.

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
    // The user chose another drive.
    void driveChanged(const QString& drive);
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

private:
    void open(QListWidgetItem* item);

    QString m_path;
};

} // namespace qiv
