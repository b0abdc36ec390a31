#pragma once

#include <QByteArray>

namespace fakes {

// The text of an ini value that Qt's settings reader deserialises as lists
// nested `depth` deep ("@Variant(" and, per level, the 8-byte header of a
// one-element list in Qt's escaped form, about 16 characters each). Qt reads
// a whole section of its ini file at the first access to any key in it, so a
// few tens of thousands of levels under any key crash every later read of the
// section with a stack overflow.
inline QByteArray nestedVariantIniValue(int depth)
{
    QByteArray value = "@Variant(";
    value.reserve(9 + depth * 16 + 32);
    for (int i = 0; i < depth; ++i)
        value += "\\0\\0\\0\\t\\0\\0\\0\\x1"; // type 9 (a list), one element
    value += "\\0\\0\\0\\x2\\0\\0\\0\\x1)";     // innermost: the int 1
    return value;
}

} // namespace fakes
