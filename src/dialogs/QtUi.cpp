#include "QtUi.h"

#include "FilteredLineEdit.h"
#include "frmEnterName.h"
#include "frmEnterNumber.h"
#include "frmGauge.h"
#include "frmOpen.h"

#include "platform/CodePage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>
#include <vector>

namespace qiv {

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The buttons of a set, in the platform's order, with their answers.
std::vector<std::pair<QMessageBox::StandardButton, int>> boxButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return {{QMessageBox::Ok, AnsOK}};
    case MsgButtons::OKCancel: return {{QMessageBox::Ok, AnsOK}, {QMessageBox::Cancel, AnsCancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, AnsAbort}, {QMessageBox::Retry, AnsRetry}, {QMessageBox::Ignore, AnsIgnore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, AnsYes}, {QMessageBox::No, AnsNo}, {QMessageBox::Cancel, AnsCancel}};
    case MsgButtons::YesNo: return {{QMessageBox::Yes, AnsYes}, {QMessageBox::No, AnsNo}};
    case MsgButtons::RetryCancel: return {{QMessageBox::Retry, AnsRetry}, {QMessageBox::Cancel, AnsCancel}};
    }
    return {{QMessageBox::Ok, AnsOK}};
}

QString boxText(const std::string& ansi)
{
    QString text = fromAnsi(ansi);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A message box is only as wide as its text and buttons; the window
// manager then cuts its title short. Room for the title in a bold font, with
// the frame's icon and buttons beside it, keeps it whole.
void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty())
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 4 * QFontMetrics(bold).height() + 48;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        grid->columnCount());
}

} // namespace

QtUi::QtUi() = default;

QtUi::~QtUi()
{
    setBusyPointer(false);
    delete m_gauge.data();
}

QWidget* QtUi::dialogParent()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (qobject_cast<frmGauge*>(w))
        return nullptr;
    return w;
}

int QtUi::msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    const std::string& caption = title.empty() ? m_defaultTitle : title;
    QMessageBox box(boxIcon(icon), fromAnsi(caption), boxText(prompt), QMessageBox::NoButton, dialogParent());
    box.setObjectName("MsgBox");
    box.setTextFormat(Qt::PlainText);
    const auto set = boxButtons(buttons);
    const int escape = cancelAnswer(buttons);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const auto& [standard, answer] : set) {
        QPushButton* b = box.addButton(standard);
        made.emplace_back(b, answer);
        if (answer == escape)
            box.setEscapeButton(b);
    }
    box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    fitTitle(box);
    box.exec();
    for (const auto& [button, answer] : made)
        if (box.clickedButton() == button)
            return answer;
    return escape;
}

void QtUi::beep()
{
    QApplication::beep();
}

std::optional<std::string> QtUi::askName(const NamePrompt& prompt)
{
    frmEnterName form(dialogParent());
    form.setUp(prompt);
    form.exec();
    if (form.DlgCancelled == -1)
        return std::nullopt;
    return form.Tag;
}

std::optional<std::string> QtUi::askNumber(const NumberPrompt& prompt)
{
    frmEnterNumber form(dialogParent());
    form.setUp(prompt);
    form.exec();
    if (form.DlgCancelled == -1)
        return std::nullopt;
    return toAnsi(form.txtNumber->text());
}

std::optional<std::string> QtUi::askOpenFile(const OpenFilePrompt& prompt)
{
    frmOpen form(dialogParent());
    form.setUp(prompt);
    form.exec();
    return form.selectedFile();
}

void QtUi::showGauge(int upperBound, const std::string& message, bool cancelEnabled)
{
    if (!m_gauge) {
        m_gauge = new frmGauge;
        // Over a modal window (the catalogue maintenance window, say) a
        // window of its own would take no input: the gauge is then modal
        // itself, so that its Cancel can be pressed and nothing beneath it
        // can start another command while the operation runs.
        if (QApplication::activeModalWidget())
            m_gauge->setWindowModality(Qt::ApplicationModal);
    }
    m_gauge->setUp(upperBound, fromAnsi(message), cancelEnabled);
    m_gauge->show();
    m_gauge->raise();
}

void QtUi::setGaugeValue(int value)
{
    if (m_gauge)
        m_gauge->Gauge1->setValue(value);
}

void QtUi::hideGauge()
{
    if (!m_gauge)
        return;
    m_gauge->hide();
    // Later: the gauge may be in the middle of delivering an event.
    m_gauge->deleteLater();
    m_gauge = nullptr;
}

void QtUi::doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtUi::setBusyPointer(bool busy)
{
    // Qt's override cursor nests; the busy pointer does not.
    if (busy && !m_busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = busy;
}

} // namespace qiv
