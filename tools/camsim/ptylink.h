// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <termios.h>

class QSocketNotifier;

namespace zelo::camsim {

// The head's end of the serial line: a pseudo-terminal whose device side is
// published as COM<n> in the port directory, for a controller to open. The
// link names the device through this process's own descriptor of it
// (/proc/<pid>/fd/<n>), so it leads nowhere once the process is gone, even
// when it was killed before it could remove the link.
//
// The link keeps a descriptor of the device side open itself. Otherwise,
// whenever no controller had it open, the master would read EIO and poll as
// hung up without pause; and a controller that ended while holding the line
// in exclusive mode (QSerialPort sets TIOCEXCL) would lock everyone else out
// for as long as the terminal lives, since only a descriptor of the device
// side can lift that. Controllers coming and going are seen through inotify
// open and close events on the device; when the last one leaves, the link
// lifts exclusive mode, makes the line raw again and drops unread answers.
class PtyLink : public QObject
{
    Q_OBJECT

public:
    // How soon reading is tried again after the master failed.
    static constexpr int kRetryMs = 50;
    // The lowest descriptor number for our hold on the device side.
    static constexpr int kDeviceHoldFloor = 100;

    explicit PtyLink(QObject *parent = nullptr);
    ~PtyLink() override;
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    // Opens the terminal and links it as COM<portNumber>; on failure `error`
    // says why and nothing is left behind.
    bool open(int portNumber, QString *error);

    QString devicePath() const { return m_devicePath; }
    QString linkPath() const { return m_linkPath; }
    // What the link points at: /proc/<pid>/fd/<n>, which is the device.
    QString linkTarget() const { return m_linkTarget; }
    bool isOpen() const { return m_master >= 0; }

    // Whether some controller has the device side open.
    bool isPeerPresent() const { return m_openers != 0; }

    // Writes without waiting. Answers that nobody could read, or that do not
    // fit into the terminal's buffer whole, are dropped rather than queued:
    // false then.
    bool write(const QByteArray &bytes);

    // Why the link at `path` must not be replaced, or an empty string when it
    // may: it is missing, dangling, or points at something that is no
    // character device.
    static QString linkObstacle(const QString &path);

    // The port directory of the user the head runs for:
    // ${XDG_CONFIG_HOME:-$HOME/.config}/zelo/ports, as the controller reads it.
    static QString portDirectory();

signals:
    void received(const QByteArray &bytes);
    void peerChanged(bool present);

private:
    // The steps of open(); the two that can fail say why.
    QString openTerminal();
    void watchOpeners();
    QString publishLink(const QString &link);

    void readMaster();
    void readOpenings();
    void lineLeft();
    void removeLink();
    void closeAll();

    int m_master = -1;
    int m_device = -1;   // our own hold on the device side
    int m_openings = -1; // inotify descriptor watching the device
    QSocketNotifier *m_masterNotifier = nullptr;
    QSocketNotifier *m_openingsNotifier = nullptr;
    QTimer m_retry;
    termios m_raw{};
    // Open descriptions of the device by controllers; -1 when they cannot be
    // watched and the line is taken as always in use.
    int m_openers = 0;
    QString m_devicePath;
    QString m_linkPath;
    QString m_linkTarget;
    bool m_linkMade = false;
};

} // namespace zelo::camsim
