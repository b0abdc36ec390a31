/*
 * Builds one selectable card: a heading row of symbol, title and status dot above three text
 * lines, in a fixed height. setLines fills the three labels, setActive records the state and
 * recolours the dot, and lines reads the texts back in order.
 */
#include "workspaces/views/NetworkCard.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "app/StatusDot.h"
#include "app/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int padding = 14;
// Example: 122 of content plus 14 of padding on top and bottom fixes the card at 150 pixels.
constexpr int contentHeight = 122;

// A one-line label that may be narrower than its text.
QLabel *line(const QFont &font, const QString &tone, QWidget *parent)
{
    QLabel *label = plainLabel(QString(), font, tone, parent);
    // A minimum width of 1 lets the layout squeeze the label below its text's width, so long text
    // is cut instead of widening the card.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

NetworkCard::NetworkCard(const QString &title, const QString &icon, bool monospacedSecondLine, QWidget *parent)
    : CardButton(parent), m_title(title)
{
    setAccessibleName(title);
    setFixedHeight(contentHeight + 2 * padding);
    // Cards share the row's width, but never change height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(7);
    auto *symbol = new SymbolLabel(icon, 13, AppTheme::muted(), this);
    symbol->setFixedWidth(16);
    symbol->setAlignment(Qt::AlignCenter);
    heading->addWidget(symbol);
    QLabel *titleLabel = plainLabel(title, AppTheme::font(12, QFont::Medium), QStringLiteral("muted"), this);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    heading->addWidget(titleLabel);
    heading->addStretch(1);
    m_dot = new StatusDot(AppTheme::muted(), 7, this);
    m_dot->setObjectName(QStringLiteral("cardDot"));
    heading->addWidget(m_dot);
    stack->addLayout(heading);

    m_lines[0] = line(AppTheme::font(16, QFont::DemiBold), QString(), this);
    // The second line is monospaced for the Wi-Fi and Ethernet cards' addresses, and in the
    // regular font otherwise.
    m_lines[1] = line(monospacedSecondLine ? AppTheme::monospacedFont(12) : AppTheme::font(12), QStringLiteral("muted"),
                      this);
    // The Network card's route line may take a second line.
    m_lines[1]->setWordWrap(!monospacedSecondLine);
    m_lines[2] = line(AppTheme::monospacedFont(12), QStringLiteral("muted"), this);
    // Object names let style sheets and lookups find each line by position.
    const char *names[] = {"firstLine", "secondLine", "thirdLine"};
    for (int i = 0; i < 3; ++i) {
        m_lines[i]->setObjectName(QLatin1String(names[i]));
        stack->addWidget(m_lines[i]);
    }
    // The stretch keeps the lines packed under the heading when the card has spare height.
    stack->addStretch(1);
}

void NetworkCard::setActive(bool active)
{
    m_active = active;
    // Green marks the active card; inactive cards return to the muted colour.
    m_dot->setColour(active ? AppTheme::green() : AppTheme::muted());
}

void NetworkCard::setLines(const QString &first, const QString &second, const QString &third)
{
    setLabelText(m_lines[0], first);
    setLabelText(m_lines[1], second);
    setLabelText(m_lines[2], third);
}

QStringList NetworkCard::lines() const
{
    return {m_lines[0]->text(), m_lines[1]->text(), m_lines[2]->text()};
}
