#pragma once

#include <QString>

#include <memory>

namespace platform {

// Keeps the machine from idle sleep while a token is held. Asking never
// blocks and never fails visibly: where the system offers no way to do it,
// the token simply does nothing.
class KeepAwake {
public:
    class Token {
    public:
        virtual ~Token() = default;
    };

    virtual ~KeepAwake() = default;
    // Idle sleep stays off, for the reason given, until the token goes.
    virtual std::unique_ptr<Token> begin(const QString &reason) = 0;
};

// Never keeps the machine awake.
std::shared_ptr<KeepAwake> noKeepAwake();

} // namespace platform
