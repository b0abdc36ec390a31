#pragma once

#include "network-config/NetworkSnapshot.h"
#include "rescue/RescueDHCPProposal.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

// The review before Device Rescue starts: what will be used and what Stop &
// Restore will do, a warning about a second DHCP server (and about sharing),
// and a confirmation that the cable goes straight to the device.
// "Start Device Rescue" is enabled only while that is confirmed, is never
// taken by Return, and only calls the opener's start action; Cancel (or
// Escape) only closes the sheet.
class RescueDHCPReview : public QDialog {
    Q_OBJECT
public:
    static inline const QString confirmation =
        QStringLiteral("I confirm this is a direct, isolated Ethernet connection");

    RescueDHCPReview(const RescueDHCPProposal &proposal, const std::optional<NetworkSnapshot> &current,
                     std::function<void()> start, QWidget *parent = nullptr);

    const RescueDHCPProposal &proposal() const { return m_proposal; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *cancelButton() const { return m_cancel; }
    QCheckBox *confirmToggle() const { return m_confirm; }
    bool isConfirmed() const;

    // The six rows: label and value.
    static QList<QPair<QString, QString>> rows(const RescueDHCPProposal &proposal,
                                               const std::optional<NetworkSnapshot> &current);

private:
    RescueDHCPProposal m_proposal;
    std::function<void()> m_startAction;
    QCheckBox *m_confirm;
    QPushButton *m_start;
    QPushButton *m_cancel;
};
