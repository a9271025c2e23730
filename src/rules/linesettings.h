// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <variant>

// The line settings as one line of text, "baud,parity,data bits,stop bits",
// for example "2400,n,8,1". Parity is one letter: n(one), e(ven), o(dd),
// m(ark) or s(pace).
namespace zelo {

struct LineSettings {
    int baudRate = 2400;
    char parity = 'n';
    int dataBits = 8;
    int stopBits = 1;

    friend bool operator==(const LineSettings &, const LineSettings &) = default;
};

inline constexpr LineSettings kDefaultLineSettings{};

// The baud rates a serial line runs at: from 50, the slowest rate the
// terminal interface names, to 4,000,000, the fastest Linux names. A frame
// takes at most 1.7 s on the wire at the slowest.
inline constexpr int kLowestBaudRate = 50;
inline constexpr int kHighestBaudRate = 4000000;

// Whether a line that the device reports running at `running` baud runs at
// the rate asked for: within 2 %, as close as the two ends of a line must
// agree anyway. Drivers that cannot take a rate run another (a fallback, the
// nearest they can, their slowest or fastest) and say so when asked.
bool runsAtRate(int running, int asked);

// The settings, or a message that names the part that is wrong.
std::variant<LineSettings, QString> parseLineSettings(const QString &text);

QString formatLineSettings(const LineSettings &settings);

} // namespace zelo
