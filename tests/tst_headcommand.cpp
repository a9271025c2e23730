// SPDX-License-Identifier: MIT
// Telling the head's commands apart by their command bytes.

#include "headcommand.h"

#include <QTest>

using namespace zelo::camsim;

// Checks that decodeCommand maps each pair of command bytes to a named head command, and that
// commandName turns the result into the expected string. decodesCommands_data builds one row per
// byte pair, and decodesCommands decodes it and compares names.
class TestHeadCommand : public QObject
{
    Q_OBJECT

private slots:
    void decodesCommands_data();
    void decodesCommands();
};

void TestHeadCommand::decodesCommands_data()
{
    QTest::addColumn<int>("command1");
    QTest::addColumn<int>("command2");
    QTest::addColumn<QString>("name");
    // Combined moves are bitwise ORs of their single directions, e.g. up 0x08 | left 0x04 = 0x0C.
    // Pairs outside the table, such as up plus zoom-in 0x28 or left plus right 0x06, must decode
    // as unknown.
    const QList<std::tuple<int, int, const char *>> table{
        {0x00, 0x00, "stop"},       {0x00, 0x08, "up"},        {0x00, 0x10, "down"},
        {0x00, 0x04, "left"},       {0x00, 0x02, "right"},     {0x00, 0x0C, "upLeft"},
        {0x00, 0x0A, "upRight"},    {0x00, 0x14, "downLeft"},  {0x00, 0x12, "downRight"},
        {0x00, 0x20, "zoomIn"},     {0x00, 0x40, "zoomOut"},   {0x00, 0x80, "focusFar"},
        {0x01, 0x00, "focusNear"},  {0x00, 0x03, "setPreset"}, {0x00, 0x05, "clearPreset"},
        {0x00, 0x07, "callPreset"}, {0x00, 0x51, "queryPan"},  {0x00, 0x53, "queryTilt"},
        {0x00, 0x55, "queryZoom"},  {0x00, 0x01, "unknown"},   {0x00, 0x28, "unknown"},
        {0x00, 0x59, "unknown"},    {0x01, 0x08, "unknown"},   {0x02, 0x00, "unknown"},
        {0xFF, 0xFF, "unknown"},    {0x00, 0x06, "unknown"},
    };
    // Each row is named by its two bytes in hex, so a failing row names the pair that broke.
    for (const auto &[c1, c2, name] : table)
        QTest::addRow("%02X %02X", c1, c2) << c1 << c2 << QString::fromLatin1(name);
}

void TestHeadCommand::decodesCommands()
{
    QFETCH(int, command1);
    QFETCH(int, command2);
    QFETCH(QString, name);
    // The ints are narrowed to std::uint8_t before decoding, so the 0xFF row reaches decodeCommand
    // as a full byte.
    QCOMPARE(QString::fromLatin1(
                 commandName(decodeCommand(std::uint8_t(command1), std::uint8_t(command2)))),
             name);
}

QTEST_GUILESS_MAIN(TestHeadCommand)
#include "tst_headcommand.moc"
