// SPDX-License-Identifier: MIT
// The Com Port Control client's encoding and decoding, on bytes as a server
// (ser2net's own openings among them) sends them, split in every way.
#include "comportprotocol.h"

#include <QTest>

using namespace zelo;
using namespace zelo::comport;

// Registers LineSettings with Qt's metatype system so that agreesWithServer_data can use it as a
// data column and agreesWithServer can QFETCH it.
Q_DECLARE_METATYPE(zelo::LineSettings)

namespace {

// Writes wire bytes as plain numbers from 0 to 255. Each value is narrowed to a char, so 255 goes
// in as 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// What ser2net says first on a telnet(rfc2217) connection: WILL and DO
// SUPPRESS-GO-AHEAD, WILL and DONT ECHO, DO and WILL TRANSMIT-BINARY, DO
// COM-PORT-OPTION, then NOTIFY-MODEMSTATE.
const QByteArray kSer2netOpening =
    bytes({255, 251, 3,   255, 253, 3,   255, 251, 1,   255, 254, 1, 255, 253,
           0,   255, 251, 0,   255, 253, 44,  255, 250, 44,  107, 0, 255, 240});

// The server's answer to one setting.
QByteArray answer(Setting setting, quint32 value)
{
    // The first payload byte is the setting's code moved up by kServerAnswer, which marks the
    // payload as the server's answer rather than the client's ask.
    QByteArray payload(1, char(int(setting) + kServerAnswer));
    // Only the baud rate takes four value bytes, most significant first. For example, 2400 = 9 ×
    // 256 + 96 gives 0 0 9 96. Every other setting takes a single byte.
    if (setting == Setting::BaudRate)
        payload += bytes(
            {int(value >> 24), int(value >> 16 & 255), int(value >> 8 & 255), int(value & 255)});
    else
        payload += char(value);
    // Wraps the payload as a Com Port subnegotiation. The "subnegotiation with IAC in it" row
    // shows that this doubles any 0xFF in the payload and frames it with 255 250 option … 255 240.
    return subnegotiation(kComPort, payload);
}

// Gives all four answers in a fixed order: baud, data size, parity, stop size. Rows that need a
// partial or reordered reply build it from answer() or by concatenation instead.
QByteArray answers(quint32 baud, quint32 dataSize, quint32 parity, quint32 stopSize)
{
    return answer(Setting::BaudRate, baud) + answer(Setting::DataSize, dataSize) +
           answer(Setting::Parity, parity) + answer(Setting::StopSize, stopSize);
}

} // namespace

// Each slot ending in _data fills a row table. The slot of the same name without the suffix then
// runs once per row.
class TestComPort : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void decodesHoweverSplit_data();
    void decodesHoweverSplit();
    void agreesWithServer_data();
    void agreesWithServer();
    void onlyTheLastAskCounts();
};

// Each row pairs what an encoder function produced with the exact bytes expected on the wire.
void TestComPort::encodes_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("wire");

    // "left" at pan speed 13: CR NUL goes as it is in binary transmission.
    QTest::newRow("left, speed 13") << escaped(bytes({0xFF, 1, 0, 4, 0x0D, 0, 0x12}))
                                    << bytes({0xFF, 0xFF, 1, 0, 4, 0x0D, 0, 0x12});
    // Escaping doubles every 0xFF, so two IAC bytes become four.
    QTest::newRow("IAC twice") << escaped(bytes({0xFF, 0xFF})) << bytes({255, 255, 255, 255});
    QTest::newRow("no IAC") << escaped("abc") << QByteArray("abc");
    QTest::newRow("WILL COM-PORT-OPTION")
        << optionCommand(kWill, kComPort) << bytes({255, 251, 44});
    QTest::newRow("subnegotiation with IAC in it")
        << subnegotiation(kComPort, bytes({1, 0, 0, 0xFF, 0}))
        << bytes({255, 250, 44, 1, 0, 0, 255, 255, 0, 255, 240});
    // One subnegotiation goes out per setting, in the order baud, data size, parity, stop size.
    // Here 2400 appears as 0 0 9 96, parity 'n' as 1 and one stop bit as 1.
    QTest::newRow("2400,n,8,1") << askForSettings({2400, 'n', 8, 1})
                                << bytes({255, 250, 44,  1,   0,   0,   9,   96,  255, 240, 255,
                                          250, 44,  2,   8,   255, 240, 255, 250, 44,  3,   1,
                                          255, 240, 255, 250, 44,  4,   1,   255, 240});
    // 65,535 baud holds IAC in its value.
    QTest::newRow("65535,o,7,2") << askForSettings({65535, 'o', 7, 2})
                                 << bytes({255, 250, 44,  1,   0,   0,   255, 255, 255, 255, 255,
                                           240, 255, 250, 44,  2,   7,   255, 240, 255, 250, 44,
                                           3,   2,   255, 240, 255, 250, 44,  4,   2,   255, 240});
    // With 'n' = 1 and 'o' = 2 from the rows above, this row fixes 'e', 'm' and 's' at 3, 4 and 5.
    QTest::newRow("even, mark, space")
        << QByteArray::number(settingValue(Setting::Parity, {2400, 'e', 8, 1})) +
               QByteArray::number(settingValue(Setting::Parity, {2400, 'm', 8, 1})) +
               QByteArray::number(settingValue(Setting::Parity, {2400, 's', 8, 1}))
        << QByteArray("345");
}

// Compares spaced hex strings rather than raw arrays, so a failing row prints the bytes in
// readable form.
void TestComPort::encodes()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, wire);
    QCOMPARE(encoded.toHex(' '), wire.toHex(' '));
}

void TestComPort::decodesHoweverSplit_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("data");        // every data byte, in order
    QTest::addColumn<QByteArray>("options");     // verb and option of each, in order
    QTest::addColumn<QList<QByteArray>>("subs"); // option byte, then the payload

    // The opening holds no data bytes. It decodes into seven verb/option pairs and one
    // subnegotiation on option 44 with payload 107 0.
    QTest::newRow("ser2net's opening")
        << kSer2netOpening << QByteArray()
        << bytes({251, 3, 253, 3, 251, 1, 254, 1, 253, 0, 251, 0, 253, 44})
        << QList<QByteArray>{bytes({44, 107, 0})};
    // Outside a subnegotiation, a doubled 255 comes out as one data byte. The 13 0 pair passes
    // through unchanged.
    QTest::newRow("data with IAC doubled")
        << bytes({1, 255, 255, 2, 13, 0}) << bytes({1, 255, 2, 13, 0}) << QByteArray()
        << QList<QByteArray>{};
    // The 255 255 pair inside the subnegotiation also collapses to one payload byte. The next 255
    // 240 closes it, and the trailing 7 is data.
    QTest::newRow("IAC doubled inside a subnegotiation")
        << bytes({255, 250, 44, 101, 0, 0, 255, 255, 255, 240, 7}) << bytes({7}) << QByteArray()
        << QList<QByteArray>{bytes({44, 101, 0, 0, 255})};
    // Two-byte commands between data bytes leave the data untouched. They surface as Command
    // events, which the check below ignores.
    QTest::newRow("commands between data")
        << bytes({5, 255, 241, 6, 255, 249, 7}) << bytes({5, 6, 7}) << QByteArray()
        << QList<QByteArray>{};
    // An IAC followed by something other than SE ends the open subnegotiation. The payload
    // gathered so far is still delivered, and the WILL 1 that ended it is reported as an option.
    QTest::newRow("a subnegotiation ended by another command")
        << bytes({255, 250, 44, 106, 3, 255, 251, 1, 9}) << bytes({9}) << bytes({251, 1})
        << QList<QByteArray>{bytes({44, 106, 3})};
    // An SE with no subnegotiation open is swallowed, and the 8 after it stays data.
    QTest::newRow("a stray SE") << bytes({255, 240, 8}) << bytes({8}) << QByteArray()
                                << QList<QByteArray>{};
    QByteArray longSub = bytes({255, 250, 44});
    longSub += QByteArray(500, 'x') + bytes({255, 240});
    // Of the 500-byte payload, only kLongestSubnegotiation bytes are kept (64, per this row). The
    // excess does not leak out as data, and the event is flagged cutShort.
    QTest::newRow("a subnegotiation too long")
        << longSub << QByteArray() << QByteArray()
        << QList<QByteArray>{bytes({44}) + QByteArray(64, 'x')};
}

// Every split of the bytes into two reads, and one byte a read, gives the
// same events.
void TestComPort::decodesHoweverSplit()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, options);
    QFETCH(QList<QByteArray>, subs);

    // Every cut point from 0 to size inclusive is tried, so some splits begin or end with an empty
    // read. A final split feeds one byte per read. The Decoder must therefore carry its state
    // across feed calls and accept empty reads.
    QList<QList<QByteArrayView>> splits;
    for (int at = 0; at <= sent.size(); ++at)
        splits.append({QByteArrayView(sent).first(at), QByteArrayView(sent).sliced(at)});
    QList<QByteArrayView> single;
    for (int at = 0; at < sent.size(); ++at)
        single.append(QByteArrayView(sent).sliced(at, 1));
    splits.append(single);

    for (const auto &reads : splits) {
        // Each split gets a fresh decoder. Events from all of its reads collect in one vector.
        Decoder decoder;
        std::vector<Event> events;
        for (const QByteArrayView read : reads)
            decoder.feed(read, events);
        QByteArray seenData;
        QByteArray seenOptions;
        QList<QByteArray> seenSubs;
        for (const Event &event : events) {
            switch (event.kind) {
            case Event::Kind::Data:
                // A Data event never carries zero bytes.
                QVERIFY(!event.bytes.isEmpty());
                seenData += event.bytes;
                break;
            case Event::Kind::Option:
                seenOptions += QByteArray(1, event.verb) + QByteArray(1, event.option);
                break;
            case Event::Kind::Subnegotiation:
                seenSubs.append(QByteArray(1, event.option) + event.bytes);
                // cutShort must be set exactly when the payload reached the length cap, and at no
                // other time.
                QCOMPARE(event.cutShort, event.bytes.size() == kLongestSubnegotiation);
                break;
            case Event::Kind::Command:
                break;
            }
        }
        QCOMPARE(seenData.toHex(' '), data.toHex(' '));
        QCOMPARE(seenOptions.toHex(' '), options.toHex(' '));
        // Data is compared as one concatenation, so how it is divided into events does not matter.
        // Options and subnegotiations, however, must match one for one and in order.
        QCOMPARE(seenSubs, subs);
    }
}

void TestComPort::agreesWithServer_data()
{
    QTest::addColumn<LineSettings>("asked");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<int>("standing");
    QTest::addColumn<QByteArray>("reply"); // what the client says back
    QTest::addColumn<QString>("why");
    // Compared with the int value of refusedSetting(). The rows use 1 for baud, 2 for data bits, 3
    // for parity and 4 for stop bits.
    QTest::addColumn<int>("refused"); // the setting, 0 for none

    // Standings are stored as ints because the "standing" column is declared as int.
    const int waiting = int(Session::Standing::Waiting);
    const int agreed = int(Session::Standing::Agreed);
    const int refusedNow = int(Session::Standing::Refused);
    const LineSettings usual{2400, 'n', 8, 1};
    // The client says no to SUPPRESS-GO-AHEAD and ECHO, whichever side offers them.
    const QByteArray noThanks =
        optionCommand(kDont, 3) + optionCommand(kWont, 3) + optionCommand(kDont, 1);

    // The opening already contains WILL and DO for binary and WILL for Com Port, so the server's
    // agreement to these draws no reply. Only option 3 (both ways) and the server's WILL 1 are
    // turned down, and its DONT 1 gets nothing.
    QTest::newRow("ser2net takes it all")
        << usual << kSer2netOpening + answers(2400, 8, 1, 1) << agreed << noThanks << "" << 0;
    // The result does not depend on whether the setting answers arrive before or after the option
    // negotiation.
    QTest::newRow("answers before the options")
        << usual << answers(2400, 8, 1, 1) + kSer2netOpening << agreed << noThanks << "" << 0;
    // A server rate of 115000 against an asked 115200 still counts as agreement. Parity answer 3
    // matches the value that 'e' encodes to.
    QTest::newRow("a near rate counts")
        << LineSettings{115200, 'e', 7, 2} << kSer2netOpening + answers(115000, 7, 3, 2) << agreed
        << noThanks << "" << 0;
    // With no setting answers yet, the standing stays Waiting and why() stays empty.
    QTest::newRow("no answer yet") << usual << kSer2netOpening << waiting << noThanks << "" << 0;
    // Agreement needs all four answers; three of four leave the session Waiting.
    QTest::newRow("three answers of four")
        << usual
        << kSer2netOpening + answer(Setting::BaudRate, 2400) + answer(Setting::DataSize, 8) +
               answer(Setting::Parity, 1)
        << waiting << noThanks << "" << 0;
    // A mismatch refuses at once. why() names the server's own value, and refusedSetting() points
    // at the baud rate.
    QTest::newRow("another rate") << usual << kSer2netOpening + answers(9600, 8, 1, 1) << refusedNow
                                  << noThanks << "the server runs 9600 baud" << 1;
    QTest::newRow("other data bits")
        << LineSettings{2400, 'n', 7, 1} << kSer2netOpening + answers(2400, 8, 1, 1) << refusedNow
        << noThanks << "the server sets 8 data bits" << 2;
    QTest::newRow("other parity") << LineSettings{2400, 'm', 8, 1}
                                  << kSer2netOpening + answers(2400, 8, 1, 1) << refusedNow
                                  << noThanks << "the server sets parity none" << 3;
    // A stop-size answer of 3 is reported as 1.5 stop bits. Asking for 2 stop bits is therefore
    // refused on setting 4.
    QTest::newRow("1.5 stop bits")
        << LineSettings{2400, 'n', 8, 2} << kSer2netOpening + answers(2400, 8, 1, 3) << refusedNow
        << noThanks << "the server sets 1.5 stop bits" << 4;
    // A DONT for the Com Port option refuses the session without naming a setting and draws no
    // reply.
    QTest::newRow("no Com Port Control")
        << usual
        << optionCommand(kDo, kBinary) + optionCommand(kWill, kBinary) +
               optionCommand(kDont, kComPort)
        << refusedNow << QByteArray() << "does not take the Com Port Control option" << 0;
    // A server that will not send binary refuses the session. Nothing is said back.
    QTest::newRow("no binary from the server")
        << usual << optionCommand(kWont, kBinary) << refusedNow << QByteArray()
        << "does not take binary transmission" << 0;
    // Binary first accepted and then declined draws exactly one WONT binary from the client, and
    // refuses the session.
    QTest::newRow("binary taken, then withdrawn")
        << usual << optionCommand(kDo, kBinary) + optionCommand(kDont, kBinary) << refusedNow
        << optionCommand(kWont, kBinary) << "does not take binary transmission" << 0;
    // The client already offered the Com Port option in its opening, so a repeated DO draws no
    // reply either time.
    QTest::newRow("a server asking twice gets no second answer")
        << usual << optionCommand(kDo, kComPort) + optionCommand(kDo, kComPort) << waiting
        << QByteArray() << "" << 0;
    // Unknown options are turned down: WILL 24 gets DONT 24 and DO 31 gets WONT 31. WONT 5 needs
    // no answer.
    QTest::newRow("options it does not know")
        << usual << optionCommand(kWill, 24) + optionCommand(kDo, 31) + optionCommand(kWont, 5)
        << waiting << optionCommand(kDont, 24) + optionCommand(kWont, 31) << "" << 0;
    // A Com Port payload too short to hold a whole answer changes nothing, and the session keeps
    // waiting.
    QTest::newRow("an answer cut short counts for nothing")
        << usual << kSer2netOpening + subnegotiation(kComPort, bytes({101, 0, 9})) << waiting
        << noThanks << "" << 0;
    // Other Com Port payloads and raw data bytes arriving before the answers do not disturb the
    // agreement.
    QTest::newRow("line state and head replies")
        << usual
        << kSer2netOpening + subnegotiation(kComPort, bytes({106, 0x60})) + bytes({0xFF, 0xFF, 1}) +
               answers(2400, 8, 1, 1)
        << agreed << noThanks << "" << 0;
}

void TestComPort::agreesWithServer()
{
    QFETCH(LineSettings, asked);
    QFETCH(QByteArray, server);
    QFETCH(int, standing);
    QFETCH(QByteArray, reply);
    QFETCH(QString, why);
    QFETCH(int, refused);

    Session session;
    // The opening must start by negotiating binary both ways and offering the Com Port option. It
    // then ends with the same bytes askForSettings would produce for the asked settings.
    const QByteArray opening = session.opening(asked);
    QVERIFY(opening.startsWith(bytes({255, 251, 0, 255, 253, 0, 255, 251, 44})));
    QVERIFY(opening.endsWith(askForSettings(asked)));
    QCOMPARE(int(session.standing()), int(Session::Standing::Waiting));
    // receive() returns what the client sends back, which is compared byte for byte with the row's
    // reply.
    QCOMPARE(session.receive(server).toHex(' '), reply.toHex(' '));
    QCOMPARE(int(session.standing()), standing);
    QVERIFY2(session.why().contains(why), qPrintable(session.why()));
    // contains() is true for any string when given an empty one. This line therefore makes sure
    // why() is empty exactly when no reason is expected.
    QCOMPARE(session.why().isEmpty(), why.isEmpty());
    QCOMPARE(session.refusedSetting() ? int(*session.refusedSetting()) : 0, refused);
    // Once the session is Agreed, an answer must be stored for every setting.
    if (standing == int(Session::Standing::Agreed))
        for (const Setting setting : kSettings)
            QVERIFY(session.answer(setting).has_value());
}

// A refused setting is asked back at once: the late answers to the refused
// ask must not count for the one after it.
void TestComPort::onlyTheLastAskCounts()
{
    Session session;
    session.opening({2400, 'n', 8, 1});
    session.receive(kSer2netOpening + answers(2400, 8, 1, 1));
    QCOMPARE(session.standing(), Session::Standing::Agreed);
    // Two asks in a row: only the second one, 2400, is the standing request.
    session.ask({9600, 'n', 8, 1});
    session.ask({2400, 'n', 8, 1});
    // These answers fit the superseded 9600 ask. They neither agree nor refuse; the session stays
    // Waiting.
    session.receive(answers(9600, 8, 1, 1));
    QCOMPARE(session.standing(), Session::Standing::Waiting);
    session.receive(answers(2400, 8, 1, 1));
    QCOMPARE(session.standing(), Session::Standing::Agreed);
    QCOMPARE(session.answer(Setting::BaudRate), std::optional<quint32>(2400));
}

// Uses QTEST_GUILESS_MAIN because no widget or window is needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
