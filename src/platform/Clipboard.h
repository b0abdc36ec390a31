#pragma once

#include <QString>

namespace platform {

// The desktop's clipboard, for plain-text copies.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then puts the text on it.
    virtual void setText(const QString &text) = 0;
};

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString &text) override;
};

} // namespace platform
