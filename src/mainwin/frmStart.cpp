/*
 * Shows a frameless, fixed 420 by 240 start picture, centred, and starts a single-shot timer of
 * durationMs that calls Timer1_Timer. Any mouse press or key press calls Form_Click instead. The
 * picture is painted afresh on each paint event.
 */
#include "frmStart.h"

#include "core/MainLogic.h"
#include "dialogs/WindowHelpers.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace qiv {

frmStart::frmStart(QWidget* parent, int durationMs)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmStart"));
    setFixedSize(420, 240);
    // Centred after the fixed size is set, so it uses the final size.
    CenterForm(this);
    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Single shot: Timer1_Timer is called once.
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &frmStart::Timer1_Timer);
    m_timer.start();
}

void frmStart::paintEvent(QPaintEvent*)
{
    // The program's own start picture, drawn rather than loaded.
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x10, 0x30, 0x70));
    sky.setColorAt(1, QColor(0x50, 0x90, 0xC0));
    p.fillRect(rect(), sky);
    p.setPen(QColor(0xF0, 0xD0, 0x40));
    QFont title = font();
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 40, width(), 60), Qt::AlignCenter, QStringLiteral("QIVANTA!"));
    QFont sub = font();
    sub.setPointSize(14);
    sub.setBold(true);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 110, width(), 40), Qt::AlignCenter, QStringLiteral("Your Holdings"));
    sub.setPointSize(9);
    p.setFont(sub);
    p.drawText(QRect(0, 190, width(), 30), Qt::AlignCenter, QStringLiteral("v3.15a"));
    p.setPen(QPen(QColor(0xF0, 0xD0, 0x40), 2));
    // Inset by 1 and 2 so the 2-pixel pen stays inside the widget's edges.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void frmStart::mousePressEvent(QMouseEvent*)
{
    Form_Click();
}

void frmStart::keyPressEvent(QKeyEvent*)
{
    // Every key, not only Enter or Escape, counts as a click.
    Form_Click();
}

} // namespace qiv
