// QIVANTA Your Holdings: the program's start.

#include "dialogs/QtUi.h"
#include "dialogs/SingleInstance.h"
#include "mainwin/MainPieces.h"
#include "mainwin/core/MainLogic.h"
#include "mainwin/frmQIVMain.h"
#include "platform/UserInterface.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

int main(int argc, char** argv)
{
    // A file that reaches the size limit set for the process fails its
    // write (EFBIG), which the program reports, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qivanta"));

    qiv::SingleInstance instance;
    if (instance.handOverToRunningCopy())
        return 0;

    qiv::QtUi ui;
    ui.setDefaultTitle(qiv::kProductTitle);
    qiv::setUi(&ui);
    // The run's state: owned here, for as long as the window that works on
    // it, which hands each command the pieces it reads or writes.
    qiv::MainState run;
    qiv::frmQIVMain window(run.pieces());
    instance.listen([] {
        // The first window whose caption starts with the product's words:
        // the main window, or a message box of this copy that bears the
        // program's title; either way it comes to the front.
        QWidget* w = qiv::FindWindowByTitle(QString::fromLatin1(qiv::kInstancePrefix));
        if (auto* main = qobject_cast<qiv::frmQIVMain*>(w)) {
            main->bringToFront();
        } else if (w) {
            w->showNormal();
            w->raise();
            w->activateWindow();
        }
    });
    if (!window.Form_Load())
        return 0;
    window.show();
    const int rc = QApplication::exec();
    qiv::setUi(nullptr);
    return rc;
}
