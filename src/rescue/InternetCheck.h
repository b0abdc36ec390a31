#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Whether the internet answers through one link.
class InternetCheck {
public:
    virtual ~InternetCheck() = default;
    // Asks once; done is called exactly once on the calling thread, within
    // about 5 seconds, unless context is destroyed first. Never blocks.
    virtual void isOnline(const QString &interfaceName, QObject *context, std::function<void(bool)> done) = 0;
};
