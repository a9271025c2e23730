// SPDX-License-Identifier: MIT
#pragma once

namespace zelo {

class Dialogs;
class SerialControl;

// "Optionen": choose the port number, edit the line settings, scan ports
// 1 to 16 for the ones that open.
class PortSelection
{
public:
    PortSelection(SerialControl &MSComm1, Dialogs &boxes);

    void MENUE_PORT_Click();
    void Settings_Click();
    void PORTSCAN_Click();

private:
    SerialControl &m_port;
    Dialogs &m_boxes;
};

} // namespace zelo
