#pragma once

// Fakes of the desktop facilities views use: nothing opens or copies for real.

#include "platform/Clipboard.h"
#include "platform/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace fakes {

class FakeUrlOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

class FakeClipboard final : public platform::Clipboard {
public:
    void setText(const QString &value) override
    {
        text = value;
        ++copies;
    }
    QString text;
    int copies = 0;
};

} // namespace fakes
