// The main() of the window tests under a real window manager: it starts the
// test program's own X display before the QApplication connects to it, and
// ends it after the last test. Without one the application runs offscreen
// and every test skips, saying why.

#include "XSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    qiv::test::XSession& session = qiv::test::XSession::current();
    if (session.start()) {
        qputenv("DISPLAY", QByteArray::fromStdString(session.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    session.stop();
    return rc;
}
