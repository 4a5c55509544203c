#pragma once
// The start picture: a borderless window that closes itself after a few
// seconds, or at a click or a key.

#include <QDialog>
#include <QTimer>

namespace qiv {

class frmStart : public QDialog
{
    Q_OBJECT
public:
    frmStart(QWidget* parent, int durationMs);

    void Form_Click() { accept(); }
    void Timer1_Timer() { accept(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTimer m_timer;
};

} // namespace qiv
