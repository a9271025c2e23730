// SPDX-License-Identifier: MIT
#include "headmodel.h"

#include <algorithm>

namespace zelo::camsim {

namespace {

// Fine units per millisecond for a rate given per second.
constexpr std::int64_t perMillisecond(std::int64_t finePerSecond)
{
    // The callers pass rates already scaled by kFine, so this division is exact; for example, 1
    // degree per second times 100 times kFine is 100000, which gives 100 fine units per
    // millisecond.
    return finePerSecond / 1000;
}

int cappedSpeed(int speed)
{
    // Speed bytes are stored as sent and capped only where a rate is worked out, so panSpeed() can
    // report 150 while the head turns at 100.
    return std::min(speed, HeadModel::kSpeedCap);
}

std::int64_t wrapTurn(std::int64_t value, std::int64_t turn)
{
    // In C++ the remainder takes the sign of the dividend, so a negative value lands in (-turn, 0)
    // and gets one turn added; for example, -500 becomes turn - 500.
    value %= turn;
    return value < 0 ? value + turn : value;
}

// Moves `value` towards `target` by at most `step`.
std::int64_t approach(std::int64_t value, std::int64_t target, std::int64_t step)
{
    // Never overshoots: the step is clipped at the target, and an equal value returns the target
    // unchanged.
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

} // namespace

HeadModel::HeadModel(std::uint8_t address) : m_address(address) {}

double HeadModel::zoomFactor() const
{
    // Linear in lens steps; for example, m_zoom 500000 (500 steps) gives 1 + 19 × 0.5 = 10.5.
    return 1.0 + (kMaxZoom - 1.0) * double(m_zoom) / double(kLensSteps * kFine);
}

double HeadModel::panRate() const
{
    // A direction with speed 0 reports 0 here, because the speed factor is zero.
    return m_panDirection == 0 ? 0.0 : double(cappedSpeed(m_panSpeed) * kDegreesPerSecondPerSpeed);
}

double HeadModel::tiltRate() const
{
    return m_tiltDirection == 0 ? 0.0
                                : double(cappedSpeed(m_tiltSpeed) * kDegreesPerSecondPerSpeed);
}

bool HeadModel::isMoving() const
{
    // Zoom and focus count as moving while their direction is set, even when held at a lens end by
    // the clamp in advance().
    return (m_panDirection != 0 && m_panSpeed > 0) || (m_tiltDirection != 0 && m_tiltSpeed > 0) ||
           m_zoomDirection != 0 || m_focusDirection != 0 || m_presetTarget.has_value();
}

std::optional<HeadModel::Preset> HeadModel::preset(int id) const
{
    // Ids outside 0..255 give nullopt rather than indexing past the array.
    if (id < 0 || id >= int(m_presets.size()))
        return std::nullopt;
    return m_presets[std::size_t(id)];
}

std::vector<int> HeadModel::presetIds() const
{
    std::vector<int> ids;
    // Walks the slots in index order, so the ids come out ascending.
    for (std::size_t id = 0; id < m_presets.size(); ++id) {
        if (m_presets[id])
            ids.push_back(int(id));
    }
    return ids;
}

int HeadModel::presetCount() const
{
    return int(std::count_if(m_presets.begin(), m_presets.end(),
                             [](const auto &preset) { return preset.has_value(); }));
}

FrameBytes HeadModel::answerFrame(std::uint8_t address, std::uint8_t answer, std::uint16_t value)
{
    // The 16-bit value goes high byte first into the two data bytes, and sealFrame gets these six
    // bytes.
    return sealFrame(
        {kSyncByte, address, 0x00, answer, std::uint8_t(value >> 8), std::uint8_t(value & 0xFF)});
}

void HeadModel::stopMotion()
{
    // Only the commanded motion is cleared; pan, tilt, zoom and focus stay where they are.
    m_panDirection = m_tiltDirection = m_zoomDirection = m_focusDirection = 0;
    m_panSpeed = m_tiltSpeed = 0;
    m_presetTarget.reset();
}

QString HeadModel::positionText() const
{
    return QStringLiteral("pan %1°, tilt %2°, zoom %3")
        .arg(panDegrees(), 0, 'f', 2)
        .arg(tiltDegrees(), 0, 'f', 2)
        .arg(zoom());
}

HeadModel::Outcome HeadModel::apply(const FrameBytes &frame)
{
    Outcome outcome;
    outcome.command = decodeCommand(frame[Command1Field], frame[Command2Field]);
    const std::uint8_t data1 = frame[Data1Field];
    const std::uint8_t data2 = frame[Data2Field];
    // The command is decoded before this check, so an ignored frame still reports what it asked
    // for, and the head's state is left untouched.
    if (frame[AddressField] != m_address) {
        outcome.verdict = Verdict::OtherAddress;
        outcome.note = QStringLiteral("for address %1, this head is %2")
                           .arg(frame[AddressField])
                           .arg(m_address);
        return outcome;
    }

    switch (outcome.command) {
    case HeadCommand::Unknown:
        outcome.verdict = Verdict::UnknownCommand;
        outcome.note = QStringLiteral("command bytes %1 mean nothing here")
                           .arg(hexBytes(QByteArrayView(&frame[Command1Field], 2)));
        return outcome;
    case HeadCommand::Stop:
        stopMotion();
        break;
    case HeadCommand::Up:
    case HeadCommand::Down:
    case HeadCommand::Left:
    case HeadCommand::Right:
    case HeadCommand::UpLeft:
    case HeadCommand::UpRight:
    case HeadCommand::DownLeft:
    case HeadCommand::DownRight:
        // Every motion frame says all the head should do, so it ends the lens
        // motion and any preset travel too.
        stopMotion();
        m_panDirection = panDirectionOf(outcome.command);
        m_tiltDirection = tiltDirectionOf(outcome.command);
        // data1 carries the pan speed and data2 the tilt speed; the speed of an axis that is not
        // commanded is forced to 0.
        m_panSpeed = m_panDirection != 0 ? data1 : 0;
        m_tiltSpeed = m_tiltDirection != 0 ? data2 : 0;
        // A zero speed still counts as Accepted; only the note warns that the axis will not turn.
        if ((m_panDirection != 0 && m_panSpeed == 0) || (m_tiltDirection != 0 && m_tiltSpeed == 0))
            outcome.note = QStringLiteral("speed 0 holds that axis still");
        break;
    case HeadCommand::ZoomIn:
    case HeadCommand::ZoomOut:
        stopMotion();
        m_zoomDirection = outcome.command == HeadCommand::ZoomIn ? 1 : -1;
        break;
    case HeadCommand::FocusFar:
    case HeadCommand::FocusNear:
        stopMotion();
        m_focusDirection = outcome.command == HeadCommand::FocusFar ? 1 : -1;
        break;
    case HeadCommand::SetPreset: {
        // data2 is a byte, so it always indexes inside the 256 slots.
        const bool existed = m_presets[data2].has_value();
        // pan(), tilt() and zoom() truncate the fine units, so a stored preset can lie up to 999
        // fine units short of the exact position, and setting it leaves any motion running.
        m_presets[data2] = Preset{pan(), tilt(), zoom()};
        outcome.note = QStringLiteral("preset %1 %2: %3")
                           .arg(data2)
                           .arg(existed ? QStringLiteral("replaced") : QStringLiteral("stored"),
                                positionText());
        break;
    }
    case HeadCommand::ClearPreset:
        // The note is chosen before the reset, while the slot still shows whether it was set.
        outcome.note = m_presets[data2] ? QStringLiteral("preset %1 cleared").arg(data2)
                                        : QStringLiteral("preset %1 was not set").arg(data2);
        m_presets[data2].reset();
        // With its goal gone the travel has nowhere to go, so the head stops
        // where it is, as a real one does; it does not guess where the goal was.
        if (m_presetTarget == data2) {
            m_presetTarget.reset();
            outcome.note += QStringLiteral("; the travel to it ends here");
        }
        break;
    case HeadCommand::CallPreset:
        // An unset preset changes nothing, not even the current motion, yet the frame still ends
        // as Accepted.
        if (!m_presets[data2]) {
            outcome.note = QStringLiteral("preset %1 is not set; no move").arg(data2);
            break;
        }
        stopMotion();
        m_presetTarget = data2;
        outcome.note = QStringLiteral("going to preset %1").arg(data2);
        break;
    case HeadCommand::QueryPan:
        // Pan stays within 0..35999, so it fits the unsigned 16 bits unchanged.
        outcome.response = answerFrame(m_address, kPanAnswer, std::uint16_t(pan()));
        outcome.note = QStringLiteral("pan %1 (%2°)").arg(pan()).arg(panDegrees(), 0, 'f', 2);
        break;
    case HeadCommand::QueryTilt:
        // Two's complement: down answers 0xDCD8 for -90°.
        outcome.response = answerFrame(m_address, kTiltAnswer, std::uint16_t(std::int16_t(tilt())));
        outcome.note = QStringLiteral("tilt %1 (%2°)").arg(tilt()).arg(tiltDegrees(), 0, 'f', 2);
        break;
    case HeadCommand::QueryZoom:
        outcome.response = answerFrame(m_address, kZoomAnswer, std::uint16_t(zoom()));
        outcome.note = QStringLiteral("zoom %1 (%2x)").arg(zoom()).arg(zoomFactor(), 0, 'f', 1);
        break;
    }
    // Every case that breaks out of the switch, including a call to an unset preset, is reported
    // as Accepted; only the early returns report otherwise.
    outcome.verdict = Verdict::Accepted;
    return outcome;
}

void HeadModel::travelToPreset(std::int64_t milliseconds)
{
    // Needs a target whose slot is set: CallPreset checks the slot, and ClearPreset drops the
    // target when it clears that slot.
    const Preset target = *m_presets[std::size_t(*m_presetTarget)];
    // 100 degrees per second comes to 10000 fine units per millisecond, that is 0.1 degree; the
    // lens moves at 500 fine units, half a step, per millisecond.
    const std::int64_t angleStep =
        perMillisecond(std::int64_t(kPresetDegreesPerSecond) * 100 * kFine) * milliseconds;
    const std::int64_t lensStep =
        perMillisecond(std::int64_t(kPresetLensStepsPerSecond) * kFine) * milliseconds;

    // Pan goes the short way round; half a turn goes to the right.
    const std::int64_t turn = std::int64_t(kPanTurn) * kFine;
    // Example: from 350° (35000000) to a preset at 10° (1000 hundredths, 1000000 fine), the
    // wrapped difference is 2000000, so the head turns 20° to the right.
    std::int64_t panLeft = wrapTurn(target.pan * kFine - m_pan, turn);
    if (panLeft > turn / 2)
        panLeft -= turn;
    // Approaching from 0 gives a signed pan step clipped to the distance left; each axis arrives
    // on its own, and focus is never moved here.
    m_pan = wrapTurn(m_pan + approach(0, panLeft, angleStep), turn);
    m_tilt = approach(m_tilt, target.tilt * kFine, angleStep);
    m_zoom = approach(m_zoom, target.zoom * kFine, lensStep);

    // approach() lands exactly on each target, so once all three axes arrive the travel always
    // ends.
    if (m_pan == target.pan * kFine && m_tilt == target.tilt * kFine &&
        m_zoom == target.zoom * kFine)
        m_presetTarget.reset();
}

void HeadModel::advance(std::int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Preset travel takes the place of the standing motions for this step.
    if (m_presetTarget) {
        travelToPreset(milliseconds);
        return;
    }
    // This is 100 fine units per millisecond for each unit of speed; speed 50 for 1000 ms moves
    // 5000000 fine units, or 50°.
    const std::int64_t anglePerSpeed = perMillisecond(kDegreesPerSecondPerSpeed * 100 * kFine);
    const std::int64_t turn = std::int64_t(kPanTurn) * kFine;
    m_pan = wrapTurn(
        m_pan + m_panDirection * cappedSpeed(m_panSpeed) * anglePerSpeed * milliseconds, turn);
    // Tilt stops at ±90° but keeps its direction, so it moves again at once if reversed.
    m_tilt = std::clamp(m_tilt + m_tiltDirection * cappedSpeed(m_tiltSpeed) * anglePerSpeed *
                                     milliseconds,
                        -std::int64_t(kTiltLimit) * kFine, std::int64_t(kTiltLimit) * kFine);

    // 250 fine units per millisecond is one lens step every 4 ms, so the full range of 1000 steps
    // takes 4 seconds for both zoom and focus.
    const std::int64_t lensStep = perMillisecond(std::int64_t(kLensStepsPerSecond) * kFine);
    const std::int64_t lensEnd = std::int64_t(kLensSteps) * kFine;
    m_zoom =
        std::clamp(m_zoom + m_zoomDirection * lensStep * milliseconds, std::int64_t(0), lensEnd);
    m_focus =
        std::clamp(m_focus + m_focusDirection * lensStep * milliseconds, std::int64_t(0), lensEnd);
}

} // namespace zelo::camsim
