// SPDX-License-Identifier: MIT
#include "commandpresets.h"

#include "announcer.h"
#include "frameregister.h"
#include "presettable.h"
#include "transmit.h"

#include <QAccessible>
#include <QGroupBox>
#include <QScrollBar>

namespace zelo {

CommandPresets::CommandPresets(FrameRegister &frame, const QScrollBar &HScroll_SPEED_H,
                               const QScrollBar &HScroll_SPEED_V, QGroupBox &Frame_ZELO,
                               Transmit &transmit)
    : m_frame(frame), m_panSpeed(HScroll_SPEED_H), m_tiltSpeed(HScroll_SPEED_V), m_pad(Frame_ZELO),
      m_transmit(transmit)
{}

void CommandPresets::Command1_ZELO_Click(qint16 Index)
{
    const QString caption = QString::number(Index);
    if (m_pad.title() != caption) {
        m_pad.setTitle(caption);
        // As a screen reader names the pad: its name with the caption.
        if (m_announcer)
            m_announcer->announce(
                QAccessible::queryAccessibleInterface(&m_pad)->text(QAccessible::Name));
    }
    // A button without a command shows its index and does nothing more.
    const auto row = presetRow(Index);
    if (!row)
        return;
    for (int field = 0; field < kFrameLength; ++field)
        m_frame.write(field, row->values[field]);
    if (row->speed != SpeedSource::None) {
        const QScrollBar &bar = row->speed == SpeedSource::Pan ? m_panSpeed : m_tiltSpeed;
        m_frame.write(speedField(row->speed), FieldValue(bar.value()));
    }
    m_transmit.Command_ZELO_TX_Click();
}

} // namespace zelo
