// SPDX-License-Identifier: MIT
// What the text of a link in the port directory may say: the whole input is
// the link's text.
#include "fuzzcheck.h"

#include "portdirectory.h"

#include <cstdint>

using namespace zelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const LinkText link = judgeLinkText(text);
    FUZZ_CHECK(link.why.isEmpty() == (link.kind != LinkText::Kind::Malformed), text);
    if (!text.contains(QStringLiteral("://")))
        FUZZ_CHECK(link.kind == LinkText::Kind::Local, text);
    if (link.kind == LinkText::Kind::Malformed)
        FUZZ_CHECK(link.why.contains(text), text);
    if (link.kind != LinkText::Kind::Remote)
        return 0;
    // A server's address: a host and a port in range, written back the
    // same way it reads.
    FUZZ_CHECK(!link.remote.host.isEmpty() && link.remote.port > 0, text);
    const LinkText again =
        judgeLinkText(QStringLiteral("rfc2217://") + remoteAddressText(link.remote));
    FUZZ_CHECK(again.kind == LinkText::Kind::Remote && again.remote == link.remote, text);

    // Behind a port directory's entry it is that port, and no device.
    PortFacts facts;
    facts.portNumber = 3;
    facts.shown = QStringLiteral("/home/op/.config/zelo/ports/COM3");
    facts.linked = true;
    facts.linkText = text;
    const PortDevice device = judgePortDevice(facts);
    FUZZ_CHECK(device.error.isEmpty() && device.remote == link.remote && device.path == text, text);
    return 0;
}
