// SPDX-License-Identifier: MIT
// Whatever a server may send to the Com Port Control client. The first byte
// picks where the input is split between two reads and the settings asked
// for; the rest is what the server sends.
#include "fuzzcheck.h"

#include "comportprotocol.h"

#include <cstdint>

using namespace zelo;
using namespace zelo::comport;

namespace {

const LineSettings kAsked[] = {
    {2400, 'n', 8, 1}, {65535, 'e', 7, 2}, {115200, 'm', 5, 1}, {50, 's', 6, 2}};

QByteArray dataOf(const std::vector<Event> &events)
{
    QByteArray data;
    for (const Event &event : events)
        if (event.kind == Event::Kind::Data)
            data += event.bytes;
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray sent(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = sent.isEmpty() ? 0 : data[0] % (sent.size() + 1);
    const LineSettings &asked = kAsked[data[0] % 4];
    const QString what =
        QStringLiteral("split at %1: %2").arg(split).arg(QLatin1String(sent.toHex(' ')));

    // The same events however the bytes come.
    Decoder whole;
    Decoder cut;
    std::vector<Event> wholeEvents;
    std::vector<Event> cutEvents;
    whole.feed(sent, wholeEvents);
    cut.feed(QByteArrayView(sent).first(split), cutEvents);
    cut.feed(QByteArrayView(sent).sliced(split), cutEvents);
    FUZZ_CHECK(dataOf(wholeEvents) == dataOf(cutEvents), what);
    for (const Event &event : wholeEvents)
        FUZZ_CHECK(event.bytes.size() <= kLongestSubnegotiation || event.kind == Event::Kind::Data,
                   what);

    // Data goes out and comes back the same.
    Decoder back;
    std::vector<Event> backEvents;
    back.feed(escaped(sent), backEvents);
    FUZZ_CHECK(dataOf(backEvents) == sent, what);

    // The client answers only with option commands, and never to an
    // answer of its own request (or the two sides could loop).
    Session session;
    session.opening(asked);
    QByteArray reply = session.receive(QByteArrayView(sent).first(split));
    reply += session.receive(QByteArrayView(sent).sliced(split));
    FUZZ_CHECK(reply.size() % 3 == 0, what);
    for (qsizetype at = 0; at < reply.size(); at += 3) {
        FUZZ_CHECK(reply.at(at) == kIac, what);
        const char verb = reply.at(at + 1);
        FUZZ_CHECK(verb == kWill || verb == kWont || verb == kDo || verb == kDont, what);
    }
    // Agreed only on answers that are what was asked.
    const auto standing = session.standing();
    FUZZ_CHECK((standing == Session::Standing::Refused) != session.why().isEmpty(), what);
    if (standing == Session::Standing::Agreed) {
        for (const Setting setting : kSettings) {
            FUZZ_CHECK(session.answer(setting).has_value(), what);
            if (setting != Setting::BaudRate)
                FUZZ_CHECK(*session.answer(setting) == settingValue(setting, asked), what);
        }
        FUZZ_CHECK(runsAtRate(int(*session.answer(Setting::BaudRate)), asked.baudRate), what);
    }
    return 0;
}
