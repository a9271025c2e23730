// SPDX-License-Identifier: MIT
#pragma once

#include "framerecord.h"
#include "headcommand.h"

#include "framecheck.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelo::camsim {

// The simulated head: where it points, what it is doing, and its presets.
// Nothing here reads a clock; the owner says how much time passed, so the
// same frames and steps always give the same state.
//
// Units (also those of the query answers):
//   pan   hundredths of a degree, 0..35999, growing to the right, wrapping;
//   tilt  hundredths of a degree, -9000..+9000, + is up, sent as signed 16 bit;
//   zoom  steps, 0 (1.0x, wide) .. 1000 (20.0x);
//   focus steps, 0 (near) .. 1000 (far); not answered by any query.
// Inside, angles are kept in 1/1000 of those units (1e-5 degree) and lens
// steps in 1/1000 step, so that whole milliseconds move by whole amounts.
class HeadModel
{
public:
    static constexpr int kPanTurn = 36000;   // hundredths of a degree
    static constexpr int kTiltLimit = 9000;  // either way
    static constexpr int kLensSteps = 1000;  // zoom and focus
    static constexpr int kSpeedCap = 100;    // speed bytes above act as this
    static constexpr double kMaxZoom = 20.0; // zoom factor at kLensSteps
    // Degrees per second for each unit of speed: speed 20 turns 20 degrees a second.
    static constexpr int kDegreesPerSecondPerSpeed = 1;
    static constexpr int kLensStepsPerSecond = 250;
    // How fast a called preset is reached.
    static constexpr int kPresetDegreesPerSecond = 100;
    static constexpr int kPresetLensStepsPerSecond = 500;

    struct Preset {
        int pan = 0;  // hundredths of a degree
        int tilt = 0; // hundredths of a degree
        int zoom = 0; // steps
    };

    struct Outcome {
        Verdict verdict = Verdict::Accepted;
        HeadCommand command = HeadCommand::Unknown;
        QString note;
        std::optional<FrameBytes> response;
    };

    explicit HeadModel(std::uint8_t address = 1);

    std::uint8_t address() const { return m_address; }

    // Carries out one frame whose checksum is already known to be right.
    Outcome apply(const FrameBytes &frame);

    // Lets `milliseconds` pass: standing motions go on, limits hold.
    void advance(std::int64_t milliseconds);

    int pan() const { return int(m_pan / kFine); }
    int tilt() const { return int(m_tilt / kFine); }
    int zoom() const { return int(m_zoom / kFine); }
    int focus() const { return int(m_focus / kFine); }
    double panDegrees() const { return double(m_pan) / (100.0 * kFine); }
    double tiltDegrees() const { return double(m_tilt) / (100.0 * kFine); }
    double zoomFactor() const;

    // -1, 0, +1 as commanded (a motion stays commanded at a limit).
    int panDirection() const { return m_panDirection; }
    int tiltDirection() const { return m_tiltDirection; }
    int zoomDirection() const { return m_zoomDirection; }
    int focusDirection() const { return m_focusDirection; }
    // The speed bytes of the standing direction command, 0 for a still axis.
    int panSpeed() const { return m_panSpeed; }
    int tiltSpeed() const { return m_tiltSpeed; }
    // Degrees per second of the standing motion, without sign.
    double panRate() const;
    double tiltRate() const;
    // The preset the head is travelling to.
    std::optional<int> presetTarget() const { return m_presetTarget; }
    bool isMoving() const;

    std::optional<Preset> preset(int id) const;
    std::vector<int> presetIds() const;
    int presetCount() const;

    // The answer frame for command byte 2 `answer` carrying `value`.
    static FrameBytes answerFrame(std::uint8_t address, std::uint8_t answer, std::uint16_t value);

private:
    static constexpr std::int64_t kFine = 1000;

    void stopMotion();
    void travelToPreset(std::int64_t milliseconds);
    QString positionText() const;

    std::uint8_t m_address;
    std::int64_t m_pan = 0;   // 0 .. kPanTurn*kFine-1
    std::int64_t m_tilt = 0;  // -kTiltLimit*kFine .. kTiltLimit*kFine
    std::int64_t m_zoom = 0;  // 0 .. kLensSteps*kFine
    std::int64_t m_focus = 0; // 0 .. kLensSteps*kFine
    int m_panDirection = 0;
    int m_tiltDirection = 0;
    int m_zoomDirection = 0;
    int m_focusDirection = 0;
    int m_panSpeed = 0;
    int m_tiltSpeed = 0;
    std::optional<int> m_presetTarget;
    std::array<std::optional<Preset>, 256> m_presets;
};

} // namespace zelo::camsim
