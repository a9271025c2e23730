// SPDX-License-Identifier: MIT
#pragma once

#include "announcer.h"

#include <QStringList>
#include <QWidget>

namespace zelo {

// Says a text through a screen reader without taking the focus, and shows
// nothing: a one-pixel widget that paints nothing, known to screen readers
// as a notification. Each time it speaks it is shown anew with the text as
// its name, and a screen reader reads a notification that appears.
// Everything announced within one pass of the event loop is said at once,
// in order, so that no part cuts another short; while a modal box is open,
// it waits until the box is closed.
class SpokenNotice : public QWidget, public Announcer
{
    Q_OBJECT

public:
    explicit SpokenNotice(QWidget *parent);

    void announce(const QString &text) override;

    // The last text said.
    QString said() const { return accessibleName(); }

private:
    void speak();

    QStringList m_pending;
};

// Makes SpokenNotice a notification to screen readers. Once at start-up,
// before the first one is made; later calls do nothing.
void installSpokenNoticeAccessibility();

} // namespace zelo
