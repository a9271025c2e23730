// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP sent to the running program with its port open
// end it as "End" does: the port closed, its lock file removed, exit code 0.

#include "pseudoterminal.h"

#include "portdirectory.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void endsAsEndDoes_data();
    void endsAsEndDoes();
};

void TestSignals::endsAsEndDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, the session ends") << int(SIGTERM);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGHUP, the terminal goes away") << int(SIGHUP);
}

void TestSignals::endsAsEndDoes()
{
    QFETCH(int, signal);
    TemporaryConfigHome home;
    PseudoTerminal line;
    QVERIFY(line.bindAs(1));
    const QString lock = QStringLiteral("/run/lock/") + zelo::lockFileName(line.devicePath());

    QProcess program;
    program.start(QStringLiteral(ZELO_SIGNAL_CHILD), {});
    QVERIFY(program.waitForReadyRead(10000));
    QCOMPARE(program.readLine().trimmed(), QByteArray("open"));
    const bool locks = QFileInfo(QStringLiteral("/run/lock")).isWritable();
    if (locks)
        QVERIFY(QFileInfo::exists(lock));

    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    if (locks)
        QVERIFY(!QFileInfo::exists(lock));
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
