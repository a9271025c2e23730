// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QGroupBox;
class QScrollBar;

namespace zelo {

class Announcer;
class FrameRegister;
class Transmit;

// The command buttons Command1_ZELO(0..14): fill the frame from the preset
// table, take the speed from the speed bars and send at once.
class CommandPresets
{
public:
    CommandPresets(FrameRegister &frame, const QScrollBar &HScroll_SPEED_H,
                   const QScrollBar &HScroll_SPEED_V, QGroupBox &Frame_ZELO, Transmit &transmit);

    void Command1_ZELO_Click(qint16 Index);

    // Where a new pad caption is told, for an operator who hears it.
    void announceThrough(Announcer &announcer) { m_announcer = &announcer; }

private:
    FrameRegister &m_frame;
    const QScrollBar &m_panSpeed;
    const QScrollBar &m_tiltSpeed;
    QGroupBox &m_pad;
    Transmit &m_transmit;
    Announcer *m_announcer = nullptr;
};

} // namespace zelo
