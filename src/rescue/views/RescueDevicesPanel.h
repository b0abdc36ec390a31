#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

class IconLabel;
class QLabel;
class QListView;
class RescueLeaseDelegate;
class RescueLeaseListModel;
class RescueLeaseWatcher;

namespace platform {
class Clipboard;
class UrlOpener;
} // namespace platform

// What the running rescue's devices card shows: a waiting note until a
// device holds a lease, then one row per lease, the reconnect hint while a
// device needs it, and when the list was last checked. Everything comes from
// the page's lease watcher; a row's web button opens its page, and a row's
// context menu copies its address or MAC address.
class RescueDevicesPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString waitingTitle = QStringLiteral("Waiting for a device to request an address…");
    static inline const QString waitingAdvice = QStringLiteral(
        "If nothing appears within a minute, unplug and reconnect the device's cable or power-cycle it so it asks for "
        "an address again.");
    static inline const QString reconnectHint = QStringLiteral(
        "Devices marked “Reconnect for internet” got their address before sharing started, so they have no gateway "
        "yet. Unplug and reconnect their cable or restart them; they update here once they ask again.");

    RescueDevicesPanel(RescueLeaseWatcher *watcher, std::shared_ptr<platform::UrlOpener> urlOpener,
                       std::shared_ptr<platform::Clipboard> clipboard, QWidget *parent = nullptr);

    RescueLeaseListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    RescueLeaseDelegate *delegate() const { return m_delegate; }

private:
    void render();
    void showMenu(const QPoint &at);

    RescueLeaseWatcher *m_watcher;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    RescueLeaseListModel *m_model;
    RescueLeaseDelegate *m_delegate;
    QWidget *m_waiting = nullptr;
    QListView *m_list = nullptr;
    IconLabel *m_hint = nullptr;
    QWidget *m_divider = nullptr;
    QLabel *m_checked = nullptr;
};
