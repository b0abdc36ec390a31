#pragma once

#include "platform/SystemInfo.h"
#include "platform/UrlOpener.h"

#include <QString>
#include <QUrl>

// The feedback mail: a new message to the maker with the app version, OS
// version and hardware model filled in.
namespace Feedback {
QString appVersion(const platform::SystemInfo &info);
QString recipient();
QString subject(const platform::SystemInfo &info);
QString body(const platform::SystemInfo &info);
// mailto link with every byte outside the unreserved set percent-encoded,
// so "&", "=", "+" or "#" in the facts cannot cut the body short.
QUrl mailURL(const platform::SystemInfo &info);
void send(const platform::SystemInfo &info, platform::UrlOpener &opener);
} // namespace Feedback
