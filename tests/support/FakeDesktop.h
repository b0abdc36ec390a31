#pragma once

// Fakes of the desktop facilities views use: nothing opens or copies for real.

#include "platform/Clipboard.h"
#include "platform/FilePanel.h"
#include "platform/UrlOpener.h"

#include <QList>
#include <QStringList>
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

// Answers each open panel from a queue (an empty queue answers as a cancel)
// and records what each panel was asked to offer.
class FakeFilePanel final : public platform::FilePanel {
public:
    std::optional<QStringList> chooseFilesToOpen(QWidget *, const platform::OpenPanelRequest &request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    void choose(const QStringList &paths) { answers.append(paths); }
    void cancel() { answers.append(std::nullopt); }

    QList<std::optional<QStringList>> answers;
    QList<platform::OpenPanelRequest> requests;
};

} // namespace fakes
