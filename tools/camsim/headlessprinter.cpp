// SPDX-License-Identifier: MIT
// The lines zelo-camsim --headless prints, one JSON object each. Every line
// starts with "event"; the other keys follow in alphabetical order.
//
// {"event":"ready", "port":1, "address":1, "device":"/dev/pts/5",
//  "link":"/home/u/.config/zelo/ports/COM1"}
//     once, when the device is linked and the head listens.
//
// {"event":"line", "connected":true|false}
//     the first controller opened the device side, or the last one closed it.
//
// {"event":"frame", "time":1234, "bytes":"FF 01 00 08 00 14 1D",
//  "verdict":"accepted", "command":"up", "address":1, "data1":0, "data2":20,
//  "panSpeed":0, "tiltSpeed":20, "preset":null, "note":"", "response":"",
//  "responseDropped":false, "state":{...}, "counters":{...}}
//     for every piece of the stream: a frame, or a run of garbage bytes.
//     time      milliseconds since the start
//     verdict   "accepted", "checksum error", "other address",
//               "unknown command" or "garbage"
//     command   "stop", "up", "down", "left", "right", "upLeft", "upRight",
//               "downLeft", "downRight", "zoomIn", "zoomOut", "focusFar",
//               "focusNear", "setPreset", "clearPreset", "callPreset",
//               "queryPan", "queryTilt", "queryZoom", "unknown"; "" when the
//               bytes made no frame (checksum error, garbage)
//     address, data1, data2    bytes 1, 4 and 5; null when no frame
//     panSpeed, tiltSpeed      data1 and data2 of stop and direction commands
//     preset    data2 of the preset commands
//     response  the answer written back, hex; "" when none was due
//
// "state": {"pan":12.5, "tilt":-3.25, "zoom":400, "zoomFactor":8.6,
//           "focus":500, "panDirection":1, "tiltDirection":0,
//           "zoomDirection":0, "focusDirection":0, "panRate":20,
//           "tiltRate":0, "moving":true, "presetTarget":null, "presets":2}
//     pan and tilt in degrees (pan 0..360, right is +; tilt -90..90, up is +),
//     zoom and focus in steps 0..1000, directions -1/0/+1 (zoom + is in,
//     focus + is far), rates in degrees per second.
//
// "counters": {"accepted", "checksumErrors", "otherAddress",
//              "unknownCommands", "garbageBytes", "responses",
//              "droppedResponses"}, each a running total.

#include "headlessprinter.h"

#include "headcontroller.h"

#include <QJsonDocument>

namespace zelo::camsim {

HeadlessPrinter::HeadlessPrinter(const HeadController &controller, std::FILE *out, QObject *parent)
    : QObject(parent), m_controller(controller), m_out(out)
{}

void HeadlessPrinter::print(const char *event, const QJsonObject &object)
{
    // QJsonObject sorts its keys; the event goes in front by hand, so a
    // person reading along sees at once what a line is about.
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray line = QByteArray("{\"event\":\"") + event + '"';
    line += body.size() > 2 ? ',' + body.mid(1) : QByteArray("}");
    line += '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_out);
    std::fflush(m_out);
}

void HeadlessPrinter::printReady(int portNumber, const QString &devicePath, const QString &linkPath)
{
    print("ready", {{"port", portNumber},
                    {"address", int(m_controller.model().address())},
                    {"device", devicePath},
                    {"link", linkPath}});
}

void HeadlessPrinter::printPeer(bool present)
{
    print("line", {{"connected", present}});
}

void HeadlessPrinter::printFrame(const FrameRecord &record)
{
    QJsonObject line{{"time", record.timeMs},
                     {"bytes", hexBytes(record.bytes)},
                     {"verdict", verdictText(record.verdict)},
                     {"command", QString()},
                     {"address", QJsonValue::Null},
                     {"data1", QJsonValue::Null},
                     {"data2", QJsonValue::Null},
                     {"panSpeed", QJsonValue::Null},
                     {"tiltSpeed", QJsonValue::Null},
                     {"preset", QJsonValue::Null},
                     {"note", record.note},
                     {"response", hexBytes(record.response)},
                     {"responseDropped", record.responseDropped},
                     {"state", state()},
                     {"counters", counters()}};
    if (record.command) {
        const auto byte = [&](int index) {
            return int(std::uint8_t(record.bytes.at(index)));
        };
        line["command"] = QString::fromLatin1(commandName(*record.command));
        line["address"] = byte(AddressField);
        line["data1"] = byte(Data1Field);
        line["data2"] = byte(Data2Field);
        if (isDirection(*record.command) || *record.command == HeadCommand::Stop) {
            line["panSpeed"] = byte(Data1Field);
            line["tiltSpeed"] = byte(Data2Field);
        }
        if (isPresetCommand(*record.command))
            line["preset"] = byte(Data2Field);
    }
    print("frame", line);
}

QJsonObject HeadlessPrinter::state() const
{
    const HeadModel &head = m_controller.model();
    const auto target = head.presetTarget();
    return {{"pan", head.pan() / 100.0},
            {"tilt", head.tilt() / 100.0},
            {"zoom", head.zoom()},
            {"zoomFactor", qRound(head.zoomFactor() * 100.0) / 100.0},
            {"focus", head.focus()},
            {"panDirection", head.panDirection()},
            {"tiltDirection", head.tiltDirection()},
            {"zoomDirection", head.zoomDirection()},
            {"focusDirection", head.focusDirection()},
            {"panRate", head.panRate()},
            {"tiltRate", head.tiltRate()},
            {"moving", head.isMoving()},
            {"presetTarget", target ? QJsonValue(*target) : QJsonValue(QJsonValue::Null)},
            {"presets", head.presetCount()}};
}

QJsonObject HeadlessPrinter::counters() const
{
    const FrameCounters &c = m_controller.counters();
    QJsonObject counters{{"responses", c.responses}, {"droppedResponses", c.droppedResponses}};
    for (const VerdictRow &row : kVerdicts)
        counters[QLatin1String(row.counterKey)] = c.*row.counter;
    return counters;
}

} // namespace zelo::camsim
