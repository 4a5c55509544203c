/*
 * Prepares the key-index engine, the program and data directories and the macro keys. It also
 * measures the window font in pixels and twips for later layouts.
 */
#include "StartupSteps.h"

#include "dialogs/Twips.h"
#include "media/core/MacroTable.h"
#include "media/core/Macros.h"
#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/ProgramDir.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace qiv {

void InitPaths(ProgramSettings& program, CatalogSession& catalog, MacroTable& macros)
{
    InitIndexes();
    // An empty ProgDir is decided from the executable's folder; a set one is passed through
    // setProgramDir as well, so the catalogue is set from it.
    if (program.ProgDir.empty())
        setProgramDir(program, catalog, decideProgramDir(QCoreApplication::applicationDirPath().toStdString()));
    else
        setProgramDir(program, catalog, program.ProgDir);
    InitMacroKeys(macros);
}

void InitFontMetrics(FontMeasures& fonts, const QFont& windowFont)
{
    const QFontMetrics fm(windowFont);
    // The widest printable character of the Windows code page.
    int widest = 0;
    for (int c = 0x20; c < 0x100; ++c) {
        const QString ch = fromAnsi(std::string(1, static_cast<char>(c)));
        if (!ch[0].isPrint())
            continue; // DEL and the five bytes the page leaves undefined
        widest = std::max(widest, fm.horizontalAdvance(ch));
    }
    fonts.CharMaxWidthPx = widest;
    fonts.CharMaxWidthTw = widest * TwipsPerPixel;
    fonts.CharAvgWidthTw = fm.averageCharWidth() * TwipsPerPixel;
    fonts.CharHeightTw = fm.height() * TwipsPerPixel;
    // Line height adds 4 pixels to the font height before conversion. For example, 13 px becomes
    // 17 × TwipsPerPixel.
    fonts.LineHeightTw = (fm.height() + 4) * TwipsPerPixel;
    // Dialog base units come from the application font, not the window font.
    fonts.DlgBaseUnitX = QFontMetrics(QApplication::font()).averageCharWidth();
}

} // namespace qiv
