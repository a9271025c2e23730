// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace zelo {

class SerialControl;

// "Optionen": choose the port number, edit the line settings, scan ports
// 1 to 16 for the ones that open.
class PortSelection
{
public:
    PortSelection(SerialControl &MSComm1, QWidget *window);

    void MENUE_PORT_Click();
    void Settings_Click();
    void PORTSCAN_Click();

private:
    SerialControl &m_port;
    QWidget *m_window;
};

} // namespace zelo
