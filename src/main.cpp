// QIVANTA Your Holdings: the program's start.

#include "dialogs/QtUi.h"
#include "dialogs/SingleInstance.h"
#include "mainwin/core/MainLogic.h"
#include "mainwin/frmQIVMain.h"
#include "platform/UserInterface.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qivanta"));

    qiv::SingleInstance instance;
    if (instance.handOverToRunningCopy())
        return 0;

    qiv::QtUi ui;
    qiv::setUi(&ui);
    qiv::frmQIVMain window;
    instance.listen([] {
        if (auto* w = qobject_cast<qiv::frmQIVMain*>(qiv::FindWindowByTitle(QString::fromLatin1(qiv::kInstancePrefix))))
            w->bringToFront();
    });
    if (!window.Form_Load())
        return 0;
    window.show();
    const int rc = QApplication::exec();
    qiv::setUi(nullptr);
    return rc;
}
