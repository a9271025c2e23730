// SPDX-License-Identifier: MIT
#pragma once

#include "framerecord.h"

#include <QWidget>

#include <array>
#include <iterator>

class QFormLayout;
class QBoxLayout;
class QLabel;
class QTreeWidget;

namespace zelo::camsim {
class HeadController;
class HeadPicture;
class PtyLink;

// The window: the head drawn, the last frames with what became of them, and
// the running totals.
class HeadView : public QWidget
{
    Q_OBJECT

public:
    HeadView(const HeadController &controller, const PtyLink &link, int portNumber,
             QWidget *parent = nullptr);

    // Arranged for the size given before showing (--geometry): the side by
    // side arrangement's least width would widen a narrow window otherwise.
    void setVisible(bool visible) override;

public slots:
    void addFrame(const zelo::camsim::FrameRecord &record);
    void refresh();

protected:
    // Narrow, beside another program's window, the frames and the counters
    // stand one above the other.
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kKeptFrames = 200;
    static constexpr int kNarrow = 700; // pixels

    QLabel *addCounter(QFormLayout *form, const QString &label);
    void arrange();

    const HeadController &m_controller;
    const PtyLink &m_link;
    HeadPicture *m_picture = nullptr;
    QTreeWidget *m_frames = nullptr;
    QLabel *m_line = nullptr;
    QBoxLayout *m_lower = nullptr; // the frames beside or above the counters
    std::array<QLabel *, std::size(kVerdicts)> m_verdictCounters{};
    QLabel *m_responses = nullptr;
    QLabel *m_presets = nullptr;
    QLabel *m_pending = nullptr;
};

} // namespace zelo::camsim
