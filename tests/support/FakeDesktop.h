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

// Answers each open and each save panel from its own queue (an empty queue
// answers as a cancel) and records what each panel was asked to offer.
class FakeFilePanel final : public platform::FilePanel {
public:
    std::optional<QStringList> chooseFilesToOpen(QWidget *, const platform::OpenPanelRequest &request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    std::optional<QString> chooseFileToSave(QWidget *, const platform::SavePanelRequest &request) override
    {
        saveRequests.append(request);
        if (saveAnswers.isEmpty())
            return std::nullopt;
        return saveAnswers.takeFirst();
    }
    void choose(const QStringList &paths) { answers.append(paths); }
    void cancel() { answers.append(std::nullopt); }
    void saveAs(const QString &path) { saveAnswers.append(path); }
    void cancelSave() { saveAnswers.append(std::nullopt); }

    QList<std::optional<QStringList>> answers;
    QList<platform::OpenPanelRequest> requests;
    QList<std::optional<QString>> saveAnswers;
    QList<platform::SavePanelRequest> saveRequests;
};

} // namespace fakes
