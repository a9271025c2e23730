// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>

namespace zelo {

// Writes one byte to a non-blocking device. A full driver buffer is no
// failure: the byte waits for room up to `bound`. Gives the reason when the
// byte did not go out (the device took nothing for the whole bound, hung up,
// went away, or reported an I/O error), empty when it did.
QString writeByteWithin(int descriptor, char byte, std::chrono::milliseconds bound);

} // namespace zelo
