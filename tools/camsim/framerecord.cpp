// SPDX-License-Identifier: MIT
#include "framerecord.h"

#include <algorithm>
#include <iterator>

namespace zelo::camsim {

const VerdictRow &verdictRow(Verdict verdict)
{
    // A verdict without a row falls back to the last row (Garbage), so callers always get a valid
    // reference.
    const auto *row = std::ranges::find(kVerdicts, verdict, &VerdictRow::verdict);
    return row == std::end(kVerdicts) ? kVerdicts[std::size(kVerdicts) - 1] : *row;
}

QString verdictText(Verdict verdict)
{
    return QString::fromLatin1(verdictRow(verdict).text);
}

QString hexBytes(QByteArrayView bytes)
{
    // toHex(' ') puts blanks between pairs, and toUpper turns "1d" into "1D".
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

} // namespace zelo::camsim
