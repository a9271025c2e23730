// SPDX-License-Identifier: MIT
// The zelo-camsim program as a controller meets it: started, talked to
// over its link, ended, killed.

#include "headframes.h"
#include "headlesslines.h"
#include "pseudoterminal.h"

#include "portlookup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Opens the device behind `link` as a controller would, writes, and reads
// `answerSize` bytes back if asked to; then closes it again.
QByteArray talk(const QString &link, const QByteArray &bytes, int answerSize = 0)
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. A failed open
    // returns the text "open failed", which matches no expected answer.
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return "open failed";
    QByteArray answer;
    // Reading starts only after a complete write; a short or failed write returns an empty answer.
    if (::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size()) {
        QElapsedTimer clock;
        clock.start();
        // With answerSize 0 the loop never runs, so write-only talks return empty. Reads come in
        // 64-byte chunks, so the answer may run past answerSize.
        while (answer.size() < answerSize && clock.elapsed() < 5000) {
            pollfd p{fd, POLLIN, 0};
            // The 100 ms poll timeout lets the 5 s deadline be checked again even when nothing
            // arrives.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                answer.append(buffer, n);
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

class TestCamSim : public QObject
{
    Q_OBJECT

private slots:
    void headlessProgramOverPty();
    void programRefusesLiveDevice();
    void killedProgramsLinkLeadsNowhere();
};

void TestCamSim::headlessProgramOverPty()
{
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program's port link goes under this temporary folder, not the user's own config.
    // Removing both display variables means there is no display for the program to reach.
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess program;
    program.setProcessEnvironment(environment);
    // Separate channels keep standard error out of the events read from standard output, and keep
    // it for the failure message below.
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "12"});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QJsonObject ready = nextEvent(program, "ready");
    QVERIFY2(!ready.isEmpty(), program.readAllStandardError().constData());
    const QString link = config.path() + "/zelo/ports/COM12";
    QCOMPARE(ready.value("port").toInt(), 12);
    QCOMPARE(ready.value("link").toString(), link);
    // The link leads through the program's own descriptor table, so it resolves only while that
    // process lives.
    QVERIFY(QFile::symLinkTarget(link).startsWith(
        QStringLiteral("/proc/%1/fd/").arg(program.processId())));
    QCOMPARE(QFileInfo(link).canonicalFilePath(), ready.value("device").toString());

    // A controller opens, writes and closes, more than once.
    QCOMPARE(talk(link, frame(1, 0, 0x08, 0, 0x14)), QByteArray());
    QJsonObject line = nextEvent(program, "frame");
    // The checksum 1D is the sum of the bytes after FF: 01+00+08+00+14 = 0x1D.
    QCOMPARE(line.value("bytes").toString(), QStringLiteral("FF 01 00 08 00 14 1D"));
    QCOMPARE(line.value("verdict").toString(), QStringLiteral("accepted"));
    QCOMPARE(line.value("command").toString(), QStringLiteral("up"));
    QCOMPARE(line.value("tiltSpeed").toInt(), 0x14);
    QCOMPARE(line.value("state").toObject().value("tiltDirection").toInt(), 1);
    QCOMPARE(line.value("counters").toObject().value("accepted").toInt(), 1);

    // The stray 0x42 before the header is reported as garbage. The frame after it ends in 1E where
    // its sum is 1D, so it gets a checksum error. Only then comes the valid stop frame.
    QCOMPARE(talk(link, fromHex("42 FF 01 00 08 00 14 1E") + frame(1, 0, 0x00)), QByteArray());
    QCOMPARE(nextEvent(program, "frame").value("verdict").toString(), QStringLiteral("garbage"));
    QCOMPARE(nextEvent(program, "frame").value("verdict").toString(),
             QStringLiteral("checksum error"));
    line = nextEvent(program, "frame");
    QCOMPARE(line.value("command").toString(), QStringLiteral("stop"));
    QCOMPARE(line.value("state").toObject().value("moving").toBool(), false);

    // Each round opens the link again, showing the device survives a controller's close. The 0x51
    // query is answered with 59, checksum 01+00+59+00+00 = 5A.
    for (int round = 0; round < 3; ++round) {
        const QByteArray answer = talk(link, frame(1, 0, 0x51), 7);
        QCOMPARE(hex(answer), QStringLiteral("FF 01 00 59 00 00 5A"));
        line = nextEvent(program, "frame");
        QCOMPARE(line.value("response").toString(), QStringLiteral("FF 01 00 59 00 00 5A"));
        QCOMPARE(line.value("responseDropped").toBool(), false);
    }

    // On SIGTERM the program must exit with 0 and remove its link.
    program.terminate(); // SIGTERM
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!isLink(link));
}

void TestCamSim::programRefusesLiveDevice()
{
    TemporaryConfigHome home;
    PseudoTerminal terminal;
    // A live terminal already holds COM13, so the program started below must leave that link in
    // place.
    QVERIFY(terminal.bindAs(13));
    const QString link = zelo::portLinkPath(13);

    QProcess program;
    program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "13"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The refusal is a normal exit with a non-zero code, an error naming the link, no events on
    // standard output, and the link still pointing at the terminal.
    QVERIFY(program.exitCode() != 0);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(error.contains(link), qPrintable(error));
    QVERIFY(program.readAllStandardOutput().isEmpty());
    QCOMPARE(QFile::symLinkTarget(link), terminal.devicePath());
}

void TestCamSim::killedProgramsLinkLeadsNowhere()
{
    TemporaryConfigHome home;
    const QString link = zelo::portLinkPath(14);
    const auto startHead = [](QProcess &program) {
        program.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "14"});
        return nextEvent(program, "ready");
    };

    QProcess first;
    const QJsonObject ready = startHead(first);
    QVERIFY2(!ready.isEmpty(), first.readAllStandardError().constData());
    QCOMPARE(zelo::resolvePortDevice(14).path, ready.value("device").toString());

    // A second head on the same number leaves the live one alone.
    QProcess second;
    second.start(QStringLiteral(ZELO_CAMSIM_PROGRAM), {"--headless", "--port", "14"});
    QVERIFY(second.waitForFinished(10000));
    QVERIFY(second.exitCode() != 0);
    QCOMPARE(QFileInfo(link).canonicalFilePath(), ready.value("device").toString());

    // SIGKILL gives the program no chance to remove its link, so it stays, dangling into the dead
    // process's /proc entry.
    first.kill(); // SIGKILL: the link stays behind
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(isLink(link));
    // A dangling link resolves to no path, and the error names the link.
    const zelo::PortDevice stale = zelo::resolvePortDevice(14);
    QVERIFY(stale.path.isEmpty());
    QVERIFY2(stale.error.contains(link), qPrintable(stale.error));

    // The next head on the number replaces the dead link.
    QProcess third;
    const QJsonObject again = startHead(third);
    QVERIFY2(!again.isEmpty(), third.readAllStandardError().constData());
    QCOMPARE(zelo::resolvePortDevice(14).path, again.value("device").toString());
    // Through the replaced link, a query round trip reaches the new head.
    QCOMPARE(hex(talk(link, frame(1, 0, 0x51), 7)), QStringLiteral("FF 01 00 59 00 00 5A"));
    third.terminate();
    QVERIFY(third.waitForFinished(10000));
    QVERIFY(!isLink(link));
}

// GUI-less main: every program here is started headless.
QTEST_GUILESS_MAIN(TestCamSim)
#include "tst_camsim.moc"
