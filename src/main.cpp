// QIVANTA Your Holdings: the program's start.

#include "mainwin/QtUi.h"
#include "mainwin/SingleInstance.h"
#include "mainwin/core/MainLogic.h"
#include "mainwin/frmQIVMain.h"
#include "search/frmSearch.h"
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
    window.setSearchDialog([&window] { return qiv::showSearchDialog(&window); });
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
