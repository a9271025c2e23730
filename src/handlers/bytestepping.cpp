// SPDX-License-Identifier: MIT
#include "bytestepping.h"

#include "announcer.h"
#include "dialogs.h"
#include "framecheck.h"
#include "frameregister.h"
#include "transmit.h"

namespace zelo {

ByteStepping::ByteStepping(FrameRegister &frame, Transmit &transmit, Dialogs &boxes)
    : m_frame(frame), m_transmit(transmit), m_boxes(boxes)
{}

void ByteStepping::Command_PLUS_Click(qint16 Index)
{
    step(Index, +1);
}

void ByteStepping::Command_MINUS_Click(qint16 Index)
{
    step(Index, -1);
}

void ByteStepping::step(int field, int direction)
{
    const QString text = m_frame.text(field);
    // Appended to both refusals, so each one tells the operator that the frame was neither changed
    // nor sent.
    const QString unchanged = QStringLiteral("\nNothing was changed or sent.");
    const auto value = readFieldValue(text);
    if (!value) {
        m_boxes.messageBox(noValueReport(field, text) + unchanged);
        return;
    }
    // No stepped value means the step would pass the end of the range, reported as 7FFF going up
    // or 8000 going down.
    const auto stepped = stepFieldValue(*value, direction);
    if (!stepped) {
        const bool up = direction > 0;
        m_boxes.messageBox(QStringLiteral("Field %1 holds \"%2\": one step %3 would pass %4, the "
                                          "%5 field value.")
                               .arg(fieldCaption(field), text,
                                    up ? QStringLiteral("up") : QStringLiteral("down"),
                                    up ? QStringLiteral("7FFF") : QStringLiteral("8000"),
                                    up ? QStringLiteral("largest") : QStringLiteral("smallest")) +
                           unchanged);
        return;
    }
    m_frame.write(field, *stepped);
    // Reads the field back after the write, so it speaks the text as stored, cut to the field's
    // limit.
    if (m_announcer)
        m_announcer->announce(fieldCaption(field) + QLatin1Char(' ') + m_frame.text(field));
    // Sent after the write, so Transmit sends the stepped value; it may still refuse if the port
    // is closed or the frame fails its check.
    m_transmit.Command_ZELO_TX_Click();
}

} // namespace zelo
