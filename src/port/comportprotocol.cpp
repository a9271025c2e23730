// SPDX-License-Identifier: MIT
#include "comportprotocol.h"

namespace zelo::comport {

namespace {

QByteArray bytesOf(std::initializer_list<char> values)
{
    return QByteArray(values.begin(), qsizetype(values.size()));
}

int indexOf(Setting setting)
{
    // Setting numbers start at 1, so BaudRate maps to index 0 and StopSize to index 3 of the
    // four-entry per-setting arrays.
    return int(setting) - 1;
}

bool isVerb(char c)
{
    return c == kWill || c == kWont || c == kDo || c == kDont;
}

char parityCode(char letter)
{
    // Letters other than 'o', 'e', 'm' and 's' fall to code 1, the option's "none", so 'n' and any
    // unknown letter ask for no parity.
    switch (letter) {
    case 'o':
        return 2;
    case 'e':
        return 3;
    case 'm':
        return 4;
    case 's':
        return 5;
    default:
        return 1;
    }
}

QString parityName(quint32 code)
{
    static const char *const names[] = {"none", "odd", "even", "mark", "space"};
    // Codes outside 1 to 5 show as their number, e.g. 7 reads "the server sets parity of code 7".
    return code >= 1 && code <= 5 ? QLatin1String(names[code - 1])
                                  : QStringLiteral("of code %1").arg(code);
}

} // namespace

void appendEscaped(QByteArray &out, char byte)
{
    out.append(byte);
    // Doubling keeps a data byte 255 from being read as the start of a command, e.g. 41 FF becomes
    // 41 FF FF.
    if (byte == kIac)
        out.append(kIac);
}

QByteArray escaped(QByteArrayView data)
{
    QByteArray out;
    // The result is at least as long as the input and grows by one byte for each IAC.
    out.reserve(data.size());
    for (const char c : data)
        appendEscaped(out, c);
    return out;
}

QByteArray optionCommand(char verb, char option)
{
    return bytesOf({kIac, verb, option});
}

QByteArray subnegotiation(char option, QByteArrayView payload)
{
    // Only the payload is escaped; the framing IAC SB and IAC SE must stay single or the server
    // would read them as data.
    return bytesOf({kIac, kSb, option}) + escaped(payload) + bytesOf({kIac, kSe});
}

quint32 settingValue(Setting setting, const LineSettings &settings)
{
    switch (setting) {
    case Setting::BaudRate:
        return quint32(settings.baudRate);
    case Setting::DataSize:
        return quint32(settings.dataBits);
    case Setting::Parity:
        return quint32(parityCode(settings.parity));
    case Setting::StopSize:
        // Any stopBits other than 2 asks for code 1, so code 3 (1.5 bits) is never asked for.
        return settings.stopBits == 2 ? 2 : 1;
    }
    return 0;
}

QByteArray askForSettings(const LineSettings &settings)
{
    QByteArray out;
    for (const Setting setting : kSettings) {
        const quint32 value = settingValue(setting, settings);
        QByteArray payload(1, char(setting));
        // The baud rate goes as four bytes, most significant first: 115200 is 0x0001C200, sent as
        // 00 01 C2 00. The other settings take one byte.
        if (setting == Setting::BaudRate)
            payload +=
                bytesOf({char(value >> 24), char(value >> 16), char(value >> 8), char(value)});
        else
            payload += char(value);
        // Each setting goes in its own subnegotiation, in kSettings order, so the server's answers
        // can be matched one by one.
        out += subnegotiation(kComPort, payload);
    }
    return out;
}

// The decoder's state outlives the call, so a command split between two reads resumes where it
// stopped. Data bytes are gathered and flushed before each other event, so events keep the order
// of the wire.
void Decoder::feed(QByteArrayView bytes, std::vector<Event> &events)
{
    QByteArray data;
    const auto flushData = [&] {
        if (!data.isEmpty())
            events.push_back({Event::Kind::Data, 0, 0, std::exchange(data, {}), false});
    };
    const auto addToSub = [&](char c) {
        // Past the cap, bytes are dropped but decoding goes on, so the closing IAC SE is still
        // found and the event is marked cutShort.
        if (m_sub.bytes.size() < kLongestSubnegotiation)
            m_sub.bytes.append(c);
        else
            m_sub.cutShort = true;
    };
    for (const char c : bytes) {
        switch (m_state) {
        case State::Data:
            if (c == kIac)
                m_state = State::Iac;
            else
                data.append(c);
            break;
        case State::SbIac:
            // IAC IAC inside a subnegotiation is one payload byte 255.
            if (c == kIac) {
                addToSub(c);
                m_state = State::SbPayload;
                break;
            }
            // Anything but SE ends the subnegotiation too, and then counts
            // as a command of its own.
            flushData();
            // The subnegotiation is emitted with whatever payload it holds, and m_sub is reset for
            // the next one.
            events.push_back(std::exchange(m_sub, {}));
            m_state = State::Data;
            if (c == kSe)
                break;
            // The same byte is then read as if it followed a plain IAC, e.g. IAC WILL ends the
            // subnegotiation and starts an option command.
            [[fallthrough]];
        case State::Iac:
            if (c == kIac) {
                // IAC IAC outside a subnegotiation is the data byte 255.
                data.append(c);
                m_state = State::Data;
            } else if (isVerb(c)) {
                m_verb = c;
                m_state = State::Option;
            } else if (c == kSb) {
                m_state = State::SbOption;
            } else {
                flushData();
                // Any other byte after IAC becomes a Command event carrying that byte in verb.
                events.push_back({Event::Kind::Command, c, 0, {}, false});
                m_state = State::Data;
            }
            break;
        case State::Option:
            flushData();
            events.push_back({Event::Kind::Option, m_verb, c, {}, false});
            m_state = State::Data;
            break;
        case State::SbOption:
            m_sub = {Event::Kind::Subnegotiation, 0, c, {}, false};
            m_state = State::SbPayload;
            break;
        case State::SbPayload:
            if (c == kIac)
                m_state = State::SbIac;
            else
                addToSub(c);
            break;
        }
    }
    // Data at the end of a call goes out now; a trailing lone IAC stays pending in m_state for the
    // next call.
    flushData();
}

QByteArray Session::opening(const LineSettings &settings)
{
    // Marking all three as Asked makes the server's acceptances arrive as answers, which onOption
    // does not reply to.
    m_sendBinary = m_receiveBinary = m_comPort = Agreement::Asked;
    return optionCommand(kWill, kBinary) + optionCommand(kDo, kBinary) +
           optionCommand(kWill, kComPort) + ask(settings);
}

QByteArray Session::ask(const LineSettings &settings)
{
    m_asked = settings;
    // Each ask expects one more answer per setting. For example, after two asks with no answers
    // the count is 2: the first answer only lowers it to 1, and the second is the one stored.
    for (int &unanswered : m_unanswered)
        ++unanswered;
    m_answers = {};
    return askForSettings(settings);
}

QByteArray Session::receive(QByteArrayView bytes)
{
    std::vector<Event> events;
    m_decoder.feed(bytes, events);
    QByteArray reply;
    // Only option commands add to the reply; subnegotiations update the answers and send nothing.
    for (const Event &event : events) {
        if (event.kind == Event::Kind::Option)
            onOption(event.verb, event.option, reply);
        else if (event.kind == Event::Kind::Subnegotiation && event.option == kComPort)
            onSubnegotiation(event);
        // Data is the head's answers, which are not shown; other commands
        // (NOP, GA, a break) mean nothing to the client.
    }
    return reply;
}

Agreement *Session::ours(char option)
{
    if (option == kBinary)
        return &m_sendBinary;
    if (option == kComPort)
        return &m_comPort;
    return nullptr;
}

Agreement *Session::theirs(char option)
{
    // Binary is the only option the client asks the server to run; COM-PORT-OPTION is only offered
    // by the client.
    return option == kBinary ? &m_receiveBinary : nullptr;
}

// The client wants every option it knows on and no other: an answer to its
// own request gets no reply, so the two sides can never loop.
void Session::onOption(char verb, char option, QByteArray &reply)
{
    // WILL and WONT speak of the server's own side (theirs); DO and DONT speak of the client's
    // side (ours).
    const bool enable = verb == kWill || verb == kDo;
    const bool onTheirSide = verb == kWill || verb == kWont;
    Agreement *agreement = onTheirSide ? theirs(option) : ours(option);
    // An option unknown to the client is refused when the server enables it; a disable of one
    // needs no reply.
    if (!agreement) {
        if (enable)
            reply += optionCommand(onTheirSide ? kDont : kWont, option);
        return;
    }
    if (enable) {
        // A reply goes out only when the option was No, that is when the server starts it unasked.
        // From Asked or Yes it is silently taken.
        if (*agreement == Agreement::No)
            reply += optionCommand(onTheirSide ? kDo : kWill, option);
        *agreement = Agreement::Yes;
        return;
    }
    // A disable is acknowledged only when the option was on. An Asked option that is refused just
    // becomes No, which standing() reports as Refused.
    if (*agreement == Agreement::Yes)
        reply += optionCommand(onTheirSide ? kDont : kWont, option);
    *agreement = Agreement::No;
}

void Session::onSubnegotiation(const Event &event)
{
    if (event.bytes.isEmpty())
        return;
    // The server answers a setting's command plus kServerAnswer, e.g. 101 is the answer to baud
    // rate (1).
    const int command = quint8(event.bytes.at(0)) - kServerAnswer;
    if (command < int(Setting::BaudRate) || command > int(Setting::StopSize))
        return; // line and modem state, flow control: nothing the client needs
    const auto setting = Setting(command);
    const int length = setting == Setting::BaudRate ? 4 : 1;
    // An answer too short for its value is ignored: baud rate needs five bytes, the others two.
    if (event.bytes.size() < 1 + length)
        return;
    quint32 value = 0;
    // The value is read most significant byte first: 00 00 25 80 gives 9600.
    for (int i = 1; i <= length; ++i)
        value = value << 8 | quint8(event.bytes.at(i));
    // Answers come in the order of the asks: only the last ask's counts.
    int &unanswered = m_unanswered[indexOf(setting)];
    // An answer with no ask outstanding is ignored.
    if (unanswered == 0)
        return;
    if (--unanswered == 0)
        m_answers[indexOf(setting)] = value;
}

std::optional<quint32> Session::answer(Setting setting) const
{
    return m_answers[indexOf(setting)];
}

std::optional<Setting> Session::refusedSetting() const
{
    // Settings are checked in kSettings order, so a refused baud rate is reported before the
    // others; unanswered settings are skipped.
    for (const Setting setting : kSettings) {
        const auto answered = answer(setting);
        if (!answered)
            continue;
        const quint32 asked = settingValue(setting, m_asked);
        // The baud rate is judged by runsAtRate once it is within twice kHighestBaudRate; every
        // other setting must equal the code that was asked.
        const bool taken = setting == Setting::BaudRate
                               ? *answered <= quint32(kHighestBaudRate) * 2 &&
                                     runsAtRate(int(*answered), int(asked))
                               : *answered == asked;
        if (!taken)
            return setting;
    }
    return std::nullopt;
}

Session::Standing Session::standing() const
{
    // Refused wins over Waiting: one option at No or one refused answer is enough, even while the
    // others are still outstanding.
    const Agreement options[] = {m_sendBinary, m_receiveBinary, m_comPort};
    for (const Agreement agreement : options)
        if (agreement == Agreement::No)
            return Standing::Refused;
    if (refusedSetting())
        return Standing::Refused;
    for (const Agreement agreement : options)
        if (agreement != Agreement::Yes)
            return Standing::Waiting;
    for (const Setting setting : kSettings)
        if (!answer(setting))
            return Standing::Waiting;
    return Standing::Agreed;
}

QString Session::why() const
{
    // Causes are checked in a fixed order: the Com Port option first, then binary, then the first
    // refused setting. The result is empty when nothing was refused.
    if (m_comPort == Agreement::No)
        return QStringLiteral("the server does not take the Com Port Control option (RFC 2217)");
    if (m_sendBinary == Agreement::No || m_receiveBinary == Agreement::No)
        return QStringLiteral("the server does not take binary transmission");
    const auto setting = refusedSetting();
    if (!setting)
        return {};
    // The answer is present because refusedSetting returns only answered settings.
    const quint32 value = *answer(*setting);
    switch (*setting) {
    case Setting::BaudRate:
        return QStringLiteral("the server runs %1 baud").arg(value);
    case Setting::DataSize:
        return QStringLiteral("the server sets %1 data bits").arg(value);
    case Setting::Parity:
        return QStringLiteral("the server sets parity %1").arg(parityName(value));
    case Setting::StopSize:
        // Stop size code 3 is the option's 1.5 stop bits.
        return value == 3 ? QStringLiteral("the server sets 1.5 stop bits")
                          : QStringLiteral("the server sets %1 stop bits").arg(value);
    }
    return {};
}

} // namespace zelo::comport
