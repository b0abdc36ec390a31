#pragma once

#include "platform/Ipv4.h"

#include <QString>

#include <optional>

// Text-level shorthands over the shared IPv4 module for the stand-ins.
namespace standin {

// Strict dotted quad (see platform::ipv4::strictValue).
inline bool isDottedQuad(const QString &text) { return platform::ipv4::strictValue(text).has_value(); }

// Prefix length of a contiguous mask given as a strict dotted quad.
std::optional<int> prefixFromMask(const QString &mask);
QString maskFromPrefix(int prefix);        // 24 -> "255.255.255.0"
QString hexMaskFromPrefix(int prefix);     // 24 -> "0xffffff00"

} // namespace standin
