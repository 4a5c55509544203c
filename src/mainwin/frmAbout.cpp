#include "frmAbout.h"

#include "dialogs/WindowHelpers.h"
#include "platform/Progress.h"

#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace qiv {

std::string formatMemoryK(uint64_t bytes)
{
    const std::string digits = std::to_string(bytes / 1024);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped + "K";
}

uint64_t physicalMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts[1].toULongLong() * 1024;
        }
    }
    return 0;
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About QIV"));
    SetBusyPointer();
    auto* layout = new QVBoxLayout(this);
    auto add = [this, layout](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    QFont big = font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    add("Label1", QStringLiteral("QIVANTA! Your Holdings for WIN'95"))->setFont(big);
    add("Label2", QString());
    // The running system stands where the original named its Windows
    // version, processor and memory.
    add("lblVersion", QSysInfo::prettyProductName());
    add("Label3", QStringLiteral("Processor:"));
    add("lblProcessor", QSysInfo::currentCpuArchitecture());
    add("Label4", QStringLiteral("Memory:"));
    const uint64_t mem = physicalMemoryBytes();
    add("lblMemory", mem ? QString::fromStdString(formatMemoryK(mem)) : QString());
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    adjustSize();
    CenterForm(this);
    ClearBusyPointer();
}

} // namespace qiv
