#pragma once

#include <QString>

#include <optional>

namespace standin {

// Strict dotted quad: four pieces of 1-3 ASCII digits, each 0-255.
bool isDottedQuad(const QString &text);
// The address as a host-order number, or nothing when not a dotted quad.
std::optional<quint32> parseIpv4(const QString &text);
QString ipv4Text(quint32 address);

// Prefix length of a contiguous mask ("255.255.252.0" -> 22); nothing when
// the text is no dotted quad or its bits are not contiguous.
std::optional<int> prefixFromMask(const QString &mask);
QString maskFromPrefix(int prefix);        // 24 -> "255.255.255.0"
QString hexMaskFromPrefix(int prefix);     // 24 -> "0xffffff00"

} // namespace standin
