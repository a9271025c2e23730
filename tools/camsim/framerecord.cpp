// SPDX-License-Identifier: MIT
#include "framerecord.h"

namespace zelo::camsim {

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return QStringLiteral("accepted");
    case Verdict::ChecksumError:
        return QStringLiteral("checksum error");
    case Verdict::OtherAddress:
        return QStringLiteral("other address");
    case Verdict::UnknownCommand:
        return QStringLiteral("unknown command");
    case Verdict::Garbage:
        break;
    }
    return QStringLiteral("garbage");
}

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

} // namespace zelo::camsim
