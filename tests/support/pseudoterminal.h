// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <termios.h>

// The far end of a serial line for tests: a pseudo-terminal whose device
// side the program opens as a serial port, and whose master side the test
// reads.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }

    // Makes the link COM<n> in the port directory point at this terminal.
    bool bindAs(int portNumber);
    // Holds the device side open at a high descriptor n of this process and
    // makes COM<n> point at /proc/self/fd/<n>, as the virtual head links its
    // terminal; the link leads nowhere once this object is gone.
    bool bindThroughOwnDescriptor(int portNumber);

    // Reads what has arrived until `count` bytes are there or `timeoutMs`
    // passed; returns what it got, never more than `count` bytes.
    QByteArray read(int count, int timeoutMs = 2000);
    // Everything that arrives within `ms`.
    QByteArray drain(int ms = 100);

    // Hangs up: closes the master side, as when the far end goes away.
    void hangUp();

    // Writes into the device side until the driver's buffer takes no more,
    // as if the far end had stopped reading long ago; returns how many bytes
    // it took. Call it before the program opens the device.
    int fillDriverBuffer();

private:
    int m_master = -1;
    int m_slave = -1;
    int m_hold = -1; // the device side, held for bindThroughOwnDescriptor
    QString m_devicePath;
};

// The line speed and stop bits the device side of `line` runs at now.
struct TerminalMode {
    speed_t speed = 0;
    bool twoStopBits = false;
};
std::optional<TerminalMode> terminalMode(const PseudoTerminal &line);

// Makes the link COM<n> in the port directory say `text`.
bool bindPortTo(int portNumber, const QString &text);

// Whether `path` is a link, dangling or not.
bool isLink(const QString &path);

// Whether this process holds the serial layer's lock file for `devicePath`
// in /run/lock. A terminal number let go may be taken, and locked, by
// another test running meanwhile, so the file alone proves nothing.
bool lockedByThisProcess(const QString &devicePath);

// Points XDG_CONFIG_HOME at a temporary folder for the life of the object, so
// tests bind ports without touching the user's own port directory.
class TemporaryConfigHome
{
public:
    TemporaryConfigHome();
    ~TemporaryConfigHome();

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
