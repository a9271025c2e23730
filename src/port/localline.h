// SPDX-License-Identifier: MIT
#pragma once

#include "line.h"
#include "portdirectory.h"

#include <QSerialPort>

#include <functional>
#include <memory>

namespace zelo {

// A serial device of this machine: an on-board UART, a USB or Bluetooth
// adapter, a pseudo-terminal. Qt Serial Port opens, locks and sets it up; on
// Unix each byte goes straight to the driver and the mode is read back
// through termios, where Qt does not reach.
class LocalLine final : public Line
{
public:
    struct Opened {
        std::unique_ptr<LocalLine> line;
        QString why; // when it did not open: "cannot be opened: ..."
    };
    // Opens `device`, found and checked for a port, and refuses it when what
    // opens is not the device checked. `broken` runs when Qt Serial Port
    // finds the device gone on its own.
    static Opened open(const PortDevice &device, std::function<void()> broken);

    QString where() const override { return m_path; }
    LineMode apply(const LineSettings &settings) override;
    QString writeByte(char byte, LineClock &clock) override;
    QString gone() override;
    int descriptor() const override;
    void discardQueued() override;
    void close() override;

private:
    LocalLine() = default;
    QString whyNotOpened(const QString &path) const;

    QSerialPort m_port;
    QString m_path;
};

} // namespace zelo
