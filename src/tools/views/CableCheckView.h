#pragma once

#include "live-state/NetworkInterface.h"
#include "platform/UserDefaults.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class CableCheckService;
class IconLabel;
class NetworkMonitor;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class StatusCard;

// The Cable & Link workspace: the chosen Ethernet interface's link state,
// negotiated speed and duplex, its error counters since the baseline and a
// verdict, checked when the page comes on screen, when the interface list or
// the choice changes, and every 2 s while the page is shown. Read-only: it
// changes no network settings.
class CableCheckView : public QWidget {
    Q_OBJECT
public:
    static inline const QString interfaceKey = QStringLiteral("Corvane.CableCheck.interface");
    static constexpr int linkIntervalMs = 2000;

    CableCheckView(CableCheckService *service, NetworkMonitor *monitor,
                   std::shared_ptr<platform::UserDefaults> defaults, QWidget *parent = nullptr);

    // The chosen interface's name; empty when none is chosen.
    QString selectedInterfaceName() const { return m_selectedInterfaceName; }
    // The monitor's interfaces that are not Wi-Fi, in its order.
    QList<NetworkInterface> ethernetInterfaces() const;
    bool isLinkTimerActive() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct ResultTile {
        StatusCard *card = nullptr;
        QLabel *value = nullptr;
    };

    QWidget *buildConnectionCard();
    QWidget *buildResultSection();
    QWidget *buildErrorLine();
    QWidget *buildInfoNote();
    ResultTile resultCard(const QString &title, const QString &value, const QString &icon, bool good);
    static void setResultCard(const ResultTile &tile, const QString &value, bool good);

    void appear();
    void interfacesChanged();
    // Moves the choice to the first Ethernet interface when it names none of
    // them and there is one; true when the choice changed.
    bool selectEthernetIfNeeded();
    void runCheck();
    void resetErrorCount();
    // Stores the choice; checks it again when checkNow is set.
    void setSelectedInterfaceName(const QString &name, bool checkNow);
    void pickerActivated(int index);

    void render();
    void renderConnection();
    void renderPicker();

    CableCheckService *m_service;
    NetworkMonitor *m_monitor;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    QString m_selectedInterfaceName;
    QTimer *m_linkTimer;
    bool m_appeared = false;
    QList<NetworkInterface> m_seenInterfaces;

    StatusCard *m_connectionCard = nullptr;
    QLabel *m_noAdapterText = nullptr;
    QWidget *m_pickerRow = nullptr;
    QComboBox *m_picker = nullptr;

    QWidget *m_resultSection = nullptr;
    std::array<ResultTile, 4> m_tiles;
    StatusCard *m_verdict = nullptr;
    QLabel *m_healthyText = nullptr;
    std::array<IconLabel *, 3> m_warningRows{};
    QLabel *m_countersText = nullptr;
    QLabel *m_mediaText = nullptr;
    QPushButton *m_resetButton = nullptr;
    QLabel *m_checkedText = nullptr;

    IconLabel *m_errorLine = nullptr;
};
