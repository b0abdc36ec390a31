#pragma once

#include "sites-workspace/ActiveService.h"
#include "sites-workspace/SiteEditorForm.h"
#include "sites/SiteStore.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QMessageBox>

#include <functional>
#include <optional>

class FormField;
class IconLabel;
class QLabel;
class QPushButton;
class SegmentedControl;

// The sheet that creates a site, edits one saved network, or adds its
// static address for this Mac. It stores nothing and changes no setting:
// saving builds the record and hands it to the opener's save action, which
// answers with the store's outcome; a refused record ("unchanged") shows
// "This site already exists" and keeps the sheet open. The opener closes
// the sheet after a save it accepted.
//
// Which service the record names comes from the one active-service lookup
// Review & Apply uses; its link test runs when the sheet opens, when the
// connection type changes and on save, never per keystroke.
class SiteEditor : public QDialog {
    Q_OBJECT
public:
    using SaveAction = std::function<SiteStore::Outcome(const SiteProfile &)>;
    using Clock = std::function<QDateTime()>;

    SiteEditor(const SiteProfile &site, ServiceLookup lookup, bool isNew, bool isAddingIPProfile,
               const std::optional<QString> &suggestedAddress, bool continuesToReview, SaveAction save,
               Clock clock = {}, QWidget *parent = nullptr);

    const SiteEditorForm &form() const { return m_form; }
    const std::optional<NetworkService> &activeService() const { return m_activeService; }

    IconLabel *titleLabel() const { return m_title; }
    QLabel *helpLabel() const { return m_help; }
    FormField *nameField() const { return m_name; }
    FormField *locationField() const { return m_location; }
    QWidget *branchAreaRow() const { return m_branchAreaRow; }
    FormField *branchField() const { return m_branch; }
    FormField *areaField() const { return m_area; }
    FormField *networkNameField() const { return m_networkName; }
    QPushButton *addStaticIPButton() const { return m_addStaticIP; }
    QWidget *ipSection() const { return m_ipSection; }
    SegmentedControl *kindControl() const { return m_kind; }
    IconLabel *serviceLine() const { return m_serviceLine; }
    FormField *addressField() const { return m_address; }
    FormField *subnetMaskField() const { return m_subnetMask; }
    FormField *routerField() const { return m_router; }
    FormField *dnsField() const { return m_dns; }
    IconLabel *problemLine() const { return m_problem; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *primaryButton() const { return m_primary; }
    // "This site already exists", while it shows.
    QMessageBox *alert() const { return m_alert; }

    void saveChanges();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readFields();
    void chooseKind(SiteConnectionKind kind);
    void findActiveService();
    void render();
    void fitHeight();
    void showAlert();

    SiteEditorForm m_form;
    ServiceLookup m_lookup;
    SaveAction m_save;
    Clock m_clock;
    std::optional<NetworkService> m_activeService;

    IconLabel *m_title = nullptr;
    QLabel *m_help = nullptr;
    FormField *m_name = nullptr;
    FormField *m_location = nullptr;
    QWidget *m_branchAreaRow = nullptr;
    FormField *m_branch = nullptr;
    FormField *m_area = nullptr;
    FormField *m_networkName = nullptr;
    QPushButton *m_addStaticIP = nullptr;
    QWidget *m_ipSection = nullptr;
    SegmentedControl *m_kind = nullptr;
    IconLabel *m_serviceLine = nullptr;
    FormField *m_address = nullptr;
    FormField *m_subnetMask = nullptr;
    FormField *m_router = nullptr;
    FormField *m_dns = nullptr;
    IconLabel *m_problem = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_primary = nullptr;
    QPointer<QMessageBox> m_alert;
};
