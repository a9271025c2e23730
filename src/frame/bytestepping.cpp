/*
 * Steps one byte field up or down by one and sends the frame at once. Each click reads the field's
 * text from the frame register, parses it as hex, steps it, writes it back and asks Transmit to
 * send. Text that is no value, or a step past the end of the field's range, shows a message box
 * and leaves the frame unchanged and unsent.
 */
#include "bytestepping.h"

#include "framecheck.h"
#include "frameregister.h"
#include "presettable.h"
#include "transmit.h"
#include "ui/dialogs.h"

namespace zelo {

ByteStepping::ByteStepping(FrameRegister &frame, Transmit &transmit, QWidget *window)
    : m_frame(frame), m_transmit(transmit), m_window(window)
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
    const QString label = QString::fromLatin1(kFieldLabels.at(field));
    const auto value = readFieldValue(text);
    if (!value) {
        Dialogs::messageBox(m_window,
                            QStringLiteral("Field %1 holds \"%2\", which is no hex value (1 to 4 "
                                           "hex digits).\nNothing was changed or sent.")
                                .arg(label, text));
        return;
    }
    // No result here is reported as a step past 7FFF going up or past 8000 going down.
    const auto stepped = stepFieldValue(*value, direction);
    if (!stepped) {
        Dialogs::messageBox(
            m_window,
            QStringLiteral("Field %1 holds \"%2\": one step %3 would pass %4, the %5 "
                           "field value.\nNothing was changed or sent.")
                .arg(label, text, direction > 0 ? QStringLiteral("up") : QStringLiteral("down"),
                     direction > 0 ? QStringLiteral("7FFF") : QStringLiteral("8000"),
                     direction > 0 ? QStringLiteral("largest") : QStringLiteral("smallest")));
        return;
    }
    // Written before sending, so Transmit reads the stepped value back from the field.
    m_frame.write(field, *stepped);
    m_transmit.Command_ZELO_TX_Click();
}

} // namespace zelo
