/*
 * Builds the modal site editor sheet and keeps it in step with a SiteEditorForm that holds the
 * values and rules. Every edit copies all fields into the form through readFields. render then
 * refreshes the help text, the IP section's visibility, the active-service line, the address
 * problem and the primary button's enabled state. The active service is looked up through the
 * ServiceLookup when the sheet opens, when the connection kind changes and again at save. Saving
 * hands the form's record to the save action and shows an alert when the store reports the outcome
 * as unchanged.
 */
#include "sites-workspace/views/SiteEditor.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/SegmentedControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A button shows "&" as itself, not as a shortcut mark.
QString buttonTitle(QString text)
{
    // "Save & Review" becomes "Save && Review", which the button draws with a single ampersand.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

FormField *editorField(const QString &title, const QString &placeholder, const QString &text, QWidget *parent)
{
    auto *field = new FormField(title, placeholder, 5, parent);
    static const QStringList addressTitles = {QStringLiteral("IP address"), QStringLiteral("Subnet mask"),
                                              QStringLiteral("Router"), QStringLiteral("DNS servers (optional)")};
    // The four address fields keep the field's own font and the others switch to the body font.
    // The match uses untranslated titles, which the constructor passes for just these four fields.
    if (!addressTitles.contains(title))
        field->edit()->setFont(AppTheme::bodyFont());
    field->setText(text);
    return field;
}

QHBoxLayout *pair(FormField *first, FormField *second)
{
    auto *row = new QHBoxLayout;
    // No margins, so a pair lines up with single fields in the same column; the two halves stretch
    // equally.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

} // namespace

SiteEditor::SiteEditor(const SiteProfile &site, ServiceLookup lookup, bool isNew, bool isAddingIPProfile,
                       const std::optional<QString> &suggestedAddress, bool continuesToReview, SaveAction save,
                       Clock clock, QWidget *parent)
    : QDialog(parent), m_form(site, isNew, isAddingIPProfile, suggestedAddress, continuesToReview),
      m_lookup(std::move(lookup)), m_save(std::move(save)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    setObjectName(QStringLiteral("siteEditor"));
    setWindowTitle(m_form.title());
    // Window-modal, so the sheet blocks only its parent window.
    setWindowModality(Qt::WindowModal);
    setModal(true);
    // The width is fixed; only the height changes, through fitHeight.
    setFixedWidth(620);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    m_title = new IconLabel(m_form.titleSymbol(), m_form.title(), AppTheme::title2Font(), this);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    layout->addWidget(m_title);
    m_help = plainLabel(QString(), AppTheme::bodyFont(), QStringLiteral("muted"), this);
    m_help->setObjectName(QStringLiteral("editorHelp"));
    m_help->setWordWrap(true);
    layout->addWidget(m_help);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("editorPanel"));
    panel->setProperty("surface", QStringLiteral("reviewBox"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(14);

    m_name = editorField(tr("Site name"), tr("e.g. Harbour Hall"), m_form.name, panel);
    m_name->setObjectName(QStringLiteral("siteName"));
    m_location = editorField(tr("Location (optional)"), tr("e.g. London"), m_form.location, panel);
    m_location->setObjectName(QStringLiteral("siteLocation"));
    rows->addLayout(pair(m_name, m_location));

    m_branchAreaRow = new QWidget(panel);
    m_branch = editorField(tr("Branch"), QString(), m_form.branch, m_branchAreaRow);
    m_area = editorField(tr("Area"), QString(), m_form.area, m_branchAreaRow);
    m_branchAreaRow->setLayout(pair(m_branch, m_area));
    // Visibility is decided once from the record as opened, and render does not change it.
    m_branchAreaRow->setVisible(m_form.showsBranchAndArea());
    rows->addWidget(m_branchAreaRow);

    m_networkName = editorField(tr("Network name"), tr("Main network"), m_form.networkName, panel);
    m_networkName->setObjectName(QStringLiteral("networkName"));
    // Like the branch row, fixed at opening and never changed by render.
    m_networkName->setVisible(m_form.showsNetworkName());
    rows->addWidget(m_networkName);

    m_addStaticIP = new QPushButton(tr("Add Static IP Settings"), panel);
    m_addStaticIP->setObjectName(QStringLiteral("addStaticIPButton"));
    // Off, so pressing Return in a field never triggers this button.
    m_addStaticIP->setAutoDefault(false);
    m_addStaticIP->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rows->addWidget(m_addStaticIP);

    m_ipSection = new QWidget(panel);
    m_ipSection->setObjectName(QStringLiteral("ipSection"));
    auto *section = new QVBoxLayout(m_ipSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(14);
    auto *connection = new QVBoxLayout;
    connection->setSpacing(7);
    connection->addWidget(plainLabel(tr("Connection type"), AppTheme::captionFont(), QStringLiteral("muted"), m_ipSection));
    QStringList kinds;
    for (SiteConnectionKind kind : allSiteConnectionKinds())
        kinds.append(rawValue(kind));
    m_kind = new SegmentedControl(kinds, m_ipSection);
    m_kind->setAccessibleName(tr("Connection type"));
    // The form's kind is found by its position in allSiteConnectionKinds, which is also the order
    // of the segments.
    m_kind->setCurrentIndex(int(allSiteConnectionKinds().indexOf(m_form.connectionKind)));
    connection->addWidget(m_kind);
    m_serviceLine = new IconLabel(QString(), QString(), AppTheme::captionFont(), m_ipSection);
    m_serviceLine->setObjectName(QStringLiteral("serviceLine"));
    connection->addWidget(m_serviceLine);
    section->addLayout(connection);
    // Untranslated titles, which editorField matches so these fields keep the address font.
    m_address = editorField(QStringLiteral("IP address"), QStringLiteral("192.168.1.50"), m_form.address, m_ipSection);
    m_subnetMask = editorField(QStringLiteral("Subnet mask"), QStringLiteral("255.255.255.0"), m_form.subnetMask,
                               m_ipSection);
    section->addLayout(pair(m_address, m_subnetMask));
    m_router = editorField(QStringLiteral("Router"), QStringLiteral("0.0.0.0"), m_form.router, m_ipSection);
    section->addWidget(m_router);
    m_dns = editorField(QStringLiteral("DNS servers (optional)"), QStringLiteral("1.1.1.1, 8.8.8.8"), m_form.dnsServers,
                        m_ipSection);
    section->addWidget(m_dns);
    m_problem = new IconLabel(QStringLiteral("exclamationmark.circle"), QString(), AppTheme::captionFont(), m_ipSection);
    m_problem->setObjectName(QStringLiteral("ipProblem"));
    m_problem->setTone(QStringLiteral("orange"));
    section->addWidget(m_problem);
    rows->addWidget(m_ipSection);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Escapes the ampersand, because "Save & Review" would otherwise turn into a shortcut mark.
    m_primary = new QPushButton(buttonTitle(m_form.primaryTitle()), this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setProperty("prominent", true);
    // No keyboard shortcut on either button: Return neither saves nor cancels.
    for (QPushButton *button : {m_cancel, m_primary}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_primary);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QPushButton::clicked, this, &SiteEditor::saveChanges);
    // Opening the IP section only sets the form flag; render then swaps the button for the section
    // and checks validity again.
    connect(m_addStaticIP, &QPushButton::clicked, this, [this] {
        m_form.configureIPProfile = true;
        render();
    });
    connect(m_kind, &SegmentedControl::activated, this, [this](int index) {
        // An index outside the kind list falls back to Wi-Fi.
        chooseKind(allSiteConnectionKinds().value(index, SiteConnectionKind::wiFi));
    });
    // A keystroke in any field reads all nine back into the form, so the form never holds a mix of
    // old and new values.
    for (FormField *field : {m_name, m_location, m_branch, m_area, m_networkName, m_address, m_subnetMask, m_router, m_dns})
        connect(field, &FormField::textEdited, this, [this] {
            readFields();
            render();
        });

    // Looked up before the first render, so the service line is filled when the sheet appears.
    findActiveService();
    render();
}

void SiteEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Resized again once shown, when the layout has its real sizes.
    fitHeight();
}

void SiteEditor::readFields()
{
    m_form.name = m_name->text();
    m_form.location = m_location->text();
    m_form.branch = m_branch->text();
    m_form.area = m_area->text();
    m_form.networkName = m_networkName->text();
    m_form.address = m_address->text();
    m_form.subnetMask = m_subnetMask->text();
    m_form.router = m_router->text();
    m_form.dnsServers = m_dns->text();
}

void SiteEditor::chooseKind(SiteConnectionKind kind)
{
    // Choosing the current kind again does nothing, so no extra service lookup runs.
    if (kind == m_form.connectionKind)
        return;
    m_form.connectionKind = kind;
    findActiveService();
    render();
}

void SiteEditor::findActiveService()
{
    m_activeService = m_lookup.activeService(m_form.connectionKind);
}

void SiteEditor::render()
{
    m_help->setText(m_form.helpText());
    // The button and the IP section are never visible at the same time.
    m_addStaticIP->setVisible(!m_form.configureIPProfile);
    m_ipSection->setVisible(m_form.configureIPProfile);

    const SiteEditorForm::ServiceLine line = m_form.serviceLine(m_activeService, m_lookup.interfaces);
    m_serviceLine->setSymbol(line.symbol);
    m_serviceLine->setText(line.text);
    m_serviceLine->setTone(line.found ? QStringLiteral("green") : QStringLiteral("orange"));

    const std::optional<QString> problem = m_form.ipProblem();
    m_problem->setVisible(problem.has_value());
    m_problem->setText(problem.value_or(QString()));
    // The primary button is enabled only while the form is valid, and saveChanges checks validity
    // again anyway.
    m_primary->setEnabled(m_form.isValid());
    fitHeight();
}

void SiteEditor::fitHeight()
{
    // Rows come and go: the sheet's height follows them at once.
    layout()->invalidate();
    layout()->activate();
    adjustSize();
}

void SiteEditor::saveChanges()
{
    // Reads the fields first, so the check and the record use the latest text even if no edit
    // signal arrived.
    readFields();
    if (!m_form.isValid())
        return;
    // The service is looked up again now: the link may have come or gone.
    if (m_form.configureIPProfile)
        findActiveService();
    // No service is passed while the IP section is closed, and record does not use one then.
    const std::optional<NetworkService> service = m_form.configureIPProfile ? m_activeService : std::nullopt;
    const SiteStore::Outcome outcome = m_save(m_form.record(service, m_clock()));
    // An unchanged outcome means a site with this name already exists; any other outcome
    // re-renders the sheet, which stays open.
    if (outcome == SiteStore::Outcome::unchanged)
        showAlert();
    else
        render();
}

void SiteEditor::showAlert()
{
    // Returns without opening another alert when m_alert is already set.
    if (m_alert)
        return;
    m_alert = new QMessageBox(QMessageBox::Warning, tr("This site already exists"), tr("This site already exists"),
                              QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("siteExistsAlert"));
    m_alert->setInformativeText(
        tr("Another site already uses this name. Choose a different site name, or edit the existing site instead."));
    // Plain-text format, so the texts are shown exactly as written.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and shows the box window-modal, so saveChanges does not wait for the
    // user.
    m_alert->open();
}
