// SPDX-License-Identifier: MIT
#include "headview.h"

#include "headcontroller.h"
#include "headpicture.h"
#include "ptylink.h"

#include "portdirectory.h"

#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelo::camsim {

namespace {

// The column indices, in the same order as the header labels the constructor sets, so every
// setText, setFont and setToolTip call lands under the right heading.
enum Column { TimeColumn, BytesColumn, CommandColumn, VerdictColumn, NoteColumn };

// A home folder spelled as "~", to keep the status line short.
QString shortPath(const QString &path)
{
    const QString home = QDir::homePath();
    // Comparing against home plus a slash leaves a neighbour such as /home/ab/x unchanged when
    // home is /home/a, while /home/a/x becomes ~/x.
    return path.startsWith(home + '/') ? QStringLiteral("~") + path.mid(home.size()) : path;
}

} // namespace

HeadView::HeadView(const HeadController &controller, const PtyLink &link, int portNumber,
                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_link(link)
{
    setWindowTitle(tr("ZELO camsim — %1").arg(portName(portNumber)));

    // The picture holds the model by reference and reads it while painting, so refresh() only has
    // to schedule a repaint.
    m_picture = new HeadPicture(controller.model(), this);

    m_frames = new QTreeWidget;
    m_frames->setRootIsDecorated(false);
    m_frames->setUniformRowHeights(true);
    m_frames->setAlternatingRowColors(true);
    m_frames->setSelectionMode(QAbstractItemView::NoSelection);
    m_frames->setHeaderLabels({tr("Time"), tr("Bytes"), tr("Command"), tr("Verdict"), tr("Note")});
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics fixedMetrics(fixed);
    // Widths are measured from sample texts in the font each column is drawn in, with a few pixels
    // of padding; the Note column takes whatever is left through the stretching last section.
    m_frames->setColumnWidth(TimeColumn, fixedMetrics.horizontalAdvance("00000.000 s") + 12);
    m_frames->setColumnWidth(BytesColumn,
                             fixedMetrics.horizontalAdvance("FF 01 00 08 00 14 1D") + 16);
    m_frames->setColumnWidth(CommandColumn, fontMetrics().horizontalAdvance("clearPreset") + 24);
    m_frames->setColumnWidth(VerdictColumn,
                             fontMetrics().horizontalAdvance("unknown command") + 24);
    m_frames->header()->setStretchLastSection(true);

    auto *framesBox = new QGroupBox(tr("Last frames (newest first)"));
    auto *framesLayout = new QVBoxLayout(framesBox);
    framesLayout->addWidget(m_frames);

    auto *countersBox = new QGroupBox(tr("Counters"));
    auto *form = new QFormLayout(countersBox);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // One counter row per kVerdicts entry, kept in the same order that refresh() uses to read the
    // totals through each entry's member pointer.
    for (std::size_t i = 0; i < std::size(kVerdicts); ++i)
        m_verdictCounters[i] = addCounter(form, tr(kVerdicts[i].counterLabel));
    m_responses = addCounter(form, tr("Answers sent / dropped"));
    m_presets = addCounter(form, tr("Preset numbers"));
    m_presets->setWordWrap(true);
    m_pending = addCounter(form, tr("Waiting bytes"));
    m_pending->setFont(fixed);

    // Kept as a member so that arrange() can later turn it between side by side and one above the
    // other.
    m_lower = new QHBoxLayout;
    m_lower->addWidget(framesBox, 3);
    m_lower->addWidget(countersBox, 1);

    m_line = new QLabel;
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_line->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 3);
    layout->addLayout(m_lower, 2);
    layout->addWidget(m_line);

    // New frames add rows; state changes and a controller coming or going refill the labels, and
    // the call below fills them once before the first show.
    connect(&controller, &HeadController::frameHandled, this, &HeadView::addFrame);
    connect(&controller, &HeadController::stateChanged, this, &HeadView::refresh);
    connect(&link, &PtyLink::peerChanged, this, &HeadView::refresh);
    resize(960, 660);
    refresh();
}

void HeadView::setVisible(bool visible)
{
    // Arranging before the base class shows the window lets a narrow size from --geometry stack
    // the boxes before the layout fixes its least width.
    if (visible)
        arrange();
    QWidget::setVisible(visible);
}

void HeadView::resizeEvent(QResizeEvent *event)
{
    arrange();
    QWidget::resizeEvent(event);
}

void HeadView::arrange()
{
    // With kNarrow at 700, a 640 pixel window stacks the frames above the counters, while the
    // default 960 sets them side by side.
    m_lower->setDirection(width() < kNarrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QLabel *HeadView::addCounter(QFormLayout *form, const QString &label)
{
    auto *value = new QLabel(QStringLiteral("0"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(label, value);
    return value;
}

void HeadView::addFrame(const FrameRecord &record)
{
    auto *item = new QTreeWidgetItem;
    // For example, a timeMs of 12345 reads as 12.345 s.
    item->setText(TimeColumn, QStringLiteral("%1 s").arg(record.timeMs / 1000.0, 0, 'f', 3));
    // Long runs of garbage would push everything else out of sight.
    QString bytes = hexBytes(record.bytes.left(12));
    // A 20-byte record shows its first 12 bytes followed by " … (20 bytes)"; the tooltip set below
    // always holds all of them.
    if (record.bytes.size() > 12)
        bytes += tr(" … (%1 bytes)").arg(record.bytes.size());
    item->setText(BytesColumn, bytes);
    item->setText(CommandColumn,
                  record.command ? QString::fromLatin1(commandName(*record.command)) : QString());
    item->setText(VerdictColumn, verdictText(record.verdict));
    QString note = record.note;
    if (!record.response.isEmpty()) {
        // The dash appears only when there is already a note, so an answer alone reads as
        // "answered …" or "answer dropped: …".
        note += (note.isEmpty() ? QString() : QStringLiteral(" — ")) +
                (record.responseDropped ? tr("answer dropped: ") : tr("answered ")) +
                hexBytes(record.response);
    }
    item->setText(NoteColumn, note);
    item->setToolTip(NoteColumn, note);
    item->setToolTip(BytesColumn, hexBytes(record.bytes));

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    item->setFont(TimeColumn, fixed);
    item->setFont(BytesColumn, fixed);
    const QColor colour = QColor::fromRgb(QRgb(verdictRow(record.verdict).rgb));
    item->setForeground(VerdictColumn, colour);
    QFont bold = font();
    bold.setBold(true);
    item->setFont(VerdictColumn, bold);
    // Any frame that was not accepted also shows its bytes in its verdict's colour, so it stands
    // out in the list.
    if (record.verdict != Verdict::Accepted)
        item->setForeground(BytesColumn, colour);

    // The newest frame goes on top and the oldest is trimmed from the bottom, so at most
    // kKeptFrames rows remain; the taken items are deleted because taking them hands them back
    // unowned.
    m_frames->insertTopLevelItem(0, item);
    while (m_frames->topLevelItemCount() > kKeptFrames)
        delete m_frames->takeTopLevelItem(m_frames->topLevelItemCount() - 1);
}

void HeadView::refresh()
{
    m_picture->update();

    const FrameCounters &c = m_controller.counters();
    for (std::size_t i = 0; i < std::size(kVerdicts); ++i)
        m_verdictCounters[i]->setText(QString::number(c.*kVerdicts[i].counter));
    m_responses->setText(QStringLiteral("%1 / %2").arg(c.responses).arg(c.droppedResponses));

    QStringList presets;
    for (int id : m_controller.model().presetIds())
        presets << QString::number(id);
    // Preset numbers appear in the order presetIds() gives, joined by commas, or "none" when the
    // list is empty.
    m_presets->setText(presets.isEmpty() ? tr("none") : presets.join(QStringLiteral(", ")));
    const QByteArray pending = m_controller.pendingBytes();
    m_pending->setText(pending.isEmpty() ? tr("none") : hexBytes(pending));

    m_line->setText(tr("Device %1  ·  link %2  ·  address %3  ·  %4")
                        .arg(m_link.devicePath(), shortPath(m_link.linkPath()))
                        .arg(m_controller.model().address())
                        .arg(m_link.isPeerPresent() ? tr("a controller has the line open")
                                                    : tr("no controller on the line")));
}

} // namespace zelo::camsim
