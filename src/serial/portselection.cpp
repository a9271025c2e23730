// SPDX-License-Identifier: MIT
#include "portselection.h"

#include "serialcontrol.h"
#include "ui/dialogs.h"

namespace zelo {

namespace {

// Both ends of the scan are included: ports 1 to 16, the range the port prompt asks for.
constexpr int kScanFirstPort = 1;
constexpr int kScanLastPort = 16;

} // namespace

// Only references are kept, so the control and the window must outlive this object.
PortSelection::PortSelection(SerialControl &MSComm1, QWidget *window)
    : m_port(MSComm1), m_window(window)
{}

void PortSelection::MENUE_PORT_Click()
{
    // Read before the box opens, so the box can offer it as the default and every refusal can name
    // the port that stays.
    const qint16 current = m_port.CommPort();
    const auto answer =
        Dialogs::inputBox(m_window, QStringLiteral("Wert von 1 bis 16 eingeben"),
                          QStringLiteral("InputBox-Demo"), QString::number(current));
    // Cancel leaves the port as it is, with no message.
    if (!answer)
        return;
    const QString keeps = QStringLiteral("\nThe port stays COM %1.").arg(current);
    bool isNumber = false;
    // Only the number's form is checked here, including that it fits a qint16; any other refusal
    // comes back from setCommPort as its error text.
    const qint16 number = answer->trimmed().toShort(&isNumber);
    if (!isNumber) {
        Dialogs::messageBox(m_window,
                            QStringLiteral("\"%1\" is no port number.").arg(*answer) + keeps);
        return;
    }
    const SerialResult chosen = m_port.setCommPort(number);
    if (!chosen.ok())
        Dialogs::messageBox(m_window, chosen.error + keeps);
}

void PortSelection::Settings_Click()
{
    const QString current = m_port.Settings();
    const auto answer = Dialogs::inputBox(m_window, QString(), QStringLiteral("Settings"), current);
    if (!answer)
        return;
    const SerialResult changed = m_port.setSettings(*answer);
    if (!changed.ok())
        Dialogs::messageBox(m_window,
                            QStringLiteral("The settings stay %1: %2").arg(current, changed.error));
}

void PortSelection::PORTSCAN_Click()
{
    // Each step's refusal is passed over: the open state read back is the
    // only verdict. No events run until the result box is shown.
    ignoreRefusal(m_port.setPortOpen(false));
    // Each port that opens adds a dash and its number: ports 1 and 3 give "Ports found: -1-3".
    QString found = QStringLiteral("Ports found: ");
    for (qint16 number = kScanFirstPort; number <= kScanLastPort; ++number) {
        ignoreRefusal(m_port.setCommPort(number));
        ignoreRefusal(m_port.setPortOpen(true));
        if (m_port.PortOpen())
            found += QStringLiteral("-") + QString::number(number);
        // Closed after every try, so at most one port is open at a time; the port number chosen
        // before the scan is not set back afterwards.
        ignoreRefusal(m_port.setPortOpen(false));
    }
    Dialogs::messageBox(m_window, found);
}

} // namespace zelo
