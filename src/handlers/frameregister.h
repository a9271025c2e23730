// SPDX-License-Identifier: MIT
#pragma once

#include "fieldvalue.h"

#include <QLineEdit>

#include <array>

namespace zelo {

// The frame register: the seven byte fields `Text_B0(0)` to `Text_B0(6)` are
// the frame's only store. Everything reads and writes them as text.
class FrameRegister
{
public:
    explicit FrameRegister(const std::array<QLineEdit *, kFrameLength> &fields) : m_fields(fields)
    {}

    QString text(int index) const { return m_fields.at(index)->text(); }

    // A longer text keeps its leftmost characters, as the field's limit says.
    void setText(int index, const QString &text)
    {
        m_fields.at(index)->setText(cutToFieldLimit(index, text));
    }

    void write(int index, FieldValue value) { setText(index, writeFieldValue(value)); }

    std::array<QString, kHeadLength> headTexts() const
    {
        std::array<QString, kHeadLength> texts;
        for (int i = 0; i < kHeadLength; ++i)
            texts[i] = text(i);
        return texts;
    }

private:
    std::array<QLineEdit *, kFrameLength> m_fields;
};

} // namespace zelo
