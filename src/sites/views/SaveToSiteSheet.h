#pragma once

#include "sites/SiteIPSettings.h"
#include "sites/SiteProfile.h"
#include "sites/SiteStore.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QUuid>

#include <functional>
#include <optional>

class FormField;
class IconLabel;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// Files what a workspace just produced under a site: pick a saved site
// network or name a new site (optionally with a location), read the
// caller's summary, and, when the caller passes initial IP settings, give
// this Mac's address there. The sheet stores nothing itself: "Save Site"
// hands the values to the caller's action, which saves and closes the sheet
// once the store has kept them. When the store did not keep them the sheet
// stays open and says so.
class SaveToSiteSheet : public QDialog {
    Q_OBJECT
public:
    using Summary = QList<QPair<QString, QString>>;
    using SaveAction = std::function<SiteStore::Outcome(const QString &name, const QString &networkName,
                                                        const std::optional<QString> &location,
                                                        const std::optional<SiteIPSettings> &ipSettings)>;

    SaveToSiteSheet(const QList<SiteProfile> &sites, const Summary &summary, const QString &replaces,
                    const std::optional<SiteIPSettings> &initialIP, SaveAction save, QWidget *parent = nullptr);

    // The presenter passes every change of the saved sites.
    void setSites(const QList<SiteProfile> &sites);

    bool asksForIP() const { return m_asksForIP; }
    std::optional<SiteProfile> selectedSite() const;
    std::optional<SiteProfile> existingSiteForTypedName() const;
    std::optional<QString> ipProblem() const;
    QString label(const SiteProfile &profile) const;
    static QString normalized(const QString &text);

    QComboBox *sitePicker() const { return m_picker; }
    FormField *nameField() const { return m_name; }
    FormField *locationField() const { return m_location; }
    FormField *addressField() const { return m_address; }
    FormField *subnetMaskField() const { return m_subnetMask; }
    FormField *routerField() const { return m_router; }
    IconLabel *siteNote() const { return m_note; }
    IconLabel *ipProblemLine() const { return m_ipProblem; }
    QLabel *ipHint() const { return m_ipHint; }
    IconLabel *saveErrorLine() const { return m_saveError; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Save Site": calls the save action once, when it is enabled.
    void save();

private:
    void rebuildPicker();
    void render();
    void showSaveError(const std::optional<QString> &message);

    QList<SiteProfile> m_sites;
    QString m_replaces;
    SaveAction m_saveAction;
    bool m_asksForIP;
    std::optional<QUuid> m_selectedSiteID;

    QComboBox *m_picker = nullptr;
    QWidget *m_newSiteFields = nullptr;
    FormField *m_name = nullptr;
    FormField *m_location = nullptr;
    IconLabel *m_note = nullptr;
    FormField *m_address = nullptr;
    FormField *m_subnetMask = nullptr;
    FormField *m_router = nullptr;
    IconLabel *m_ipProblem = nullptr;
    QLabel *m_ipHint = nullptr;
    IconLabel *m_saveError = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
