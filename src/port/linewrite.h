// SPDX-License-Identifier: MIT
#pragma once

#include "linedevice.h"

#include <QString>

#include <chrono>
#include <optional>

namespace zelo {

class LineClock;

// Opens the terminal that `path` names for writing, without making it the
// controlling terminal or waiting for a carrier: its descriptor, or -1 with
// the system's reason in `why`.
int openTerminalAt(const QString &path, QString &why);
void closeDescriptor(int descriptor);

// Writes one byte to a non-blocking device. A full driver buffer is no
// failure: the byte waits for room, and the wait is taken from the clock's
// stall budget for the frame. Gives the reason when the byte did not go out
// (the budget ran out, the device hung up, went away, or reported an I/O
// error), empty when it did.
QString writeByteWithin(int descriptor, char byte, LineClock &clock);
// Why a byte of a frame did not go out once the clock's stall budget ran out.
QString stalledText(const LineClock &clock);

// Waits in poll() up to `timeout` for room to write on `descriptor`: poll's
// revents, 0 when the time ran out, or the negated errno when poll failed.
int waitForRoomOn(int descriptor, std::chrono::nanoseconds timeout);

// How many bytes the driver says it still holds for the line; nothing where
// it does not answer (a pseudo-terminal answers 0: it passes them on at once).
std::optional<int> queuedOutputOf(int descriptor);

// Why the line behind an open, idle device is gone (it hung up, the device
// went away or reports an error); empty while it is there. Does not wait.
QString lineGone(int descriptor);

// Throws away what the driver still holds for the line, so a close need not
// wait for a line that does not move.
void discardQueuedOutput(int descriptor);

// The mode the driver reports for the line, its output speed as a number;
// nothing where it cannot be read.
std::optional<DriverMode> readDriverMode(int descriptor);

// The UART's answer to TIOCGSERIAL; nothing where the driver gives none.
std::optional<UartAnswer> readUartAnswer(int descriptor);

} // namespace zelo
