/*
 * Builds the About dialog: a bold title, the system's product name, then a two-column grid pairing
 * captions with values for the processor architecture and the machine's memory, and a default OK
 * button that accepts. The memory value is read from /proc/meminfo and shown in grouped kilobytes;
 * when it cannot be read, its label stays empty.
 */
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
    // Kilobytes are cut off, not rounded: 16,777,215 bytes gives 16383.
    const std::string digits = std::to_string(bytes / 1024);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of digits from itself to the end is a
        // multiple of three: for "16384" (size 5) that is i=2, giving "16,384".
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
    // The file reports a size of 0, so it is read whole rather than up to a
    // size-based end.
    const QByteArray text = meminfo.readAll();
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("MemTotal:")) {
            // simplified() collapses the blanks after the colon, so "MemTotal:     16384 kB"
            // splits into "MemTotal:", "16384", "kB"; the value is in kB and is scaled back to
            // bytes.
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts[1].toULongLong() * 1024;
        }
    }
    // Also reached when no MemTotal line exists or the value is not a number.
    return 0;
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About QIV"));
    // Lives until the constructor returns, so it spans the building of the dialog and the memory
    // read.
    const BusyRun loading;
    auto* layout = new QVBoxLayout(this);
    auto make = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    QFont big = font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    QLabel* title = make("Label1", QStringLiteral("QIVANTA! Your Holdings for WIN'95"));
    title->setFont(big);
    layout->addWidget(title);
    layout->addWidget(make("Label2", QString()));
    // The system the program runs on, the processor's architecture and the
    // machine's memory; each caption shares its line with its value.
    layout->addWidget(make("lblVersion", QSysInfo::prettyProductName()));
    auto* facts = new QGridLayout;
    facts->addWidget(make("Label3", QStringLiteral("Processor:")), 0, 0);
    facts->addWidget(make("lblProcessor", QSysInfo::currentCpuArchitecture()), 0, 1);
    facts->addWidget(make("Label4", QStringLiteral("Memory:")), 1, 0);
    const uint64_t mem = physicalMemoryBytes();
    // A zero result leaves the label empty rather than showing "0K".
    facts->addWidget(make("lblMemory", mem ? QString::fromStdString(formatMemoryK(mem)) : QString()), 1, 1);
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Sized before centring so CenterForm works from the final size.
    adjustSize();
    CenterForm(this);
}

} // namespace qiv
