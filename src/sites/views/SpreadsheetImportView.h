#pragma once

#include "platform/FilePanel.h"
#include "sites/ImportMapping.h"
#include "sites/SpreadsheetReader.h"

#include <QDialog>
#include <QList>

#include <memory>

class ImportColumnChoicesModel;
class ImportPreviewModel;
class ImportTableListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class SiteStore;
class SpreadsheetImportSession;

// The sheet that adds networks to the site store from .xlsx and .csv
// spreadsheets: choose files, adjust each table's default site name and
// column matching, preview the networks and import the new ones. It saves
// nothing but those networks, and never overwrites a saved one.
//
// The Sites workspace opens it from its Import menu with present(), handing
// in its own store and the file panel of the app's environment.
class SpreadsheetImportView : public QDialog {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<platform::FilePanel> filePanel;
        std::shared_ptr<const SpreadsheetReader> reader = std::make_shared<SpreadsheetReader>();
    };

    SpreadsheetImportView(SiteStore *store, Services services, QWidget *parent = nullptr);
    ~SpreadsheetImportView() override;

    // Opens a fresh sheet over the presenter, window-modal; it deletes itself
    // once closed.
    static SpreadsheetImportView *present(QWidget *presenter, SiteStore *store, Services services);

    SpreadsheetImportSession *session() const { return m_session; }
    // The file choice behind "Choose files…".
    void chooseFiles();

private:
    QWidget *buildHeader();
    QWidget *buildFileRow();
    QWidget *buildEmptyState();
    QWidget *buildWorkArea();
    QWidget *buildMappingGrid(QWidget *parent);
    QWidget *buildFooter();

    void renderMessages();
    void renderReading();
    void renderTables();
    void renderSelection();
    void renderPreview();

    SpreadsheetImportSession *m_session = nullptr;
    Services m_services;
    ImportTableListModel *m_tableModel = nullptr;
    ImportColumnChoicesModel *m_choicesModel = nullptr;
    ImportPreviewModel *m_previewModel = nullptr;

    QPushButton *m_chooseButton = nullptr;
    QLabel *m_readingLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QStackedWidget *m_body = nullptr;
    QListView *m_tableList = nullptr;
    QWidget *m_matching = nullptr;
    QLabel *m_matchingHeading = nullptr;
    QLineEdit *m_fallbackField = nullptr;
    QList<QPair<int ImportMapping::*, QComboBox *>> m_pickers;
    QLabel *m_previewHeading = nullptr;
    QLabel *m_skippedLabel = nullptr;
    QLabel *m_existingLabel = nullptr;
    QListView *m_previewList = nullptr;
    QWidget *m_footer = nullptr;
    QPushButton *m_importButton = nullptr;
};
