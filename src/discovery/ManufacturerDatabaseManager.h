#pragma once

#include "discovery/VendorDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Bounds of one registry download: the idle time after which a transfer
// that receives nothing is given up, the time all three files together may
// take, and the size of any one file.
struct ManufacturerDownloadLimits {
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(45);
    std::chrono::milliseconds deadline = std::chrono::minutes(10);
    qint64 maximumFileBytes = 64 * 1024 * 1024;
};

// The downloaded IEEE registries behind the manufacturer table: three CSV
// files kept in "<generic data>/Corvane/Manufacturer Database", loaded into
// the table at creation and after each download, downloaded and deleted on
// request. The files are all replaced together or not at all, so a failed
// download leaves the installed database as it was. Lives on the GUI
// thread, where its transfers run too.
class ManufacturerDatabaseManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY changed)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY changed)
    Q_PROPERTY(int assignmentCount READ assignmentCount NOTIFY changed)
public:
    static inline const QString userAgent = QStringLiteral("Sonvale/1.0 manufacturer database updater");
    static inline const QString invalidDownloadMessage = QStringLiteral(
        "IEEE returned an invalid manufacturer database. Try again when you have a stable internet connection.");
    static inline const QString timedOutMessage = QStringLiteral("The request timed out.");
    static inline const QString tooLargeMessage
        = QStringLiteral("The manufacturer database download was larger than expected and was stopped.");

    using Limits = ManufacturerDownloadLimits;

    // One registry: its file name, the hex digits of its assignments and its
    // path on the registry host.
    struct Source {
        QString filename;
        int prefixLength = 0;
        QString path;
    };
    static const QList<Source> &sources();

    // Whether a downloaded file is a registry of prefixLength-digit
    // assignments: UTF-8 text that holds at least one.
    static bool isRegistry(const QByteArray &body, int prefixLength);

    // The IEEE registry host.
    static QUrl defaultRegistry();
    // "Corvane/Manufacturer Database" in the user's generic data folder.
    static QString defaultFolder(const QString &applicationSupport);

    // Loads what is installed in folder into vendors. registry is the
    // scheme and host (and port) the three paths are fetched from.
    ManufacturerDatabaseManager(std::shared_ptr<VendorDatabase> vendors, QString folder,
                                QUrl registry = defaultRegistry(), Limits limits = {}, QObject *parent = nullptr);
    ~ManufacturerDatabaseManager() override;

    bool isInstalled() const { return m_isInstalled; }
    bool isDownloading() const { return m_isDownloading; }
    // Newest modification time of the installed files.
    const std::optional<QDateTime> &updatedAt() const { return m_updatedAt; }
    int assignmentCount() const { return m_assignmentCount; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QString &folder() const { return m_folder; }

    // Downloads the three registries one after another, checks them, then
    // installs and loads them. Does nothing while a download runs; returns
    // at once.
    void download();
    // Removes the installed files and empties the table. A running download
    // goes on.
    void deleteDatabase();

signals:
    void changed();

private:
    enum class Abort { none, timedOut, tooLarge };

    void loadInstalledDatabase();
    void fetch(int index);
    void transferFinished();
    void abortTransfer(Abort reason);
    void fail(const QString &message);
    void finishDownload();
    void setState(bool installed, std::optional<QDateTime> updatedAt, int count);

    std::shared_ptr<VendorDatabase> m_vendors;
    QString m_folder;
    QUrl m_registry;
    Limits m_limits;
    QNetworkAccessManager *m_network = nullptr;

    bool m_isInstalled = false;
    bool m_isDownloading = false;
    std::optional<QDateTime> m_updatedAt;
    int m_assignmentCount = 0;
    std::optional<QString> m_errorMessage;

    // The running download.
    QPointer<QNetworkReply> m_reply;
    int m_index = 0;
    QByteArray m_body;
    Abort m_abort = Abort::none;
    QList<QByteArray> m_accepted;
    QTimer m_idleTimer;
    QTimer m_deadlineTimer;
};
