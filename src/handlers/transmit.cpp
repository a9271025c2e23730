// SPDX-License-Identifier: MIT
#include "transmit.h"

#include "announcer.h"
#include "dialogs.h"
#include "endingrequest.h"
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
// the byte that the port refused: "write failed: the line hung up, frame cut
// short", and what the line still held of the frames before, if it was lost.
QString cutShortMark(const SerialResult &failed)
{
    QString mark = QStringLiteral("write failed: %1, frame cut short").arg(failed.cause);
    if (!failed.lost.isEmpty())
        mark += QStringLiteral("; ") + failed.lost;
    return mark;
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
    // The program is ending on a signal: clicks still queued send nothing, so
    // the ending waits for no more than the frame already going out.
    if (endingRequested())
        return;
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
    m_port.beginFrame();
    // No events run during a send, so the line goes into the log once, whole.
    QString line;
    for (std::uint8_t byte : bytes) {
        line += writeFieldValue(byte) + kEntrySeparator;
        const SerialResult written = m_port.setOutput(QString(QChar(byte)));
        if (!written.ok()) {
            const QString cutShort = line + cutShortMark(written);
            m_log.append(cutShort + kLineEnd);
            if (m_announcer)
                m_announcer->announce(cutShort);
            m_clock.holdNotice(written.error);
            reportRefusal(written);
            return;
        }
    }
    m_log.append(line + kLineEnd);
    if (m_announcer)
        m_announcer->announce(line.chopped(kEntrySeparator.size()));
    // A click taken here runs its send nested in this one. At the bound the
    // pass is left out: input stays queued, in order, for the pass of the
    // send below, instead of stacking sends without end.
    if (m_depth < kDeepestNesting)
        QCoreApplication::processEvents();
}

} // namespace zelo
