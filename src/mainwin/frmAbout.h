#pragma once
// Help > About: the program's name and the running system, processor and
// memory.

#include <QDialog>
#include <QLabel>
#include <cstdint>
#include <string>

namespace qiv {

// "16,384K" for 16 MB: kilobytes grouped in thousands.
std::string formatMemoryK(uint64_t bytes);
// Total physical memory in bytes, 0 when it cannot be read.
uint64_t physicalMemoryBytes();

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent);
    void cmdOK_Click() { accept(); }
};

} // namespace qiv
