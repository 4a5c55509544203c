// Fonts... of the report set-up: the font dialog's choice becomes the
// printer font of the reports; a cancelled dialog changes nothing.

#include "ReportWindowsFixture.h"

#include "reports/PaintPrinterDevice.h"
#include "reports/PrinterFont.h"
#include "reports/core/ReportDevice.h"

#include <QFontDialog>
#include <QTimer>

namespace qiv {
namespace {

// Answers the next font dialog with the font given (nullopt: Cancel);
// taken is the font the dialog then holds (the font database offers what
// it has of the font asked for).
void answerFontDialog(std::optional<QFont> font, QFont* taken = nullptr)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, font, taken] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFontDialog*>(w);
            if (!d || !d->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            if (font) {
                d->setCurrentFont(*font);
                if (taken)
                    *taken = d->currentFont();
                d->accept();
            } else {
                d->reject();
            }
            return;
        }
    });
    poll->start();
}

class FontChoice : public test::ReportWindowTest
{
protected:
    FontChoice() { reports.Output.Printer = &printer; }

    LineRecorder printer;
};

TEST_F(FontChoice, TheChosenFontIsKeptAndHandedToThePrinter)
{
    QFont chosen = PaintPrinterDevice::defaultFont();
    chosen.setPointSize(14);
    chosen.setBold(true);
    chosen.setItalic(true);
    QFont taken;
    answerFontDialog(chosen, &taken);
    ChoosePrinterFont(nullptr, reports);
    const PrinterFont& f = reports.Font;
    EXPECT_EQ(taken.family().toStdString(), f.Name);
    EXPECT_EQ(14, f.Size);
    EXPECT_EQ(taken.bold(), f.Bold);
    EXPECT_EQ(taken.italic(), f.Italic);
    EXPECT_FALSE(f.Underline);
    EXPECT_EQ("<font " + f.Name + " 14>\n", printer.text()) << "no document opened for it";

    const PrinterFont before = f;
    answerFontDialog(std::nullopt);
    ChoosePrinterFont(nullptr, reports);
    EXPECT_EQ(before.Name, reports.Font.Name);
    EXPECT_EQ(14, reports.Font.Size);
    EXPECT_EQ(1u, printer.transcript.size());
}

} // namespace
} // namespace qiv
