#include "ValueDialog.h"

#include "WindowHelpers.h"

#include <QPainter>

namespace qiv {

ValueDialog::ValueDialog(QWidget* parent)
    : QDialog(parent)
{
}

void ValueDialog::confirm()
{
    record(0);
    QDialog::accept();
}

void ValueDialog::cancel()
{
    record(-1);
    QDialog::reject();
}

void ValueDialog::record(int outcome)
{
    DlgCancelled = outcome;
}

void ValueDialog::reject()
{
    // Escape and the window frame's close both land here.
    closeRequested();
}

void ValueDialog::showEvent(QShowEvent* event)
{
    // Until OK confirms, any way out of the dialog counts as cancelled.
    DlgCancelled = -1;
    QDialog::showEvent(event);
    if (QWidget* first = focusOnShow())
        first->setFocus();
}

void ValueDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_sunken.empty())
        return;
    QPainter painter(this);
    for (QWidget* control : m_sunken)
        DrawSunkenBorder(this, control, painter);
}

} // namespace qiv
