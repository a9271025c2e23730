// SPDX-License-Identifier: MIT
// What a port number may open, decided on made-up devices (Bluetooth ports,
// the terminal the program runs in, a device that changed after its check,
// one whose group the user is not in), and the serial layer refusing a
// device that is not the one it checked.
#include "pseudoterminal.h"

#include "portlookup.h"
#include "serialcontrol.h"

#include <QFileInfo>
#include <QTest>

using namespace zelo;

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
    facts.node = {DeviceNode::Kind::CharDevice, {major, minor}, 5, 77};
    facts.listing = {subsystem, hardwareBehind};
    return facts;
}

PortFacts runningIn(PortFacts facts, DeviceNumber terminal)
{
    facts.controllingTerminal = terminal;
    return facts;
}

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

class TestPortCheck : public QObject
{
    Q_OBJECT

private slots:
    void judgesWhatWasFound_data();
    void judgesWhatWasFound();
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
};

void TestPortCheck::judgesWhatWasFound_data()
{
    QTest::addColumn<PortFacts>("facts");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<bool>("missing");

    const DeviceNumber pts4{136, 4};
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
    QTest::newRow("virtual console")
        << charDevice(4, 1, kTty, false)
        << "is no serial line: it is a terminal with no line behind it" << false;
    QTest::newRow("/dev/tty") << charDevice(5, 0, kTty, false) << "no line behind it" << false;
    QTest::newRow("/dev/ptmx") << charDevice(5, 2, kTty, false) << "no line behind it" << false;
    QTest::newRow("a terminal of another major with no line")
        << charDevice(217, 0, kTty, false) << "no line behind it" << false;
    QTest::newRow("/dev/null") << charDevice(1, 3, QStringLiteral("mem"), false)
                               << "it is a device of kind \"mem\"" << false;
    QTest::newRow("not listed") << charDevice(4095, 1, {}, false)
                                << "the system does not say what device 4095:1 is" << false;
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
    QTest::newRow("a link that leads nowhere")
        << withNode(charDevice(0, 0, {}, false), DeviceNode::Kind::Missing, {})
        << "/home/op/.config/zelo/ports/COM3 points at nothing" << true;
    QTest::newRow("a path too long for its lock file")
        << charDevice(136, 4, {}, false, QStringLiteral("/dev/") + QString(260, QLatin1Char('x')))
        << "too long for its lock file" << false;
    PortFacts outOfRange = charDevice(188, 0, kTty, true);
    outOfRange.portNumber = 256;
    QTest::newRow("no port number") << outOfRange << "256 is no port number (1 to 255)" << false;
}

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
    if (refusal.isEmpty())
        QCOMPARE(device.node, facts.node); // the device to open is the one checked
}

void TestPortCheck::portDirectory_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("directory");
    QTest::newRow("XDG_CONFIG_HOME set") << "/srv/config"
                                         << "/srv/config/zelo/ports";
    QTest::newRow("XDG_CONFIG_HOME unset") << ""
                                           << "/home/op/.config/zelo/ports";
}

void TestPortCheck::portDirectory()
{
    QFETCH(QString, configHome);
    QFETCH(QString, directory);
    QCOMPARE(portDirectoryFor(configHome, QStringLiteral("/home/op")), directory);
    QCOMPARE(portLinkPathIn(directory, 12), directory + QStringLiteral("/COM12"));
    QCOMPARE(defaultPortDevice(1), QStringLiteral("/dev/ttyUSB0"));
}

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
    const QString why = whyNotTheDeviceChecked(checked, opened);
    QVERIFY2(why.contains(refusal), qPrintable(why));
    QCOMPARE(why.isEmpty(), refusal.isEmpty());
}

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
    const QString said = howToGainAccess({group, groupMayReadAndWrite, superuserGroup, hasAdduser});
    QVERIFY2(said.contains(advice), qPrintable(said));
    QCOMPARE(said.isEmpty(), advice.isEmpty());
}

void TestPortCheck::readsTheControllingTerminal_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<int>("major"); // -1: none
    QTest::addColumn<int>("minor");

    // The kernel writes the terminal as (minor & 0xff) | major << 8 | (minor & ~0xff) << 12.
    QTest::newRow("/dev/pts/3") << QByteArray("4711 (zelo) S 4700 4711 4700 34819 4711 0 0\n")
                                << 136 << 3;
    QTest::newRow("/dev/pts/300") << QByteArray("4711 (zelo) S 4700 4711 4700 1083436 4711\n")
                                  << 136 << 300;
    QTest::newRow("/dev/ttyS0") << QByteArray("4711 (zelo) S 1 4711 4711 1088 -1 0\n") << 4 << 64;
    QTest::newRow("none") << QByteArray("4711 (zelo) S 1 4711 4711 0 -1 0\n") << -1 << 0;
    QTest::newRow("a name with blanks and parentheses")
        << QByteArray("4711 (z) S 9 9 9 1088 (x) S 1 4711 4711 34819 -1 0\n") << 136 << 3;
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
    TemporaryConfigHome home;
    PseudoTerminal checkedLine;
    PseudoTerminal otherLine;
    QVERIFY(checkedLine.bindAs(1));

    SerialControl port;
    PortDevice device = resolvePortDevice(1);
    QCOMPARE(device.path, checkedLine.devicePath());
    PseudoTerminal &opened = changed ? otherLine : checkedLine;
    device.path = opened.devicePath();

    const SerialResult result = port.openChecked(device);
    QCOMPARE(port.PortOpen(), !changed);
    QCOMPARE(result.ok(), !changed);
    if (changed) {
        QVERIFY2(result.error.contains(QStringLiteral("COM 1 (%1) changed while it was opened")
                                           .arg(otherLine.devicePath())),
                 qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/run/lock/") +
                                   lockFileName(otherLine.devicePath())));
        return;
    }
    QVERIFY(port.setOutput(QStringLiteral("Z")).ok());
    QCOMPARE(checkedLine.read(1), QByteArray("Z"));
}

QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_portcheck.moc"
