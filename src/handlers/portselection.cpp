// SPDX-License-Identifier: MIT
#include "portselection.h"

#include "dialogs.h"
#include "portdirectory.h"
#include "serialcontrol.h"

namespace zelo {

namespace {

constexpr int kScanFirstPort = 1;
constexpr int kScanLastPort = 16;

} // namespace

PortSelection::PortSelection(SerialControl &MSComm1, Dialogs &boxes)
    : m_port(MSComm1), m_boxes(boxes)
{}

void PortSelection::MENUE_PORT_Click()
{
    const qint16 current = m_port.CommPort();
    const auto answer = m_boxes.inputBox(QStringLiteral("Wert von 1 bis 16 eingeben"),
                                         QStringLiteral("InputBox-Demo"), QString::number(current));
    if (!answer)
        return;
    const QString keeps = QStringLiteral("\nThe port stays %1.").arg(portName(current));
    // Whatever is refused, a word or a number of any size, names the range.
    bool isNumber = false;
    const int number = answer->trimmed().toInt(&isNumber);
    if (!isNumber || !isPortNumber(number)) {
        m_boxes.messageBox(noPortNumber(QStringLiteral("\"%1\"").arg(*answer)) + keeps);
        return;
    }
    const SerialResult chosen = m_port.setCommPort(qint16(number));
    if (!chosen.ok())
        m_boxes.messageBox(chosen.error + keeps);
}

void PortSelection::Settings_Click()
{
    const QString current = m_port.Settings();
    const auto answer = m_boxes.inputBox(QString(), QStringLiteral("Settings"), current);
    if (!answer)
        return;
    const SerialResult changed = m_port.setSettings(*answer);
    if (!changed.ok())
        m_boxes.messageBox(QStringLiteral("The settings stay %1: %2").arg(current, changed.error));
}

void PortSelection::PORTSCAN_Click()
{
    // Each step's refusal is passed over: the open state read back is the
    // only verdict. Why a port that is there did not open goes to standard
    // error; numbers with nothing behind them pass quietly. No events run
    // until the result box is shown.
    ignoreRefusal(m_port.setPortOpen(false));
    // The network's waits overlap: every remote number is looked up and
    // connected to at once, before the first is tried.
    m_port.prepareRemotePorts(kScanFirstPort, kScanLastPort);
    QString found = QStringLiteral("Ports found: ");
    for (qint16 number = kScanFirstPort; number <= kScanLastPort; ++number) {
        ignoreRefusal(m_port.setCommPort(number));
        const SerialResult opened = m_port.setPortOpen(true);
        if (m_port.PortOpen())
            found += QStringLiteral("-") + QString::number(number);
        else if (!opened.portMissing)
            reportRefusal(opened);
        ignoreRefusal(m_port.setPortOpen(false));
    }
    m_port.forgetPreparedPorts();
    // Meant: the scan leaves the port closed and on the last number tried
    // (16), whatever was open and chosen before. The operator picks a port
    // from the list and opens it; do not restore the old one here.
    m_boxes.messageBox(found);
}

} // namespace zelo
