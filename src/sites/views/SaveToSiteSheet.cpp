/*
 * A modal dialog that saves a scanned network into a site. The user either picks an existing site
 * or types a new site's name and location. The dialog shows summary label/value pairs and, when
 * initial IP settings are given, editable IP fields. The picker's choice is kept as
 * m_selectedSiteID and resolved against m_sites on each use, so a list replaced through setSites
 * can drop it. Every edit and choice calls render, which recomputes the notes, the IP problem and
 * whether Save is enabled. save passes the chosen or typed values to the injected SaveAction and
 * shows its outcome inline.
 */
#include "sites/views/SaveToSiteSheet.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "network-config/NetworkConfigurator.h"
#include "sites/SiteNames.h"

#include <QCollator>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The network label every new site gets, used both when saving and when predicting which stored
// record a typed name would update.
const QString mainNetwork = QStringLiteral("Main network");

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank or whitespace-only text becomes no value, so an empty location is never passed on as
    // text.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SaveToSiteSheet::SaveToSiteSheet(const QList<SiteProfile> &sites, const Summary &summary, const QString &replaces,
                                 const std::optional<SiteIPSettings> &initialIP, SaveAction save, QWidget *parent)
    : QDialog(parent), m_sites(sites), m_replaces(replaces), m_saveAction(std::move(save)),
      m_asksForIP(initialIP.has_value())
{
    setObjectName(QStringLiteral("saveToSiteSheet"));
    setWindowTitle(tr("Save to Site"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setFixedWidth(560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto *title = new IconLabel(QStringLiteral("building.2"), tr("Save to Site"), AppTheme::title2Font(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    layout->addWidget(title);
    QLabel *intro = plainLabel(tr("Saving only stores this on your Mac. It does not change any network settings."),
                               AppTheme::bodyFont(), QStringLiteral("muted"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *panel = new QFrame(this);
    panel->setProperty("surface", QStringLiteral("reviewBox"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 16, 16, 16);
    panelLayout->setSpacing(14);

    // Site chooser.
    auto *chooser = new QVBoxLayout;
    chooser->setSpacing(5);
    chooser->addWidget(plainLabel(tr("Site"), AppTheme::captionFont(), QStringLiteral("muted"), panel));
    m_picker = new QComboBox(panel);
    m_picker->setObjectName(QStringLiteral("sitePicker"));
    m_picker->setAccessibleName(tr("Site"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(20);
    chooser->addWidget(m_picker);
    panelLayout->addLayout(chooser);

    m_newSiteFields = new QWidget(panel);
    auto *fields = new QHBoxLayout(m_newSiteFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    m_name = new FormField(tr("Site name"), tr("e.g. Riverside Hall"), 5, m_newSiteFields);
    m_name->setObjectName(QStringLiteral("siteName"));
    m_location = new FormField(tr("Location (optional)"), tr("e.g. London"), 5, m_newSiteFields);
    m_location->setObjectName(QStringLiteral("siteLocation"));
    for (FormField *field : {m_name, m_location})
        field->edit()->setFont(AppTheme::bodyFont());
    fields->addWidget(m_name);
    fields->addWidget(m_location);
    panelLayout->addWidget(m_newSiteFields);

    m_note = new IconLabel(QStringLiteral("arrow.triangle.2.circlepath"), QString(), AppTheme::captionFont(), panel);
    m_note->setObjectName(QStringLiteral("siteNote"));
    m_note->setTone(QStringLiteral("orange"));
    m_note->setWordWrap(true);
    panelLayout->addWidget(m_note);

    panelLayout->addWidget(divider(panel));

    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(8);
    rows->setColumnMinimumWidth(0, 110);
    rows->setColumnStretch(1, 1);
    for (int i = 0; i < summary.size(); ++i) {
        QLabel *label = plainLabel(summary[i].first, AppTheme::calloutFont(), QStringLiteral("muted"), panel);
        // A fixed label width lines up every value in the second column.
        label->setFixedWidth(110);
        QLabel *value = plainLabel(summary[i].second, AppTheme::monospacedFont(12), QString(), panel);
        value->setProperty("summaryLabel", summary[i].first);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(label, i, 0);
        rows->addWidget(value, i, 1);
    }
    panelLayout->addLayout(rows);

    if (m_asksForIP) {
        panelLayout->addWidget(divider(panel));
        panelLayout->addWidget(
            plainLabel(tr("IP for this Mac at this site"), AppTheme::calloutFont(QFont::DemiBold), QString(), panel));
        auto *ipRow = new QHBoxLayout;
        ipRow->setSpacing(10);
        m_address = new FormField(tr("IP address"), tr("IP address"), 5, panel);
        m_subnetMask = new FormField(tr("Subnet mask"), tr("Subnet mask"), 5, panel);
        m_router = new FormField(tr("Router"), tr("Router"), 5, panel);
        m_address->setText(initialIP->address);
        m_subnetMask->setText(initialIP->subnetMask);
        m_router->setText(initialIP->router);
        for (FormField *field : {m_address, m_subnetMask, m_router}) {
            ipRow->addWidget(field);
            // Each keystroke reruns validation, so Save and the problem text follow the typing.
            connect(field, &FormField::textEdited, this, &SaveToSiteSheet::render);
        }
        panelLayout->addLayout(ipRow);
        m_ipProblem = new IconLabel(QStringLiteral("exclamationmark.circle"), QString(), AppTheme::captionFont(), panel);
        m_ipProblem->setObjectName(QStringLiteral("ipProblem"));
        m_ipProblem->setTone(QStringLiteral("orange"));
        panelLayout->addWidget(m_ipProblem);
        m_ipHint = plainLabel(tr("Review & Apply on the Sites page sets Wi-Fi or Ethernet to this address. Filled in "
                                 "from this scan; change it if this address was handed out by DHCP."),
                              AppTheme::captionFont(), QStringLiteral("muted"), panel);
        m_ipHint->setObjectName(QStringLiteral("ipHint"));
        m_ipHint->setWordWrap(true);
        panelLayout->addWidget(m_ipHint);
    }
    layout->addWidget(panel);

    m_saveError = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::captionFont(), this);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setTone(QStringLiteral("red"));
    m_saveError->setWordWrap(true);
    // Hidden until save reports a failure.
    m_saveError->hide();
    layout->addWidget(m_saveError);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(tr("Save Site"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("prominent", true);
    // Return saves: saving changes no network setting.
    m_save->setDefault(true);
    m_cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SaveToSiteSheet::save);
    // "New site" carries no item data, so an invalid QVariant means no site is selected. The save
    // error is cleared because it concerned the previous choice.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_picker->itemData(index);
        m_selectedSiteID = id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt;
        showSaveError(std::nullopt);
        render();
    });
    for (FormField *field : {m_name, m_location})
        connect(field, &FormField::textEdited, this, &SaveToSiteSheet::render);

    rebuildPicker();
    render();
}

void SaveToSiteSheet::setSites(const QList<SiteProfile> &sites)
{
    // An identical list leaves the picker and the current choice untouched.
    if (sites == m_sites)
        return;
    m_sites = sites;
    rebuildPicker();
    render();
}

std::optional<SiteProfile> SaveToSiteSheet::selectedSite() const
{
    if (!m_selectedSiteID)
        return std::nullopt;
    // An id no longer in m_sites reads as no selection, so the dialog falls back to a new site.
    for (const SiteProfile &profile : m_sites) {
        if (profile.id == *m_selectedSiteID)
            return profile;
    }
    return std::nullopt;
}

QString SaveToSiteSheet::normalized(const QString &text)
{
    return sites::normalizedName(text);
}

std::optional<SiteProfile> SaveToSiteSheet::existingSiteForTypedName() const
{
    // Only a new site can collide with a stored one by name.
    if (selectedSite())
        return std::nullopt;
    const QString typed = m_name->text().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // The store's own rule decides which record a save updates, so the note
    // names exactly that record (also for a name of punctuation only, and
    // for a network label that is "Main network" in other letters).
    const QString key = sites::networkKey(typed, mainNetwork);
    for (const SiteProfile &profile : m_sites) {
        if (profile.networkKey() == key)
            return profile;
    }
    return std::nullopt;
}

std::optional<QString> SaveToSiteSheet::ipProblem() const
{
    if (!m_asksForIP)
        return std::nullopt;
    return NetworkConfigurator::staticIPProblem(m_address->text(), m_subnetMask->text(), m_router->text());
}

QString SaveToSiteSheet::label(const SiteProfile &profile) const
{
    // Names are compared case-insensitively, and the count includes the profile itself. When two
    // sites share a name, sameName is 2, so both entries get " · " followed by their network
    // label.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int sameName = 0;
    for (const SiteProfile &other : m_sites)
        sameName += collator.compare(other.name, profile.name) == 0;
    if (sameName < 2)
        return profile.name;
    return profile.name + QStringLiteral(" \u00b7 ") + profile.networkLabel();
}

void SaveToSiteSheet::rebuildPicker()
{
    // Blocking signals keeps the clear and refill from reaching any connected slot.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    m_picker->addItem(tr("New site"));
    // When sites exist, the separator occupies index 1, so the site entries start at index 2;
    // findData still locates them by id.
    if (!m_sites.isEmpty())
        m_picker->insertSeparator(1);
    for (const SiteProfile &profile : m_sites)
        m_picker->addItem(label(profile), profile.id);
    const std::optional<SiteProfile> selected = selectedSite();
    // If the chosen site has vanished, the picker falls back to "New site" at index 0.
    m_picker->setCurrentIndex(selected ? m_picker->findData(selected->id) : 0);
}

void SaveToSiteSheet::render()
{
    const std::optional<SiteProfile> selected = selectedSite();
    m_newSiteFields->setVisible(!selected);
    std::optional<QString> note;
    if (selected) {
        // The note names the record this save will update and the value in m_replaces.
        note = tr("Updates %1 and replaces %2.").arg(selected->name, m_replaces);
    } else if (const std::optional<SiteProfile> existing = existingSiteForTypedName()) {
        note = tr("%1 already exists. Saving updates it and replaces %2.").arg(existing->name, m_replaces);
    }
    m_note->setVisible(note.has_value());
    m_note->setText(note.value_or(QString()));

    const std::optional<QString> problem = ipProblem();
    if (m_asksForIP) {
        m_ipProblem->setVisible(problem.has_value());
        m_ipProblem->setText(problem.value_or(QString()));
        m_ipHint->setVisible(!problem);
    }
    // Save is disabled for a new site whose trimmed name is blank, and for any IP problem; a
    // chosen site needs no typed name.
    m_save->setEnabled(!((!selected && m_name->text().trimmed().isEmpty()) || problem));
    // Rows appear and disappear above, so the fixed-width dialog refits its height.
    adjustSize();
}

void SaveToSiteSheet::showSaveError(const std::optional<QString> &message)
{
    m_saveError->setVisible(message.has_value());
    m_saveError->setText(message.value_or(QString()));
}

void SaveToSiteSheet::save()
{
    // Repeats the render rule, so a save triggered while disabled, or with no action set, does
    // nothing.
    if (!m_save->isEnabled() || !m_saveAction)
        return;
    std::optional<SiteIPSettings> ip;
    if (m_asksForIP)
        ip = SiteIPSettings{m_address->text(), m_subnetMask->text(), m_router->text()};
    const std::optional<SiteProfile> selected = selectedSite();
    // An existing site is saved under its own name and network label with no location. A new site
    // uses the trimmed typed name, mainNetwork and the trimmed location if there is one.
    const SiteStore::Outcome outcome = selected
        ? m_saveAction(selected->name, selected->networkLabel(), std::nullopt, ip)
        : m_saveAction(m_name->text().trimmed(), mainNetwork, trimmedOrNone(m_location->text()), ip);
    switch (outcome) {
    // The dialog is not closed here on any outcome; a persisted save only clears the error line.
    case SiteStore::Outcome::persisted:
        showSaveError(std::nullopt);
        break;
    case SiteStore::Outcome::persistFailed:
        showSaveError(SiteStore::persistFailureText());
        break;
    // unchanged means nothing was stored, and the message depends on whether a site was chosen or
    // a name typed.
    case SiteStore::Outcome::unchanged:
        showSaveError(selected ? tr("Nothing was saved: the chosen site has no name. Choose another site or type a "
                                    "new site name.")
                               : tr("Nothing was saved: enter a site name."));
        break;
    }
}
