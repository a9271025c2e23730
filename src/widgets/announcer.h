// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace zelo {

// Where the handlers tell what an action did, for an operator who hears the
// program rather than sees it: the frame sent, a caption that changed, a
// port that opened or closed, a notice. It is heard without the focus
// moving and changes nothing on the screen.
class Announcer
{
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString &text) = 0;
};

} // namespace zelo
