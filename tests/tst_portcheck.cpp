// SPDX-License-Identifier: MIT
// What a port number may open, decided on made-up devices (Bluetooth ports,
// the terminal the program runs in, a device that changed after its check,
// one whose group the user is not in), and the serial layer refusing a
// device that is not the one it checked.
#include "pseudoterminal.h"

#include "portlookup.h"
#include "serialcontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace zelo;

// Declared as metatypes so QTest columns and QFETCH can carry them by value in the data tables.
Q_DECLARE_METATYPE(zelo::PortFacts)
Q_DECLARE_METATYPE(zelo::DeviceNode)

namespace {

// A character device listed as `subsystem`, found behind COM 3's link.
PortFacts charDevice(unsigned major, unsigned minor, const QString &subsystem, bool hardwareBehind,
                     const QString &target = QStringLiteral("/dev/line"))
{
    PortFacts facts;
    facts.portNumber = 3;
    facts.shown = QStringLiteral("/home/op/.config/zelo/ports/COM3");
    facts.linked = true;
    facts.target = target;
    // The checked node: a character device with the given major and minor, on file system 5 as
    // inode 77, the same in every row built here.
    facts.node = {DeviceNode::Kind::CharDevice, {major, minor}, 5, 77};
    // The subsystem the system lists the device under and whether hardware is behind it; together
    // with the device number these decide the refusal.
    facts.listing = {subsystem, hardwareBehind};
    return facts;
}

// Returns a copy whose controlling terminal is terminal, so a row can make the checked device
// equal to or differ from the terminal the program runs in.
PortFacts runningIn(PortFacts facts, DeviceNumber terminal)
{
    facts.controllingTerminal = terminal;
    return facts;
}

// Clears the node and the listing, then sets only the kind and the target, for rows where the path
// is no device or leads nowhere.
PortFacts withNode(PortFacts facts, DeviceNode::Kind kind, const QString &target)
{
    facts.node = {};
    facts.node.kind = kind;
    facts.target = target;
    facts.listing = {};
    return facts;
}

const QString kTty = QStringLiteral("tty");

} // namespace

// The judging functions are fed made-up facts; a few tests build real links under a temporary
// config home and open pseudo-terminals through them.
class TestPortCheck : public QObject
{
    Q_OBJECT

private slots:
    void judgesWhatWasFound_data();
    void judgesWhatWasFound();
    void readsLinkText_data();
    void readsLinkText();
    void judgesLinkToServer_data();
    void judgesLinkToServer();
    void findsLinkText_data();
    void findsLinkText();
    void portDirectory_data();
    void portDirectory();
    void theDeviceOpenedIsTheOneChecked_data();
    void theDeviceOpenedIsTheOneChecked();
    void namesTheGroupToJoin_data();
    void namesTheGroupToJoin();
    void readsTheControllingTerminal_data();
    void readsTheControllingTerminal();
    void opensOnlyTheDeviceChecked_data();
    void opensOnlyTheDeviceChecked();
    void namesAProcesssDescriptor_data();
    void namesAProcesssDescriptor();
    void findsTheProcessALinkLeadsThrough();
};

// Each row gives the facts, a text the refusal must contain, empty when accepted, and whether the
// port counts as missing, which only the two rows with Kind::Missing set.
void TestPortCheck::judgesWhatWasFound_data()
{
    QTest::addColumn<PortFacts>("facts");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<bool>("missing");

    const DeviceNumber pts4{136, 4};
    // Unlisted devices of majors 136 and 143 are accepted, and both Bluetooth rows pass under tty
    // even with no hardware behind them.
    QTest::newRow("pseudo-terminal slave") << charDevice(136, 4, {}, false) << "" << false;
    QTest::newRow("pseudo-terminal slave, last major")
        << charDevice(143, 9, {}, false) << "" << false;
    QTest::newRow("USB adapter") << charDevice(188, 0, kTty, true) << "" << false;
    QTest::newRow("CDC-ACM line") << charDevice(166, 0, kTty, true) << "" << false;
    QTest::newRow("on-board port") << charDevice(4, 64, kTty, true) << "" << false;
    QTest::newRow("Bluetooth, bound and not connected")
        << charDevice(216, 0, kTty, false, QStringLiteral("/dev/rfcomm0")) << "" << false;
    QTest::newRow("Bluetooth, connected")
        << charDevice(216, 1, kTty, true, QStringLiteral("/dev/rfcomm1")) << "" << false;
    // Listed as tty with no hardware behind them, 4:1, 5:0, 5:2 and 217:0 are all refused as
    // terminals with no line, unlike the Bluetooth rows above.
    QTest::newRow("virtual console")
        << charDevice(4, 1, kTty, false)
        << "is no serial line: it is a terminal with no line behind it" << false;
    QTest::newRow("/dev/tty") << charDevice(5, 0, kTty, false) << "no line behind it" << false;
    QTest::newRow("/dev/ptmx") << charDevice(5, 2, kTty, false) << "no line behind it" << false;
    QTest::newRow("a terminal of another major with no line")
        << charDevice(217, 0, kTty, false) << "no line behind it" << false;
    // Another subsystem is refused with its name in quotes; a device the system does not list at
    // all is refused with its number as major:minor.
    QTest::newRow("/dev/null") << charDevice(1, 3, QStringLiteral("mem"), false)
                               << "it is a device of kind \"mem\"" << false;
    QTest::newRow("not listed") << charDevice(4095, 1, {}, false)
                                << "the system does not say what device 4095:1 is" << false;
    // Matching the controlling terminal in both major and minor is refused, for a pseudo-terminal
    // and a serial console alike; the next two rows show that another minor, or another major with
    // the same minor, passes.
    QTest::newRow("the terminal it runs in")
        << runningIn(charDevice(136, 4, {}, false), pts4)
        << "/home/op/.config/zelo/ports/COM3 (/dev/line) is the terminal that ZELO runs in"
        << false;
    QTest::newRow("the serial console it runs in")
        << runningIn(charDevice(4, 64, kTty, true), {4, 64}) << "the terminal that ZELO runs in"
        << false;
    QTest::newRow("another terminal than the one it runs in")
        << runningIn(charDevice(136, 5, {}, false), pts4) << "" << false;
    QTest::newRow("the same minor of another major")
        << runningIn(charDevice(137, 4, {}, false), pts4) << "" << false;
    QTest::newRow("plain file") << withNode(charDevice(0, 0, {}, false), DeviceNode::Kind::Other,
                                            QStringLiteral("/home/op/notes"))
                                << "/home/op/.config/zelo/ports/COM3 is no serial device" << false;
    QTest::newRow("nothing at the path")
        << withNode(charDevice(0, 0, {}, false), DeviceNode::Kind::Missing,
                    QStringLiteral("/dev/ttyUSB7"))
        << "/home/op/.config/zelo/ports/COM3 does not exist" << true;
    // An empty target with Kind::Missing reads as a link pointing at nothing, a non-empty one as a
    // path with nothing there; both set missing.
    QTest::newRow("a link that leads nowhere")
        << withNode(charDevice(0, 0, {}, false), DeviceNode::Kind::Missing, {})
        << "/home/op/.config/zelo/ports/COM3 points at nothing" << true;
    // A target of 265 characters, /dev/ and 260 x, is refused over its lock file name though the
    // device itself would pass.
    QTest::newRow("a path too long for its lock file")
        << charDevice(136, 4, {}, false, QStringLiteral("/dev/") + QString(260, QLatin1Char('x')))
        << "too long for its lock file" << false;
    // Port numbers run from 1 to 255; 256 is refused though the device is the accepted USB adapter
    // above.
    PortFacts outOfRange = charDevice(188, 0, kTty, true);
    outOfRange.portNumber = 256;
    QTest::newRow("no port number") << outOfRange << "256 is no port number (1 to 255)" << false;
}

// contains() always holds for an empty expectation, so the isEmpty comparison is what makes an
// accepted row fail on any error text; an accepted device's path is the target, a refused one's is
// empty.
void TestPortCheck::judgesWhatWasFound()
{
    QFETCH(PortFacts, facts);
    QFETCH(QString, refusal);
    QFETCH(bool, missing);

    const PortDevice device = judgePortDevice(facts);
    QVERIFY2(device.error.contains(refusal), qPrintable(device.error));
    QCOMPARE(device.error.isEmpty(), refusal.isEmpty());
    QCOMPARE(device.path, refusal.isEmpty() ? facts.target : QString());
    QCOMPARE(device.missing, missing);
    // The node handed back must equal the checked one, since the serial layer later compares the
    // opened device against it.
    if (refusal.isEmpty())
        QCOMPARE(device.node, facts.node); // the device to open is the one checked
}

// What a link's own text says: a path as always, or a port on a serial
// device server, or a server's address that cannot work.
void TestPortCheck::readsLinkText_data()
{
    // kind is stored as an int so the column needs no metatype; host and port are read only for
    // remote rows, shown for remote and malformed ones.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");  // for a remote port
    QTest::addColumn<int>("port");      // for a remote port
    QTest::addColumn<QString>("shown"); // remote: the address as shown; malformed: part of why

    const int local = int(LinkText::Kind::Local);
    const int remote = int(LinkText::Kind::Remote);
    const int bad = int(LinkText::Kind::Malformed);
    QTest::newRow("absolute path") << "/dev/ttyUSB0" << local << "" << 0 << "";
    QTest::newRow("relative path") << "../../dev/pts/3" << local << "" << 0 << "";
    QTest::newRow("path holding ://") << "/srv/a://b:1" << local << "" << 0 << "";
    QTest::newRow("no letter first") << "1x://h:1" << local << "" << 0 << "";
    QTest::newRow("nothing") << "" << local << "" << 0 << "";
    // The scheme matches in any case; the host is kept without IPv6 brackets and the shown form
    // puts them back, e.g. [::1]:7001 gives host ::1 and shows [::1]:7001.
    QTest::newRow("host name") << "rfc2217://studio-b:7001" << remote << "studio-b" << 7001
                               << "studio-b:7001";
    QTest::newRow("scheme in capitals")
        << "RFC2217://studio-b:7001" << remote << "studio-b" << 7001 << "studio-b:7001";
    QTest::newRow("IPv4") << "rfc2217://127.0.0.1:2001" << remote << "127.0.0.1" << 2001
                          << "127.0.0.1:2001";
    QTest::newRow("IPv6") << "rfc2217://[::1]:7001" << remote << "::1" << 7001 << "[::1]:7001";
    QTest::newRow("IPv6 with a v4 tail") << "rfc2217://[::ffff:127.0.0.1]:1" << remote
                                         << "::ffff:127.0.0.1" << 1 << "[::ffff:127.0.0.1]:1";
    QTest::newRow("highest port") << "rfc2217://h:65535" << remote << "h" << 65535 << "h:65535";
    QTest::newRow("no port") << "rfc2217://studio-b" << bad << "" << 0 << "names no TCP port";
    QTest::newRow("empty port") << "rfc2217://studio-b:" << bad << "" << 0 << "names no TCP port";
    QTest::newRow("port 0") << "rfc2217://studio-b:0" << bad << "" << 0
                            << "0 is not from 1 to 65535";
    QTest::newRow("port 65536") << "rfc2217://studio-b:65536" << bad << "" << 0
                                << "65536 is not from 1 to 65535";
    // 7001 padded with many leading zeros is refused as out of range, like 0 and 65536 above.
    QTest::newRow("port of many digits")
        << "rfc2217://h:00000000000000000000007001" << bad << "" << 0 << "is not from 1 to 65535";
    // A sign before the digits or anything after them makes the port no number; the reason quotes
    // the text after the colon, e.g. "7001/x".
    QTest::newRow("port with a sign") << "rfc2217://h:+7001" << bad << "" << 0 << "is no number";
    QTest::newRow("path after the port")
        << "rfc2217://h:7001/x" << bad << "" << 0 << "\"7001/x\" is no number";
    QTest::newRow("other scheme") << "telnet://studio-b:7001" << bad << "" << 0
                                  << "names no kind of port ZELO knows";
    QTest::newRow("no host") << "rfc2217://:7001" << bad << "" << 0 << "names no host";
    QTest::newRow("user in the host")
        << "rfc2217://op@h:7001" << bad << "" << 0 << "\"op@h\" is no host name";
    QTest::newRow("IPv6 without brackets")
        << "rfc2217://::1:7001" << bad << "" << 0 << "without brackets";
    QTest::newRow("bracket never closed")
        << "rfc2217://[::1:7001" << bad << "" << 0 << "never closes it";
    QTest::newRow("name in brackets")
        << "rfc2217://[studio]:7001" << bad << "" << 0 << "no IPv6 address";
    QTest::newRow("IPv6 with no port")
        << "rfc2217://[::1]" << bad << "" << 0 << "names no TCP port";
}

// A malformed text's reason must hold both the expected part and the whole text; why is empty
// exactly when the text is not malformed.
void TestPortCheck::readsLinkText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, shown);
    const LinkText link = judgeLinkText(text);
    QCOMPARE(int(link.kind), kind);
    if (link.kind == LinkText::Kind::Remote) {
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(link.remote, (RemoteAddress{host, quint16(port)}));
        QCOMPARE(remoteAddressText(link.remote), shown);
    }
    if (link.kind == LinkText::Kind::Malformed) {
        QVERIFY2(link.why.contains(shown), qPrintable(link.why));
        QVERIFY2(link.why.contains(text), qPrintable(link.why));
    }
    QCOMPARE(link.why.isEmpty(), link.kind != LinkText::Kind::Malformed);
}

// A link to a server is a port there, a malformed one a port that is there
// but does not open; an entry that is no link keeps its old meaning.
void TestPortCheck::judgesLinkToServer_data()
{
    // linked says whether the port's entry is a link at all; without one, the link text plays no
    // part and the default device, missing here, is judged.
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("refusal"); // empty: a remote port
    QTest::addColumn<bool>("remote");

    QTest::newRow("server") << true << "rfc2217://studio-b:7001"
                            << "" << true;
    // A malformed address is refused with the entry's path, "is no usable port:", and the link's
    // quoted text with its reason.
    QTest::newRow("malformed") << true << "rfc2217://studio-b:0"
                               << "/home/op/.config/zelo/ports/COM3 is no usable port: "
                                  "\"rfc2217://studio-b:0\" names no TCP port"
                               << false;
    QTest::newRow("unknown scheme") << true << "ssh://studio-b:22"
                                    << "names no kind of port ZELO knows" << false;
    QTest::newRow("default device with no entry") << false << "rfc2217://studio-b:7001"
                                                  << "does not exist" << false;
}

void TestPortCheck::judgesLinkToServer()
{
    QFETCH(bool, linked);
    QFETCH(QString, linkText);
    QFETCH(QString, refusal);
    QFETCH(bool, remote);
    // Every row starts from nothing at /dev/ttyUSB2, so only linked and the link text decide
    // between a remote port, a refusal and a missing default device.
    PortFacts facts = withNode(charDevice(0, 0, {}, false), DeviceNode::Kind::Missing,
                               QStringLiteral("/dev/ttyUSB2"));
    facts.linked = linked;
    facts.linkText = linkText;
    const PortDevice device = judgePortDevice(facts);
    QVERIFY2(device.error.contains(refusal), qPrintable(device.error));
    QCOMPARE(device.error.isEmpty(), refusal.isEmpty());
    QCOMPARE(device.remote.has_value(), remote);
    if (remote) {
        QCOMPARE(*device.remote, (RemoteAddress{QStringLiteral("studio-b"), 7001}));
        // A remote port's path is the link text itself, not a device path.
        QCOMPARE(device.path, linkText);
    }
    // A server's address that cannot work is a port there that does not open.
    QCOMPARE(device.missing, linked ? false : true);
}

// The look-up reads the link's text itself: resolved as a path, it leads
// nowhere.
void TestPortCheck::findsLinkText_data()
{
    // Runs on a real link: a server address or a malformed one is judged from the link's text and
    // is not missing, while a path leading nowhere is missing.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("missing");
    QTest::newRow("server") << "rfc2217://127.0.0.1:7001" << true << false;
    QTest::newRow("malformed") << "rfc2217://127.0.0.1" << false << false;
    QTest::newRow("a path leading nowhere") << "/nonexistent/ttyUSB9" << false << true;
}

void TestPortCheck::findsLinkText()
{
    QFETCH(QString, text);
    QFETCH(bool, remote);
    QFETCH(bool, missing);
    TemporaryConfigHome home;
    // The ports directory must exist first, since a link cannot be made in a directory that is not
    // there.
    QVERIFY(QDir().mkpath(zelo::portDirectory()));
    // QFile::link makes portLinkPath(5) a symbolic link whose text is exactly text, whether or not
    // anything exists there.
    QVERIFY(QFile::link(text, portLinkPath(5)));
    const PortFacts facts = findPortFacts(5);
    QCOMPARE(facts.linkText, text);
    const PortDevice device = resolvePortDevice(5);
    QCOMPARE(device.remote.has_value(), remote);
    QCOMPARE(device.missing, missing);
    // Only the server row yields no error; the malformed row is refused without being missing.
    QCOMPARE(device.error.isEmpty(), remote);
}

void TestPortCheck::portDirectory_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("directory");
    QTest::newRow("XDG_CONFIG_HOME set") << "/srv/config"
                                         << "/srv/config/zelo/ports";
    // An empty config home falls back to .config under the home directory passed in, /home/op
    // here.
    QTest::newRow("XDG_CONFIG_HOME unset") << ""
                                           << "/home/op/.config/zelo/ports";
}

void TestPortCheck::portDirectory()
{
    QFETCH(QString, configHome);
    QFETCH(QString, directory);
    // The config home and home directory are passed as arguments, so no real environment is read;
    // port 12's link is COM12 in the directory, and port 1's default device is /dev/ttyUSB0, one
    // number lower.
    QCOMPARE(portDirectoryFor(configHome, QStringLiteral("/home/op")), directory);
    QCOMPARE(portLinkPathIn(directory, 12), directory + QStringLiteral("/COM12"));
    QCOMPARE(defaultPortDevice(1), QStringLiteral("/dev/ttyUSB0"));
}

// Each refused row changes one part of the checked node: the minor, the major, the inode, the file
// system or the kind; numbers are shown as major:minor.
void TestPortCheck::theDeviceOpenedIsTheOneChecked_data()
{
    QTest::addColumn<DeviceNode>("opened");
    QTest::addColumn<QString>("refusal"); // empty: the same device

    const DeviceNode checked{DeviceNode::Kind::CharDevice, {188, 0}, 5, 77};
    DeviceNode other = checked;
    QTest::newRow("the same") << other << "";
    other.number = {188, 1};
    QTest::newRow("another adapter under the name")
        << other << "device 188:0 was checked, but device 188:1 was opened";
    other = checked;
    other.number = {136, 0};
    QTest::newRow("a terminal under the name")
        << other << "device 188:0 was checked, but device 136:0 was opened";
    other = checked;
    // A different inode or file system under the same device number means the node was made anew
    // after the check, as when an adapter is plugged in again.
    other.nodeInode = 78;
    QTest::newRow("the adapter plugged in anew") << other << "made anew after it was checked";
    other = checked;
    other.nodeFileSystem = 6;
    QTest::newRow("a node on another file system") << other << "made anew after it was checked";
    other = checked;
    other.kind = DeviceNode::Kind::Other;
    QTest::newRow("no character device") << other << "no character device";
}

void TestPortCheck::theDeviceOpenedIsTheOneChecked()
{
    QFETCH(DeviceNode, opened);
    QFETCH(QString, refusal);
    const DeviceNode checked{DeviceNode::Kind::CharDevice, {188, 0}, 5, 77};
    // An empty reason means the opened device is the one checked; emptiness is compared on its own
    // because contains() of an empty expectation always holds.
    const QString why = whyNotTheDeviceChecked(checked, opened);
    QVERIFY2(why.contains(refusal), qPrintable(why));
    QCOMPARE(why.isEmpty(), refusal.isEmpty());
}

// Advice names the group and a command to join it, adduser where present and usermod -aG
// otherwise, then logging in again; none is given when the group may not read and write, has no
// name, or is the superuser's.
void TestPortCheck::namesTheGroupToJoin_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("groupMayReadAndWrite");
    QTest::addColumn<bool>("superuserGroup");
    QTest::addColumn<bool>("hasAdduser");
    QTest::addColumn<QString>("advice"); // empty: none

    QTest::newRow("dialout") << "dialout" << true << false << true
                             << "the device belongs to the group \"dialout\": join it with "
                                "\"sudo adduser $USER dialout\", then log in again";
    QTest::newRow("uucp") << "uucp" << true << false << true
                          << "\"sudo adduser $USER uucp\", then log in again";
    QTest::newRow("dialout, no adduser")
        << "dialout" << true << false << false
        << "the device belongs to the group \"dialout\": join it with "
           "\"sudo usermod -aG dialout $USER\", then log in again";
    QTest::newRow("uucp, no adduser")
        << "uucp" << true << false << false << "\"sudo usermod -aG uucp $USER\", then log in again";
    QTest::newRow("a group that may not write") << "dialout" << false << false << true << "";
    QTest::newRow("a group with no name") << "" << true << false << true << "";
    QTest::newRow("root's group") << "root" << true << true << true << "";
}

void TestPortCheck::namesTheGroupToJoin()
{
    QFETCH(QString, group);
    QFETCH(bool, groupMayReadAndWrite);
    QFETCH(bool, superuserGroup);
    QFETCH(bool, hasAdduser);
    QFETCH(QString, advice);
    // The four fields are passed in the order the columns list them.
    const QString said = howToGainAccess({group, groupMayReadAndWrite, superuserGroup, hasAdduser});
    QVERIFY2(said.contains(advice), qPrintable(said));
    QCOMPARE(said.isEmpty(), advice.isEmpty());
}

void TestPortCheck::readsTheControllingTerminal_data()
{
    // Each row is a line as read from a process's stat file; the seventh field, after pid, name,
    // state, parent, group and session, is the encoded terminal, and 0 means none: 34819 = 3 | 136
    // << 8.
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<int>("major"); // -1: none
    QTest::addColumn<int>("minor");

    // The kernel writes the terminal as (minor & 0xff) | major << 8 | (minor & ~0xff) << 12.
    QTest::newRow("/dev/pts/3") << QByteArray("4711 (zelo) S 4700 4711 4700 34819 4711 0 0\n")
                                << 136 << 3;
    // Minor 300 needs its high part: 44 | 136 << 8 | 256 << 12 = 44 + 34816 + 1048576 = 1083436;
    // and 1088 below is 64 | 4 << 8.
    QTest::newRow("/dev/pts/300") << QByteArray("4711 (zelo) S 4700 4711 4700 1083436 4711\n")
                                  << 136 << 300;
    QTest::newRow("/dev/ttyS0") << QByteArray("4711 (zelo) S 1 4711 4711 1088 -1 0\n") << 4 << 64;
    QTest::newRow("none") << QByteArray("4711 (zelo) S 1 4711 4711 0 -1 0\n") << -1 << 0;
    // The name may hold blanks and parentheses, so fields are counted from the last closing
    // parenthesis: the terminal read is 34819, not the 1088 inside the name.
    QTest::newRow("a name with blanks and parentheses")
        << QByteArray("4711 (z) S 9 9 9 1088 (x) S 1 4711 4711 34819 -1 0\n") << 136 << 3;
    // A line cut short before the terminal field, or empty text, gives no terminal.
    QTest::newRow("cut short") << QByteArray("4711 (zelo) S 1 4711") << -1 << 0;
    QTest::newRow("no name") << QByteArray("") << -1 << 0;
}

void TestPortCheck::readsTheControllingTerminal()
{
    QFETCH(QByteArray, stat);
    QFETCH(int, major);
    QFETCH(int, minor);
    const auto terminal = terminalFromProcStat(stat);
    QCOMPARE(terminal.has_value(), major >= 0);
    if (terminal)
        QCOMPARE(*terminal, (DeviceNumber{unsigned(major), unsigned(minor)}));
}

// The serial layer checks COM 1's device, then opens the path: when another
// terminal has taken the path in between, it is refused and closed again.
void TestPortCheck::opensOnlyTheDeviceChecked_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("the device checked") << false;
    QTest::newRow("another terminal under its name") << true;
}

void TestPortCheck::opensOnlyTheDeviceChecked()
{
    QFETCH(bool, changed);
    // Two real pseudo-terminals: checkedLine is bound as COM 1 and resolved; when changed, the
    // path is swapped for otherLine's, as if another terminal took the name between check and
    // open.
    TemporaryConfigHome home;
    PseudoTerminal checkedLine;
    PseudoTerminal otherLine;
    QVERIFY(checkedLine.bindAs(1));

    SerialControl port;
    PortDevice device = resolvePortDevice(1);
    QCOMPARE(device.path, checkedLine.devicePath());
    PseudoTerminal &opened = changed ? otherLine : checkedLine;
    // Only the path changes; device keeps the node checked for checkedLine, which openChecked
    // compares against what it opened.
    device.path = opened.devicePath();

    const SerialResult result = port.openChecked(device);
    QCOMPARE(port.PortOpen(), !changed);
    QCOMPARE(result.ok(), !changed);
    if (changed) {
        QVERIFY2(result.error.contains(QStringLiteral("COM 1 (%1) changed while it was opened")
                                           .arg(otherLine.devicePath())),
                 qPrintable(result.error));
        // A refused open must also leave no lock file for the opened path under /run/lock.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/run/lock/") +
                                   lockFileName(otherLine.devicePath())));
        return;
    }
    // On success the port writes to the very terminal checked: the byte written is read back from
    // checkedLine.
    QVERIFY(port.setOutput(QStringLiteral("Z")).ok());
    QCOMPARE(checkedLine.read(1), QByteArray("Z"));
}

void TestPortCheck::namesAProcesssDescriptor_data()
{
    // The rows accept /proc/<pid, self or thread-self>/fd/<n> and /proc/<pid>/task/<tid>/fd/<n>,
    // and refuse fdinfo, the fd folder itself, anything below a descriptor, a pid with letters or
    // digits of another script, and paths not rooted at /proc.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("descriptor");
    QTest::newRow("a process's") << "/proc/1234/fd/7" << true;
    QTest::newRow("our own") << "/proc/self/fd/200" << true;
    QTest::newRow("our thread's") << "/proc/thread-self/fd/3" << true;
    QTest::newRow("a thread's of a process") << "/proc/1234/task/1240/fd/7" << true;
    QTest::newRow("the descriptor's facts") << "/proc/1234/fdinfo/7" << false;
    QTest::newRow("the folder") << "/proc/1234/fd" << false;
    QTest::newRow("below a descriptor") << "/proc/1234/fd/7/x" << false;
    QTest::newRow("a process named oddly") << "/proc/12a/fd/7" << false;
    QTest::newRow("other digits") << QString::fromUtf8("/proc/\u0661\u0662/fd/7") << false;
    QTest::newRow("the terminal itself") << "/dev/pts/3" << false;
    QTest::newRow("another root") << "/srv/proc/1234/fd/7" << false;
}

void TestPortCheck::namesAProcesssDescriptor()
{
    QFETCH(QString, path);
    QFETCH(bool, descriptor);
    QCOMPARE(isProcessDescriptor(path), descriptor);
}

// A port link may lead through other links before it reaches a process's
// descriptor; the descriptor is found all the same, and the device is the
// terminal behind it.
void TestPortCheck::findsTheProcessALinkLeadsThrough()
{
    // bindThroughOwnDescriptor(2) makes COM2 lead to the terminal through a descriptor of this
    // process, and COM1 is a relative link to COM2, so port 1 passes through two links.
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindThroughOwnDescriptor(2));
    QVERIFY(QFile::link(QStringLiteral("COM2"), portLinkPath(1)));

    // For both ports the facts name the descriptor passed through, the target is the terminal's
    // device, and the judged device is to be opened through that descriptor path.
    for (int port : {1, 2}) {
        const PortFacts facts = findPortFacts(port);
        QVERIFY2(isProcessDescriptor(facts.throughProcess), qPrintable(facts.throughProcess));
        QCOMPARE(facts.target, line.devicePath());
        QCOMPARE(judgePortDevice(facts).openThrough, facts.throughProcess);
    }
    // A port bound directly, with no descriptor on its way, reports no process path.
    QVERIFY(line.bindAs(3));
    QCOMPARE(findPortFacts(3).throughProcess, QString());
}

QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_portcheck.moc"
