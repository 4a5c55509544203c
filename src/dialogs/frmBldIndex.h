#pragma once
// A small modeless status window: a field name over an "Entry #" line with a
// number. The Save command shows it as its "Saving..." window.

#include <QDialog>

#include <cstdint>

class QLabel;

namespace qiv {

class frmBldIndex : public QDialog
{
    Q_OBJECT
public:
    explicit frmBldIndex(QWidget* parent = nullptr);

    QLabel* lblFieldName;
    QLabel* Label1;
    QLabel* lblRecNum;

    void Form_Load();
    // Puts an entry number into lblRecNum.
    void setRecNum(int32_t entryNo);
};

} // namespace qiv
