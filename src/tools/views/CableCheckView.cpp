/*
 * Shows checks of one wired link by CableCheckService: a picker of the monitor's non-Wi-Fi
 * interfaces, four result tiles, a verdict with warnings, counter and media details, and an error
 * line. The chosen name is read from and written to user defaults under interfaceKey. While the
 * page is shown, a timer calls runCheck every linkIntervalMs, the service's two change signals
 * call render, and monitor changes rebuild the picker and may move the choice to the first
 * Ethernet interface. The widgets from the build methods must exist before render or
 * renderConnection runs, so the constructor builds first and connects and renders last.
 */
#include "tools/views/CableCheckView.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/StatusCard.h"
#include "app/ScrollingPage.h"
#include "app/SymbolLabel.h"
#include "live-state/NetworkMonitor.h"
#include "tools/CableCheckService.h"
#include "tools/views/PingFormat.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString pickerEntry(const QString &name, const QString &address)
{
    return QStringLiteral("Ethernet · ") + name + QStringLiteral(" · ") + address;
}

} // namespace

CableCheckView::CableCheckView(CableCheckService *service, NetworkMonitor *monitor,
                               std::shared_ptr<platform::UserDefaults> defaults, QWidget *parent)
    : QWidget(parent),
      m_service(service),
      m_monitor(monitor),
      m_defaults(std::move(defaults)),
      m_linkTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("cableCheckView"));
    // A stored value of another type counts as no choice.
    const QVariant stored = m_defaults->value(interfaceKey);
    if (stored.typeId() == QMetaType::QString)
        m_selectedInterfaceName = stored.toString();

    m_linkTimer->setObjectName(QStringLiteral("linkTimer"));
    m_linkTimer->setInterval(linkIntervalMs);
    // The timer runs only between appear and hideEvent.
    connect(m_linkTimer, &QTimer::timeout, this, &CableCheckView::runCheck);

    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 18);
    column->addWidget(new PageHeader(QStringLiteral("Cable & Link"),
                                     QStringLiteral("Check the Ethernet connection and its negotiated link speed.")));
    column->addWidget(buildConnectionCard());
    column->addWidget(buildResultSection());
    column->addWidget(buildErrorLine());
    column->addWidget(buildInfoNote());
    column->addStretch(1);

    // Connected after all widgets exist. The first render shows the state before any check: with
    // no stored choice, the no-adapter text instead of the picker row, and no result section.
    connect(m_service, &CableCheckService::resultChanged, this, &CableCheckView::render);
    connect(m_service, &CableCheckService::errorMessageChanged, this, &CableCheckView::render);
    connect(m_monitor, &NetworkMonitor::changed, this, &CableCheckView::interfacesChanged);
    renderPicker();
    render();
}

QList<NetworkInterface> CableCheckView::ethernetInterfaces() const
{
    // The monitor lists field links only, so every one that is not Wi-Fi is wired.
    QList<NetworkInterface> list;
    for (const NetworkInterface &interface : m_monitor->interfaces()) {
        if (!interface.isWiFi())
            list.append(interface);
    }
    return list;
}

bool CableCheckView::isLinkTimerActive() const
{
    return m_linkTimer->isActive();
}

// --- building -------------------------------------------------------------

QWidget *CableCheckView::buildConnectionCard()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);

    // Visible only while no interface name is chosen; renderConnection switches it against the
    // picker row.
    m_noAdapterText = plainLabel(
        QStringLiteral("Connect a USB-C or built-in Ethernet adapter with an active IPv4 connection."),
        AppTheme::bodyFont(), QStringLiteral("orange"), content);
    m_noAdapterText->setObjectName(QStringLiteral("noAdapterText"));
    m_noAdapterText->setWordWrap(true);
    rows->addWidget(m_noAdapterText);

    m_pickerRow = new QWidget(content);
    auto *row = new QHBoxLayout(m_pickerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_picker = new QComboBox(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("interfacePicker"));
    m_picker->setAccessibleName(QStringLiteral("Ethernet"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only for choices the user makes; changes that renderPicker makes are also
    // blocked by its QSignalBlocker.
    connect(m_picker, &QComboBox::activated, this, &CableCheckView::pickerActivated);
    row->addWidget(m_picker);
    row->addStretch(1);
    row->addWidget(
        new SymbolLabel(QStringLiteral("dot.radiowaves.left.and.right"), 13, AppTheme::muted(), m_pickerRow));
    QLabel *live = plainLabel(QStringLiteral("Updates live"), AppTheme::font(11), QStringLiteral("muted"), m_pickerRow);
    live->setObjectName(QStringLiteral("updatesLive"));
    row->addWidget(live);
    rows->addWidget(m_pickerRow);

    m_connectionCard = new StatusCard(QStringLiteral("Ethernet connection"), QStringLiteral("cable.connector"),
                                      AppTheme::muted(), content, this);
    // Its status colour is set afterwards by renderConnection.
    m_connectionCard->setObjectName(QStringLiteral("connectionCard"));
    return m_connectionCard;
}

CableCheckView::ResultTile CableCheckView::resultCard(const QString &title, const QString &value,
                                                      const QString &icon, bool good)
{
    // Each tile starts with the absent text in orange. The value label does not wrap, and the card
    // keeps a fixed height while sharing the width.
    ResultTile tile;
    tile.value = plainLabel(value, AppTheme::font(20, QFont::Bold));
    tile.value->setObjectName(QStringLiteral("tileValue"));
    tile.value->setWordWrap(false);
    tile.card = new StatusCard(title, icon, good ? AppTheme::green() : AppTheme::orange(), tile.value);
    tile.card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tile;
}

// Green when good, orange otherwise; the title and icon stay as built.
void CableCheckView::setResultCard(const ResultTile &tile, const QString &value, bool good)
{
    tile.value->setText(value);
    tile.card->setStatusColor(good ? AppTheme::green() : AppTheme::orange());
}

QWidget *CableCheckView::buildResultSection()
{
    m_resultSection = new QWidget(this);
    m_resultSection->setObjectName(QStringLiteral("resultSection"));
    auto *section = new QVBoxLayout(m_resultSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(18);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    const QString &absent = PingFormat::absent;
    // render addresses the tiles by index, 0 to 3 as link, speed, duplex and new errors, so this
    // order must not change.
    m_tiles = {
        resultCard(QStringLiteral("Cable link"), absent, QStringLiteral("cable.connector"), false),
        resultCard(QStringLiteral("Link speed"), absent, QStringLiteral("speedometer"), false),
        resultCard(QStringLiteral("Duplex mode"), absent, QStringLiteral("arrow.left.arrow.right"), false),
        resultCard(QStringLiteral("New errors"), absent, QStringLiteral("exclamationmark.triangle"), false),
    };
    // One name for each tile, in the same order as m_tiles.
    const char *names[] = {"cableLinkTile", "linkSpeedTile", "duplexTile", "newErrorsTile"};
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i].card->setObjectName(QLatin1String(names[i]));
        tiles->addWidget(m_tiles[i].card, 1);
    }
    section->addLayout(tiles);

    auto *content = new QWidget;
    auto *lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    m_healthyText = plainLabel(QString(), AppTheme::bodyFont(), QStringLiteral("muted"), content);
    m_healthyText->setObjectName(QStringLiteral("healthyText"));
    m_healthyText->setWordWrap(true);
    lines->addWidget(m_healthyText);
    // A fixed set of rows, built up front. render fills as many as there are warnings and hides
    // the rest; warnings beyond the number of rows are not shown.
    for (IconLabel *&row : m_warningRows) {
        row = new IconLabel(QStringLiteral("exclamationmark.circle"), QString(), AppTheme::bodyFont(), content);
        row->setTone(QStringLiteral("orange"));
        row->setWordWrap(true);
        row->setObjectName(QStringLiteral("warningRow"));
        row->textLabel()->setObjectName(QStringLiteral("warningText"));
        lines->addWidget(row);
    }

    auto *divider = new QFrame(content);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    lines->addWidget(divider);

    auto *details = new QHBoxLayout;
    details->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Selectable, so the counters and media text can be copied.
    m_countersText = plainLabel(QString(), AppTheme::font(11), QStringLiteral("muted"), content);
    m_countersText->setObjectName(QStringLiteral("countersText"));
    m_countersText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_mediaText = plainLabel(QString(), AppTheme::font(11), QStringLiteral("muted"), content);
    m_mediaText->setObjectName(QStringLiteral("mediaText"));
    m_mediaText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_countersText);
    texts->addWidget(m_mediaText);
    details->addLayout(texts);
    details->addStretch(1);
    m_resetButton = new QPushButton(QStringLiteral("Reset Error Count"), content);
    m_resetButton->setObjectName(QStringLiteral("resetErrorCount"));
    m_resetButton->setProperty("flat", true);
    m_resetButton->setFont(AppTheme::font(11));
    // Keeps the button from becoming a default button that Enter would press.
    m_resetButton->setAutoDefault(false);
    m_resetButton->setToolTip(QStringLiteral("Start counting errors from now, for example after swapping the cable"));
    connect(m_resetButton, &QPushButton::clicked, this, &CableCheckView::resetErrorCount);
    details->addWidget(m_resetButton);
    m_checkedText = plainLabel(QString(), AppTheme::font(11), QStringLiteral("muted"), content);
    m_checkedText->setObjectName(QStringLiteral("checkedText"));
    details->addWidget(m_checkedText);
    lines->addLayout(details);

    // Title, icon and colour are replaced in render depending on whether there are warnings.
    m_verdict = new StatusCard(QStringLiteral("Link looks healthy"), QStringLiteral("checkmark.shield"),
                               AppTheme::green(), content, m_resultSection);
    m_verdict->setObjectName(QStringLiteral("verdictCard"));
    section->addWidget(m_verdict);
    return m_resultSection;
}

QWidget *CableCheckView::buildErrorLine()
{
    // Shown by render only when there is no result and the service has an error message.
    m_errorLine = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::bodyFont(), this);
    m_errorLine->setTone(QStringLiteral("red"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->textLabel()->setObjectName(QStringLiteral("errorText"));
    m_errorLine->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return m_errorLine;
}

QWidget *CableCheckView::buildInfoNote()
{
    auto *note = new QFrame(this);
    note->setObjectName(QStringLiteral("infoNote"));
    note->setProperty("note", QStringLiteral("info"));
    auto *layout = new QVBoxLayout(note);
    layout->setContentsMargins(12, 10, 12, 10);
    auto *line = new IconLabel(
        QStringLiteral("info.circle"),
        QStringLiteral("Link speed is the speed negotiated between the Mac adapter and the connected device. It is "
                       "not a cable certification result. Cable category, length, broken pairs and fault distance "
                       "require a hardware cable tester or managed-switch TDR."),
        AppTheme::bodyFont(), note);
    line->setTone(QStringLiteral("muted"));
    line->setSymbolColour(AppTheme::blue());
    line->setWordWrap(true);
    line->textLabel()->setObjectName(QStringLiteral("infoText"));
    layout->addWidget(line);
    return note;
}

// --- triggers ---------------------------------------------------------------

void CableCheckView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show while checks are already running does not restart them.
    if (!m_linkTimer->isActive())
        appear();
}

void CableCheckView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The link is checked only while the page is on screen; the service
    // keeps its results and baselines meanwhile.
    m_linkTimer->stop();
}

void CableCheckView::appear()
{
    // Before this, interfacesChanged ignores the monitor. The snapshot lets it skip notifications
    // whose list has not changed.
    m_appeared = true;
    m_seenInterfaces = m_monitor->interfaces();
    const bool changed = selectEthernetIfNeeded();
    runCheck();
    // A changed choice is checked once more, as any change of it is.
    if (changed)
        runCheck();
    // Started after the first check, so the first timer tick comes one full interval later.
    m_linkTimer->start();
}

void CableCheckView::interfacesChanged()
{
    // m_appeared is never cleared, so once the page has appeared a changed list also triggers
    // checks while it is hidden.
    if (!m_appeared || m_monitor->interfaces() == m_seenInterfaces)
        return;
    m_seenInterfaces = m_monitor->interfaces();
    renderPicker();
    const bool changed = selectEthernetIfNeeded();
    runCheck();
    if (changed)
        runCheck();
}

bool CableCheckView::selectEthernetIfNeeded()
{
    // Keeps the choice while it names a listed Ethernet interface. Otherwise, stored "en7" with
    // the list [en5, en6] moves the choice to en5 and returns true.
    const QList<NetworkInterface> ethernet = ethernetInterfaces();
    for (const NetworkInterface &interface : ethernet) {
        if (interface.name == m_selectedInterfaceName)
            return false;
    }
    // With no Ethernet interface at all the remembered choice stays, so an
    // unplugged adapter is reported as gone rather than forgotten.
    if (ethernet.isEmpty())
        return false;
    // checkNow is false because both callers run the checks themselves.
    setSelectedInterfaceName(ethernet.first().name, false);
    return true;
}

void CableCheckView::runCheck()
{
    // With no choice the service is cleared, so both the result and the message disappear.
    if (m_selectedInterfaceName.isEmpty()) {
        m_service->clear();
        return;
    }
    m_service->check(m_selectedInterfaceName);
}

void CableCheckView::resetErrorCount()
{
    // Resets the link of the result on screen; with no result nothing happens.
    const std::optional<CableCheckResult> &result = m_service->result();
    if (!result)
        return;
    m_service->resetErrorCount(result->interfaceName);
}

void CableCheckView::setSelectedInterfaceName(const QString &name, bool checkNow)
{
    // An unchanged name does nothing: it is neither stored nor checked again.
    if (name == m_selectedInterfaceName)
        return;
    m_selectedInterfaceName = name;
    // Only a remembered choice; when it cannot be stored it still holds for now.
    m_defaults->setValue(interfaceKey, name);
    renderPicker();
    renderConnection();
    // Before the page has appeared, the choice is only stored and shown; appear runs the first
    // check.
    if (checkNow && m_appeared)
        runCheck();
}

void CableCheckView::pickerActivated(int index)
{
    if (index < 0)
        return;
    // Each item's data holds the interface name; an index below 0 means no item.
    setSelectedInterfaceName(m_picker->itemData(index).toString(), true);
}

// --- rendering --------------------------------------------------------------

void CableCheckView::renderPicker()
{
    // Entries follow the monitor's order. A chosen name that is not listed gets a last entry, such
    // as "Ethernet · en7 · no IP address", so the picker still shows it.
    QList<QPair<QString, QString>> entries; // text, name
    bool listed = false;
    for (const NetworkInterface &interface : ethernetInterfaces()) {
        entries.append({pickerEntry(interface.name, interface.address), interface.name});
        listed = listed || interface.name == m_selectedInterfaceName;
    }
    if (!listed && !m_selectedInterfaceName.isEmpty())
        entries.append(
            {pickerEntry(m_selectedInterfaceName, QStringLiteral("no IP address")), m_selectedInterfaceName});

    const QSignalBlocker blocker(m_picker);
    // Items are compared one by one, and the list is rebuilt only when a text or a name differs.
    bool same = m_picker->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = m_picker->itemText(i) == entries[i].first && m_picker->itemData(i).toString() == entries[i].second;
    if (!same) {
        m_picker->clear();
        for (const auto &[text, name] : entries)
            m_picker->addItem(text, name);
    }
    // An empty choice matches no item, since every item holds a non-empty name, so the picker has
    // no current item.
    m_picker->setCurrentIndex(m_picker->findData(m_selectedInterfaceName));
}

void CableCheckView::renderConnection()
{
    const std::optional<CableCheckResult> &result = m_service->result();
    const bool none = m_selectedInterfaceName.isEmpty();
    // Green when the result reports an active link; orange when a name is chosen without one;
    // muted when nothing is chosen.
    QColor colour = AppTheme::muted();
    if (result && result->linkActive)
        colour = AppTheme::green();
    else if (!none)
        colour = AppTheme::orange();
    m_connectionCard->setStatusColor(colour);
    m_noAdapterText->setVisible(none);
    m_pickerRow->setVisible(!none);
}

void CableCheckView::render()
{
    renderConnection();
    const std::optional<CableCheckResult> &result = m_service->result();
    // The result section and the error line are never shown together; the error line needs both no
    // result and a message.
    m_resultSection->setVisible(result.has_value());
    m_errorLine->setVisible(!result && m_service->errorMessage());
    m_errorLine->setText(!result && m_service->errorMessage() ? *m_service->errorMessage() : QString());
    if (!result)
        return;

    const CableCheckResult &r = *result;
    const QString &absent = PingFormat::absent;
    setResultCard(m_tiles[0], r.linkActive ? QStringLiteral("Connected") : QStringLiteral("No link"), r.linkActive);
    // Without an active link, speed and duplex show the absent text in orange. Speed is good
    // unless it is "Unknown", and duplex only when it is "Full duplex".
    setResultCard(m_tiles[1], r.linkActive ? r.speed : absent, r.linkActive && r.speed != QLatin1String("Unknown"));
    setResultCard(m_tiles[2], r.linkActive ? r.duplex : absent,
                  r.linkActive && r.duplex == QLatin1String("Full duplex"));
    // Collisions count for the advice, not for this tile.
    const quint64 newErrors = r.receiveErrors + r.transmitErrors;
    // Receive errors 2 and transmit errors 1 give "3" in orange; only 0 is green.
    setResultCard(m_tiles[3], QString::number(newErrors), newErrors == 0);

    // No warnings means healthy. With speed S and duplex "Full duplex" the text reads "The adapter
    // reports an active S, full duplex Ethernet link with no recorded interface errors."
    const QStringList warnings = r.warnings();
    const bool healthy = warnings.isEmpty();
    m_verdict->setTitle(healthy ? QStringLiteral("Link looks healthy") : QStringLiteral("Check recommended"));
    m_verdict->setIcon(healthy ? QStringLiteral("checkmark.shield") : QStringLiteral("exclamationmark.triangle"));
    m_verdict->setStatusColor(healthy ? AppTheme::green() : AppTheme::orange());
    m_healthyText->setVisible(healthy);
    m_healthyText->setText(healthy ? QStringLiteral("The adapter reports an active ") + r.speed + QStringLiteral(", ")
                                         + r.duplex.toLower()
                                         + QStringLiteral(" Ethernet link with no recorded interface errors.")
                                   : QString());
    // Rows past the number of warnings are hidden and their text cleared, so no warning from an
    // earlier check stays.
    for (size_t i = 0; i < m_warningRows.size(); ++i) {
        const bool shown = qsizetype(i) < warnings.size();
        m_warningRows[i]->setVisible(shown);
        m_warningRows[i]->setText(shown ? warnings[qsizetype(i)] : QString());
    }
    m_countersText->setText(QStringLiteral("Adapter: ") + r.interfaceName
                            + QStringLiteral(" · Errors since checking started — RX: ")
                            + QString::number(r.receiveErrors) + QStringLiteral(" · TX: ")
                            + QString::number(r.transmitErrors) + QStringLiteral(" · Collisions: ")
                            + QString::number(r.collisions));
    m_mediaText->setText(QStringLiteral("Reported media: ") + r.mediaDescription);
    // The time of the check that produced this result, not of this render.
    m_checkedText->setText(QStringLiteral("Checked ") + PingFormat::timeOfDay(r.checkedAt));
}
