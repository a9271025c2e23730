// SPDX-License-Identifier: MIT
#include "transmit.h"

#include "announcer.h"
#include "dialogs.h"
#include "framecheck.h"
#include "logbox.h"
#include "serialcontrol.h"
#include "statusclock.h"

#include <QCoreApplication>

#include <algorithm>

namespace zelo {

namespace {

const QString kEntrySeparator = QStringLiteral(",");
const QString kLineEnd = QStringLiteral("\r\n");
// Ends the log line of a frame that did not go out whole, after the entry of
// the byte that the port refused: "write failed: the line hung up, frame cut short".
QString cutShortMark(const QString &cause)
{
    return QStringLiteral("write failed: %1, frame cut short").arg(cause);
}

static_assert(kBytesAheadOfTheWire >= kFrameLength, "a single frame goes out at once");

// Counts the sends on the stack for as long as one runs.
class Nesting
{
public:
    explicit Nesting(int &depth, int &deepest) : m_depth(depth)
    {
        deepest = std::max(deepest, ++m_depth);
    }
    ~Nesting() { --m_depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    int &m_depth;
};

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

    const Nesting nesting(m_depth, m_deepest);
    StallBudget budget = m_port.stallBudget();
    QString line;
    for (std::uint8_t byte : bytes) {
        const QString entry = writeFieldValue(byte) + kEntrySeparator;
        m_log.append(entry);
        line += entry;
        const SerialResult written = m_port.setOutput(QString(QChar(byte)), budget);
        if (!written.ok()) {
            m_log.append(cutShortMark(written.cause) + kLineEnd);
            if (m_announcer)
                m_announcer->announce(line + cutShortMark(written.cause));
            m_clock.holdNotice(written.error);
            reportRefusal(written);
            return;
        }
    }
    m_log.append(kLineEnd);
    if (m_announcer)
        m_announcer->announce(line.chopped(kEntrySeparator.size()));
    // A click taken here runs its send nested in this one. At the bound the
    // pass is left out: input stays queued, in order, for the pass of the
    // send below, instead of stacking sends without end.
    if (m_depth < kDeepestNesting)
        QCoreApplication::processEvents();
}

} // namespace zelo
