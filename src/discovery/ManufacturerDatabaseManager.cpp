/*
 * Keeps three registry files in a folder and loads them into the shared vendor table. download
 * starts a chain of transfers: fetch requests one source, readyRead appends its body up to one
 * byte past the size limit, and transferFinished checks status, abort reason, error and content
 * before fetching the next source or handing all three bodies to finishDownload. finishDownload
 * writes the files together and reloads them from disk. Two single-shot timers abort a stalled
 * transfer or one past the overall deadline, and abortTransfer records why so transferFinished can
 * report it. fail drops the pending bodies and leaves the loaded table and installed state as they
 * were.
 */
#include "discovery/ManufacturerDatabaseManager.h"

#include "platform/AtomicFiles.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace {

// An installed registry as text: none when it is missing, unreadable,
// larger than any download may be, or not UTF-8.
std::optional<QString> readInstalled(const QString &path, qint64 maximumBytes)
{
    QFile file(path);
    // The size is checked before reading so an oversized file is refused without loading it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return std::nullopt;
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maximumBytes)
        return std::nullopt;
    return platform::text::decodeUtf8(bytes);
}

} // namespace

const QList<ManufacturerDatabaseManager::Source> &ManufacturerDatabaseManager::sources()
{
    static const QList<Source> list{
        {QStringLiteral("oui.csv"), 6, QStringLiteral("/oui/oui.csv")},
        {QStringLiteral("mam.csv"), 7, QStringLiteral("/oui28/mam.csv")},
        {QStringLiteral("oui36.csv"), 9, QStringLiteral("/oui36/oui36.csv")},
    };
    return list;
}

QUrl ManufacturerDatabaseManager::defaultRegistry()
{
    return QUrl(QStringLiteral("https://standards-oui.ieee.org"));
}

QString ManufacturerDatabaseManager::defaultFolder(const QString &applicationSupport)
{
    return QDir(applicationSupport).filePath(QStringLiteral("Corvane/Manufacturer Database"));
}

ManufacturerDatabaseManager::ManufacturerDatabaseManager(std::shared_ptr<VendorDatabase> vendors, QString folder,
                                                         QUrl registry, Limits limits, QObject *parent)
    : QObject(parent), m_vendors(std::move(vendors)), m_folder(std::move(folder)), m_registry(std::move(registry)),
      m_limits(limits), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed only when they keep the same or a safer scheme, so an https request
    // is never redirected to plain http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_idleTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    // Both timers end the transfer with the same timed-out reason.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { abortTransfer(Abort::timedOut); });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { abortTransfer(Abort::timedOut); });
    loadInstalledDatabase();
}

ManufacturerDatabaseManager::~ManufacturerDatabaseManager()
{
    // The reply can outlive this object for a moment; disconnecting keeps its finished and data
    // signals from reaching handlers of a half-destroyed manager.
    if (m_reply)
        m_reply->disconnect(this);
}

bool ManufacturerDatabaseManager::isRegistry(const QByteArray &body, int prefixLength)
{
    const std::optional<QString> text = platform::text::decodeUtf8(body);
    // The body must decode as UTF-8 and yield at least one assignment of the source's prefix
    // length.
    return text && !VendorDatabase::values(*text, prefixLength).isEmpty();
}

void ManufacturerDatabaseManager::loadInstalledDatabase()
{
    QList<VendorDatabase::Registry> registries;
    std::optional<QDateTime> newest;
    for (const Source &source : sources()) {
        const QString path = QDir(m_folder).filePath(source.filename);
        const std::optional<QString> text = readInstalled(path, m_limits.maximumFileBytes);
        if (!text)
            continue;
        registries.append({*text, source.prefixLength});
        const QDateTime modified = QFileInfo(path).lastModified();
        // updatedAt is the newest modification time among the installed files.
        if (modified.isValid() && (!newest || modified > *newest))
            newest = modified;
    }
    // All three registries or none.
    if (registries.size() < sources().size()) {
        // A partial set also clears any table loaded before, e.g. two of three files found leaves
        // zero assignments and not installed.
        m_vendors->replace({});
        setState(false, std::nullopt, 0);
        return;
    }
    m_vendors->replace(registries);
    const int count = m_vendors->count();
    // Three files that hold no assignments between them still count as not installed.
    setState(count > 0, newest, count);
}

void ManufacturerDatabaseManager::setState(bool installed, std::optional<QDateTime> updatedAt, int count)
{
    m_isInstalled = installed;
    m_updatedAt = std::move(updatedAt);
    m_assignmentCount = count;
}

void ManufacturerDatabaseManager::download()
{
    // A second call during a download is ignored; the running chain goes on.
    if (m_isDownloading)
        return;
    m_isDownloading = true;
    m_errorMessage.reset();
    m_accepted.clear();
    // The deadline covers all three files together, so it starts once here, not in fetch.
    m_deadlineTimer.start(m_limits.deadline);
    emit changed();
    fetch(0);
}

void ManufacturerDatabaseManager::fetch(int index)
{
    const Source &source = sources().at(index);
    m_index = index;
    m_body.clear();
    // Each file starts with an empty body and no abort reason.
    m_abort = Abort::none;

    QUrl url = m_registry;
    // setPath replaces any path of m_registry while keeping its scheme, host and port.
    url.setPath(source.path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // The cache is neither read nor written, so each download reaches the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_reply = m_network->get(request);
    // The handlers compare against this captured reply, so late signals from a reply that is no
    // longer current do nothing.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_reply)
            return;
        m_idleTimer.start(m_limits.idleTimeout);
        // Read no further than one byte past the limit.
        m_body += reply->read(m_limits.maximumFileBytes + 1 - m_body.size());
        if (m_body.size() > m_limits.maximumFileBytes)
            abortTransfer(Abort::tooLarge);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply == m_reply)
            m_idleTimer.start(m_limits.idleTimeout);
    });
    connect(reply, &QNetworkReply::finished, this, &ManufacturerDatabaseManager::transferFinished);
    // Started before any data arrives, so a server that never answers still times out.
    m_idleTimer.start(m_limits.idleTimeout);
}

void ManufacturerDatabaseManager::abortTransfer(Abort reason)
{
    if (!m_reply)
        return;
    m_abort = reason;
    m_reply->abort(); // finishes the reply, which reports the reason
}

void ManufacturerDatabaseManager::transferFinished()
{
    // Only the current reply is handled; a finished signal from a replaced reply is dropped.
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    m_reply = nullptr;
    m_idleTimer.stop();
    reply->deleteLater();
    // Bytes readyRead did not take are read here, under the same limit, unless the transfer was
    // already aborted.
    if (m_abort == Abort::none && reply->bytesAvailable() > 0) {
        m_body += reply->read(m_limits.maximumFileBytes + 1 - m_body.size());
        if (m_body.size() > m_limits.maximumFileBytes)
            m_abort = Abort::tooLarge;
    }

    // The server's status decides first: a page that is not the registry is
    // an invalid database whatever happened to the transfer after it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return fail(invalidDownloadMessage);
    // Then anything that cut the transfer short: a body that did not arrive
    // in full must not be checked as if it had.
    if (m_abort == Abort::timedOut)
        return fail(timedOutMessage);
    if (m_abort == Abort::tooLarge)
        return fail(tooLargeMessage);
    // Network errors not caused by this object's own abort report the reply's own message.
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    // A reply without an HTTP status is refused before its body is checked.
    if (!status.isValid())
        return fail(invalidDownloadMessage);

    if (!isRegistry(m_body, sources().at(m_index).prefixLength))
        return fail(invalidDownloadMessage);
    // The body moves into m_accepted and m_body is left empty, so m_accepted holds the bodies in
    // source order.
    m_accepted.append(std::exchange(m_body, {}));

    // Sources are fetched strictly one after another; the next starts only after this one is
    // accepted.
    if (m_index + 1 < sources().size())
        return fetch(m_index + 1);
    finishDownload();
}

void ManufacturerDatabaseManager::finishDownload()
{
    m_deadlineTimer.stop();
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("The folder “%1” couldn’t be created.").arg(QFileInfo(m_folder).fileName()));
    QList<platform::FileContents> files;
    for (qsizetype i = 0; i < sources().size(); ++i)
        files.append({QDir(m_folder).filePath(sources().at(i).filename), m_accepted.at(i)});
    m_accepted.clear();
    // replaceFiles returns a message when the files could not be written; the loaded table then
    // stays as it was.
    if (const std::optional<QString> problem = platform::replaceFiles(files))
        return fail(*problem);
    // Reloading from disk makes the state reflect the written files, including their modification
    // times.
    loadInstalledDatabase();
    m_isDownloading = false;
    emit changed();
}

void ManufacturerDatabaseManager::fail(const QString &message)
{
    // Nothing is loaded: the table and the installed state stay as they were.
    m_deadlineTimer.stop();
    m_idleTimer.stop();
    m_accepted.clear();
    m_body.clear();
    m_errorMessage = message;
    m_isDownloading = false;
    emit changed();
}

void ManufacturerDatabaseManager::deleteDatabase()
{
    // Files that are already missing are skipped without error.
    for (const Source &source : sources())
        QFile::remove(QDir(m_folder).filePath(source.filename));
    m_vendors->replace({});
    setState(false, std::nullopt, 0);
    m_errorMessage.reset();
    emit changed();
}
