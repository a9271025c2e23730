// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>

// The seven byte positions of a command frame, in the order they go on the
// wire, with the caption and the text limit of each one's byte field. Both
// programs name a byte by these, never by a bare number.
namespace zelo {

enum FrameField : int {
    SyncField,
    AddressField,
    Command1Field,
    Command2Field,
    Data1Field,
    Data2Field,
    ChecksumField,
};

inline constexpr int kFrameLength = 7;
// The fields that the checksum covers: all before it.
inline constexpr int kHeadLength = ChecksumField;

struct FrameFieldSpec {
    FrameField field;
    const char *caption; // over the byte field; messages name a field by it
    int limit;           // characters its byte field holds
};

inline constexpr std::array<FrameFieldSpec, kFrameLength> kFrameFields{{
    {SyncField, "STX", 2},
    {AddressField, "Adr", 2},
    {Command1Field, "C1", 2},
    {Command2Field, "C2", 2},
    {Data1Field, "D1", 2},
    {Data2Field, "D2", 4}, // the one field that holds four digits
    {ChecksumField, "PS", 2},
}};

constexpr bool inWireOrder()
{
    for (int i = 0; i < kFrameLength; ++i) {
        if (kFrameFields[i].field != i)
            return false;
    }
    return true;
}
static_assert(inWireOrder() && kHeadLength == kFrameLength - 1);

// Characters a byte field holds: two, four for data 2.
constexpr int fieldLimit(int index)
{
    return kFrameFields.at(index).limit;
}

inline QString fieldCaption(int index)
{
    return QString::fromLatin1(kFrameFields.at(index).caption);
}

} // namespace zelo
