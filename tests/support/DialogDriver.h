#pragma once
// Driving real windows in the window tests: a script that runs once a modal
// window is up (the modal exec blocks the test), keys typed into a widget,
// mouse clicks on list items. A watchdog closes a window that a script left
// open so a broken test fails instead of hanging.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qiv::test {

inline QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return w;
    return nullptr;
}

// Runs the script on the window named objectName as soon as it is shown.
class ModalScript
{
public:
    ModalScript(QString objectName, std::function<void(QWidget*)> script)
        : m_name(std::move(objectName))
        , m_script(std::move(script))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* w = visibleTopLevel(m_name)) {
                m_poll.stop();
                ran = true;
                m_script(w);
            }
        });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(5000);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << m_name.toStdString() << " was left open";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->done(QDialog::Rejected);
        });
        m_watchdog.start();
    }
    ~ModalScript()
    {
        if (!ran)
            ADD_FAILURE() << m_name.toStdString() << " was never shown";
    }

    bool ran = false;

private:
    QString m_name;
    std::function<void(QWidget*)> m_script;
    QTimer m_poll;
    QTimer m_watchdog;
};

inline void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types printable ASCII text key by key.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text)
        sendKey(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Types any text character by character, as a keyboard layout that has
// each of them would (no key code: only the character).
inline void typeCharacters(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        sendKey(w, Qt::Key_unknown, Qt::NoModifier, text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
}

inline void backspace(QWidget* w)
{
    sendKey(w, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
}

inline void click(QWidget* window, const char* buttonName)
{
    auto* b = window->findChild<QPushButton*>(buttonName);
    ASSERT_NE(nullptr, b) << buttonName;
    b->click();
}

inline void mouseOnItem(QListWidget* list, QListWidgetItem* item, bool twice)
{
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    auto send = [&](QEvent::Type type) {
        QMouseEvent ev(type, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &ev);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (twice) {
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
    }
}

// The print set-up dialog, driven as a user would: Print to File (PDF) chosen in
// the printer list and a file name typed.
inline void choosePrintToFile(QWidget* dialog, const QString& path)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(nullptr, printers);
    ASSERT_NE(nullptr, fileName);
    const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
    ASSERT_GE(pdf, 0);
    printers->setCurrentIndex(pdf);
    fileName->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}

} // namespace qiv::test
