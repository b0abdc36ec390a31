#pragma once

#include <QString>

#include <optional>

namespace standin {

// The shell script inside the one AppleScript source the system hands to
// osascript:  do shell script "<script>" with administrator privileges
// The script text is escaped for an AppleScript string: only \\ and \" are
// undone; any other backslash sequence or a bare double quote refuses the
// source, as does a script holding a NUL.
std::optional<QString> shellScriptFromSource(const QString &source, QString *reason);

} // namespace standin
