// SPDX-License-Identifier: MIT
#include "transmit.h"

#include "dialogs.h"
#include "framecheck.h"
#include "logbox.h"
#include "serialcontrol.h"
#include "statusclock.h"

#include <QCoreApplication>

namespace zelo {

namespace {

const QString kEntrySeparator = QStringLiteral(",");
const QString kLineEnd = QStringLiteral("\r\n");
// Ends the log line of a frame that did not go out whole, after the entry of
// the byte that the port refused.
const QString kCutShortMark = QStringLiteral("write failed, frame cut short");

} // namespace

Transmit::Transmit(FrameRegister &frame, LogBox &Text1, SerialControl &MSComm1, StatusClock &clock,
                   Dialogs &boxes)
    : m_frame(frame), m_log(Text1), m_port(MSComm1), m_clock(clock), m_boxes(boxes)
{}

void Transmit::Command_ZELO_TX_Click()
{
    if (!m_port.PortOpen()) {
        m_boxes.messageBox(QStringLiteral("Port not open"));
        m_clock.holdNotice(QStringLiteral("immer zuerst Port öffnen"));
        return;
    }

    // All or nothing: every value is checked before anything is logged or sent.
    const auto checked = checkFrame(m_frame.headTexts());
    if (const auto *problem = std::get_if<FrameProblem>(&checked)) {
        m_boxes.messageBox(problem->message());
        return;
    }
    const FrameBytes &bytes = std::get<FrameBytes>(checked);
    m_frame.write(ChecksumField, bytes[ChecksumField]);

    for (std::uint8_t byte : bytes) {
        m_log.append(writeFieldValue(byte) + kEntrySeparator);
        const SerialResult written = m_port.setOutput(QString(QChar(byte)));
        if (!written.ok()) {
            m_log.append(kCutShortMark + kLineEnd);
            m_clock.holdNotice(written.error);
            return;
        }
    }
    m_log.append(kLineEnd);
    QCoreApplication::processEvents();
}

} // namespace zelo
