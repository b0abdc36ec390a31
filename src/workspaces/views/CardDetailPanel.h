#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/views/InlineIPConfigurator.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class IconLabel;
class NetworkConfigurator;
class NetworkMonitor;
class QLabel;

// The panel under the Overview's cards that describes the selected card's
// interface: its name, Wi-Fi network, subnet mask and router, and for the
// Wi-Fi and Ethernet cards the inline IP form for that interface. The form
// is kept while the panel shows an interface of the same name, and is handed
// each fresh reading of it, so typed values survive the monitor's refreshes.
class CardDetailPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QStringList columnLabels{QStringLiteral("Interface"), QStringLiteral("SSID"),
                                                 QStringLiteral("Subnet mask"), QStringLiteral("Gateway")};

    CardDetailPanel(NetworkConfigurator *configurator, NetworkMonitor *monitor, QWidget *parent = nullptr);

    // Shows the panel for a card title and its interface (none when the card
    // has none), with the router the panel shows (none: the em dash).
    void describe(const QString &title, const std::optional<NetworkInterface> &interface,
              const std::optional<QString> &gateway);

    QString heading() const;
    // The value under a column label.
    QString value(const QString &label) const;
    QLabel *valueLabel(const QString &label) const;
    InlineIPConfigurator *addressForm() const { return m_form; }

private:
    void showForm(const std::optional<NetworkInterface> &interface);

    NetworkConfigurator *m_configurator;
    NetworkMonitor *m_monitor;
    IconLabel *m_heading;
    QList<QLabel *> m_values;
    QFrame *m_divider;
    QPointer<InlineIPConfigurator> m_form;
};
