/*
 * Builds the modal sheet shown before a rescue session starts: a title, a warning, the rows from
 * rows(), an extra warning when the proposal shares internet, a confirmation checkbox and two
 * buttons. The start button begins disabled and follows the checkbox. Its click calls the opener's
 * start action instead of accepting the dialog, so the opener decides when the sheet closes. The
 * dialog keeps its own copy of the proposal for proposal().
 */
#include "rescue/views/RescueDHCPReview.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RescueDHCPReview::RescueDHCPReview(const RescueDHCPProposal &proposal, const std::optional<NetworkSnapshot> &current,
                                   std::function<void()> start, QWidget *parent)
    : QDialog(parent), m_proposal(proposal), m_startAction(std::move(start))
{
    setObjectName(QStringLiteral("rescueReview"));
    // Window-modal, so it blocks only the window it is opened on.
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setWindowTitle(QStringLiteral("Review Device Rescue"));
    // The width is fixed, so long values wrap inside the rows rather than widening the sheet.
    setFixedWidth(570);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *title = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Review Device Rescue"),
                                AppTheme::title2Font(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setTone(QStringLiteral("orange"));
    layout->addWidget(title);

    QLabel *explanation = plainLabel(
        QStringLiteral("Confirm this Ethernet cable goes directly to the device. Starting a second DHCP server on a "
                       "live network can disrupt other equipment."),
        AppTheme::bodyFont(), QStringLiteral("muted"), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("reviewRows"));
    box->setProperty("surface", QStringLiteral("reviewBox"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(10);
    // 130 matches the fixed width of each row label below, so every value column starts at the
    // same place.
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[label, value] : rows(proposal, current)) {
        QLabel *name = plainLabel(label, AppTheme::calloutFont(), QStringLiteral("muted"), box);
        name->setFixedWidth(130);
        name->setObjectName(QStringLiteral("rowLabel"));
        QLabel *text = plainLabel(value, AppTheme::calloutFont(), QString(), box);
        text->setObjectName(QStringLiteral("rowValue"));
        text->setWordWrap(true);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    layout->addWidget(box);

    if (proposal.sharing) {
        QLabel *warning = plainLabel(QStringLiteral("With sharing on, this Mac becomes the router for everything on the "
                                                    "cable and keeps itself awake until you stop."),
                                     AppTheme::bodyFont(), QStringLiteral("orange"), this);
        warning->setObjectName(QStringLiteral("sharingWarning"));
        warning->setWordWrap(true);
        layout->addWidget(warning);
    }

    // The checkbox text is the public constant, so other code can read the exact wording.
    m_confirm = new QCheckBox(confirmation, this);
    m_confirm->setObjectName(QStringLiteral("confirmToggle"));
    layout->addWidget(m_confirm);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // With autoDefault off on both buttons and no default set, neither button becomes the dialog's
    // default.
    m_cancel->setAutoDefault(false);
    m_start = new QPushButton(QStringLiteral("Start Device Rescue"), this);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setProperty("prominent", true);
    m_start->setProperty("tint", QStringLiteral("orange"));
    // It changes the network: never taken by Return.
    m_start->setAutoDefault(false);
    m_start->setDefault(false);
    // Disabled until the box is ticked; the toggled connection below is the only thing that
    // enables it.
    m_start->setEnabled(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    layout->addLayout(buttons);

    connect(m_confirm, &QCheckBox::toggled, m_start, &QPushButton::setEnabled);
    // Cancel only rejects the dialog and never calls the start action.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // The click checks the box again and skips an empty action, so the action runs only while
        // confirmed.
        if (isConfirmed() && m_startAction)
            m_startAction();
    });
}

bool RescueDHCPReview::isConfirmed() const
{
    return m_confirm->isChecked();
}

QList<QPair<QString, QString>> RescueDHCPReview::rows(const RescueDHCPProposal &proposal,
                                                      const std::optional<NetworkSnapshot> &current)
{
    // Without a snapshot the row reads "Unknown"; otherwise it shows the mode's raw value, then "
    // · ", then the address or "No address" when the address is empty.
    QString setup = QStringLiteral("Unknown");
    if (current)
        setup = NetworkSnapshot::rawValue(current->mode) + QStringLiteral(" · ")
            + (current->address.isEmpty() ? QStringLiteral("No address") : current->address);
    // Two of the six rows depend on sharing: the sharing row names the Wi-Fi network and the
    // restore row mentions turning sharing off.
    const bool sharing = proposal.sharing.has_value();
    return {
        {QStringLiteral("Ethernet"), proposal.service.name + QStringLiteral(" · ") + proposal.service.device},
        {QStringLiteral("Current setup"), setup},
        {QStringLiteral("Temporary Mac IP"), proposal.serverAddress},
        {QStringLiteral("Device addresses"), proposal.rangeStart + QStringLiteral(" – ") + proposal.rangeEnd},
        {QStringLiteral("Internet sharing"),
         sharing ? QStringLiteral("On · from Wi-Fi “") + proposal.sharing->networkName + QStringLiteral("”")
                 : QStringLiteral("Off")},
        {QStringLiteral("Restore"),
         sharing ? QStringLiteral("Stop & Restore turns sharing off and returns the saved Ethernet setup")
                 : QStringLiteral("Stop & Restore returns the saved Ethernet setup")},
    };
}
