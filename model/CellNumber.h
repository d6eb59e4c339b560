#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

// Reads a cell number as typed: leading blanks, then either an optionally signed
// decimal number or hexadecimal digits after "$", "0x" or "x". Nothing may follow.
// Empty when the text is no number or a decimal number leaves the 32-bit range.
std::optional<std::int32_t> ParseCellNumber(QStringView text);
