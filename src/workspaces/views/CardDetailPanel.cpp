/*
 * Builds the detail panel: a heading, four columns that pair a caption with a selectable value in
 * columnLabels order, and a divider that starts hidden. describe fills the heading and values,
 * then passes showForm the interface only for titles that carry the address form. showForm keeps,
 * refreshes, replaces or removes the single InlineIPConfigurator held in a QPointer. The divider
 * is shown exactly while that pointer is set.
 */
#include "workspaces/views/CardDetailPanel.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "network-config/views/InlineIPConfigurator.h"
#include "workspaces/InterfaceCards.h"
#include "workspaces/OverviewText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CardDetailPanel::CardDetailPanel(NetworkConfigurator *configurator, NetworkMonitor *monitor, QWidget *parent)
    : QFrame(parent), m_configurator(configurator), m_monitor(monitor)
{
    setObjectName(QStringLiteral("detailPanel"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(20);
    m_heading = new IconLabel(QStringLiteral("info.circle"), QString(), AppTheme::font(13, QFont::DemiBold), this);
    m_heading->setObjectName(QStringLiteral("detailHeading"));
    heading->addWidget(m_heading);
    heading->addStretch(1);
    // Values are appended in columnLabels order, so m_values[i] is the value under
    // columnLabels[i]; valueLabel relies on this.
    for (const QString &label : columnLabels) {
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(plainLabel(label, AppTheme::captionFont(), QStringLiteral("muted"), this));
        // Each value shows the em dash until describe fills it.
        QLabel *value = plainLabel(OverviewText::emDash, AppTheme::monospacedFont(12), QString(), this);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setAccessibleName(label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setCursor(Qt::IBeamCursor);
        column->addWidget(value);
        m_values.append(value);
        heading->addLayout(column);
    }
    stack->addLayout(heading);

    m_divider = new QFrame(this);
    m_divider->setProperty("divider", true);
    // Hidden until a form exists; showForm toggles it.
    m_divider->hide();
    stack->addWidget(m_divider);
}

void CardDetailPanel::describe(const QString &title, const std::optional<NetworkInterface> &interface,
                           const std::optional<QString> &gateway)
{
    m_heading->setText(title + QStringLiteral(" details"));
    // field reads one QString member through a pointer-to-member, or gives none when there is no
    // interface; ssid is already optional, so it is read directly.
    const auto field = [&](auto member) -> std::optional<QString> {
        return interface ? std::optional<QString>((*interface).*member) : std::nullopt;
    };
    const std::optional<QString> ssid = interface ? interface->ssid : std::nullopt;
    const QStringList values{OverviewText::detailValue(field(&NetworkInterface::name)),
                             OverviewText::detailValue(ssid),
                             OverviewText::detailValue(field(&NetworkInterface::netmask)),
                             OverviewText::detailValue(gateway)};
    // values has one entry per column, in the same order as m_values.
    for (qsizetype i = 0; i < values.size(); ++i)
        setLabelText(m_values[i], values[i]);
    // A title without a form passes none, which removes any form that is present.
    showForm(InterfaceCards::hasAddressForm(title) ? interface : std::nullopt);
}

void CardDetailPanel::showForm(const std::optional<NetworkInterface> &interface)
{
    // Forms are matched by interface name, so a refreshed reading of the same-named interface
    // keeps the form.
    if (m_form && (!interface || m_form->interface().name != interface->name)) {
        // Another interface, or none: the form and what was typed into it go.
        // Deleted later: this may run inside one of the form's own actions
        // (a change it starts refreshes the monitor).
        InlineIPConfigurator *old = m_form;
        m_form = nullptr;
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (interface && m_form) {
        // A reading equal to the form's current one is not passed on.
        if (!(m_form->interface() == *interface))
            m_form->setInterface(*interface);
    } else if (interface) {
        // A new form is added to the bottom of the stack, below the divider.
        m_form = new InlineIPConfigurator(*interface, m_configurator, m_monitor, this);
        layout()->addWidget(m_form);
    }
    // Because m_form is a QPointer, it also reads null if the form was deleted elsewhere, and the
    // divider then hides.
    m_divider->setVisible(!m_form.isNull());
}

QString CardDetailPanel::heading() const
{
    return m_heading->text();
}

QString CardDetailPanel::value(const QString &label) const
{
    const QLabel *l = valueLabel(label);
    return l ? l->text() : QString();
}

QLabel *CardDetailPanel::valueLabel(const QString &label) const
{
    const qsizetype i = columnLabels.indexOf(label);
    // An unknown label gives null, and value() then returns an empty string.
    return i < 0 ? nullptr : m_values[i];
}
