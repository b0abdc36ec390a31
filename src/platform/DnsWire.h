#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <optional>

// DNS messages as they travel, for the one-shot multicast querier. Pure
// functions of their input: the packet readers take any bytes.
namespace platform::dns {

inline constexpr quint16 typePTR = 12;
inline constexpr quint16 classIN = 1;

// "20.2.0.192.in-addr.arpa" as length-prefixed labels ending in a zero
// byte; none when a label is empty or longer than 63 bytes, or the name
// longer than 255.
std::optional<QByteArray> encodeName(QStringView dottedName);

// A standard query (no recursion) with one question of the given type and
// class IN.
QByteArray query(quint16 id, const QByteArray &wireName, quint16 type);

// The name at offset with every compression pointer followed, as plain
// labels ending in a zero byte. *end is set to the offset just past the name
// where it is written (past the first pointer when there is one). None for a
// name that runs outside the packet, a pointer that does not lead strictly
// backwards, a reserved label type, or a result longer than 255 bytes.
std::optional<QByteArray> expandName(const QByteArray &packet, qsizetype offset, qsizetype *end = nullptr);

// The data of every PTR answer (class IN, cache-flush bit ignored) owned by
// ownerWireName (compared without regard to ASCII case), with the target
// name expanded, from a response that carries the given ID, has QR set and
// RCODE 0. Empty for any other packet, and for one that is cut short or
// malformed anywhere up to the last answer.
QList<QByteArray> pointerAnswers(const QByteArray &packet, quint16 id, const QByteArray &ownerWireName);

// Whether two wire names are equal, ASCII letters compared without case.
bool sameName(const QByteArray &a, const QByteArray &b);

} // namespace platform::dns
