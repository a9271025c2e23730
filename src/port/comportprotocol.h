// SPDX-License-Identifier: MIT
#pragma once

#include "linesettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The client side of a port on a serial device server: Telnet with the Com
// Port Control option (RFC 2217), as ser2net and its kin speak it. Only the
// encoding and decoding live here, as pure functions and a state machine that
// are handed bytes and give bytes back; the socket is the remote line's.
namespace zelo::comport {

inline constexpr char kIac = char(255);
inline constexpr char kDont = char(254);
inline constexpr char kDo = char(253);
inline constexpr char kWont = char(252);
inline constexpr char kWill = char(251);
inline constexpr char kSb = char(250);
inline constexpr char kSe = char(240);

inline constexpr char kBinary = 0;   // TRANSMIT-BINARY
inline constexpr char kComPort = 44; // COM-PORT-OPTION

// The settings' commands of the Com Port Control option; the server answers
// each with its number plus kServerAnswer.
enum class Setting { BaudRate = 1, DataSize = 2, Parity = 3, StopSize = 4 };
inline constexpr int kServerAnswer = 100;
inline constexpr std::array<Setting, 4> kSettings = {Setting::BaudRate, Setting::DataSize,
                                                     Setting::Parity, Setting::StopSize};

// Data bytes as they go on the wire: IAC doubled, anything else as it is.
QByteArray escaped(QByteArrayView data);
// The same for one byte, added to `out` without a buffer of its own.
void appendEscaped(QByteArray &out, char byte);

// IAC <verb> <option>
QByteArray optionCommand(char verb, char option);

// IAC SB <option> <payload, IAC doubled> IAC SE
QByteArray subnegotiation(char option, QByteArrayView payload);

// The value a setting is asked for with (baud rate, data bits, the option's
// parity code, the option's stop size code).
quint32 settingValue(Setting setting, const LineSettings &settings);

// The four subnegotiations that ask the server's line for `settings`.
QByteArray askForSettings(const LineSettings &settings);

// One thing the server said.
struct Event {
    enum class Kind { Data, Option, Subnegotiation, Command };
    Kind kind = Kind::Data;
    char verb = 0;         // Option: WILL, WONT, DO, DONT; Command: the command byte
    char option = 0;       // Option, Subnegotiation
    QByteArray bytes;      // Data; Subnegotiation: the payload, IAC undoubled
    bool cutShort = false; // a subnegotiation longer than kLongestSubnegotiation
    friend bool operator==(const Event &, const Event &) = default;
};

// Longer subnegotiations keep only their first bytes: a server cannot make
// the client hold more.
inline constexpr int kLongestSubnegotiation = 64;

// Reads what a server sends, however the bytes are split between reads.
class Decoder
{
public:
    void feed(QByteArrayView bytes, std::vector<Event> &events);

private:
    enum class State { Data, Iac, Option, SbOption, SbPayload, SbIac };
    State m_state = State::Data;
    char m_verb = 0;
    Event m_sub;
};

// Where the agreement on one option stands, one direction of it (RFC 1143,
// for the options the client asks for itself).
enum class Agreement { Asked, Yes, No };

// The client's side of one connection: what it asked for, what the server
// answered, and what to send back to whatever the server says.
class Session
{
public:
    // WILL and DO TRANSMIT-BINARY, WILL COM-PORT-OPTION, then the settings.
    QByteArray opening(const LineSettings &settings);
    // Asks for new settings; the answers to earlier asks no longer count.
    QByteArray ask(const LineSettings &settings);
    // Takes what the server sent; gives back what must be sent in reply.
    QByteArray receive(QByteArrayView bytes);

    enum class Standing { Waiting, Agreed, Refused };
    // Agreed once every option the client asked for is taken and every
    // setting of the last ask answered; Refused as soon as one is not.
    Standing standing() const;
    // Why it was refused, in the operator's terms, without the port: "the
    // server runs 9600 baud", "the server does not take the Com Port Control
    // option (RFC 2217)".
    QString why() const;
    // Which setting the server would not take; nullopt for an option.
    std::optional<Setting> refusedSetting() const;
    // The server's answer to the setting, once the last ask has it.
    std::optional<quint32> answer(Setting setting) const;

private:
    void onOption(char verb, char option, QByteArray &reply);
    void onSubnegotiation(const Event &event);
    Agreement *ours(char option);   // options the client offers (WILL)
    Agreement *theirs(char option); // options the client asks for (DO)

    Decoder m_decoder;
    LineSettings m_asked;
    Agreement m_sendBinary = Agreement::No;
    Agreement m_receiveBinary = Agreement::No;
    Agreement m_comPort = Agreement::No;
    std::array<int, 4> m_unanswered{}; // asks still to be answered, per setting
    std::array<std::optional<quint32>, 4> m_answers{};
};

} // namespace zelo::comport
