#pragma once

// An HTTP server on 127.0.0.1 that plays the IEEE registry host for the
// manufacturer database: it serves Debian's ieee-data files under the
// registry's three paths, records every request it receives, and can answer
// a path badly instead (404, an HTML page, Latin-1 bytes, a body cut off,
// a stall, a trickle that never ends).

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace fakes {

class RegistryServer : public QObject {
public:
    enum class Answer {
        registry,  // 200 and the file, with its length
        notFound,  // 404 and a small page
        htmlPage,  // 200 and an HTML page
        latin1,    // 200 and the file with one name in Latin-1
        cutOff,    // the file's full length announced, a third sent, then closed
        stall,     // the file's full length announced, a little sent, then nothing
        trickle,   // the file sent one line every 20 ms, however long that takes
    };

    struct Request {
        QByteArray line;                               // "GET /oui/oui.csv HTTP/1.1"
        QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
    };

    static inline const QStringList paths{"/oui/oui.csv", "/oui28/mam.csv", "/oui36/oui36.csv"};

    explicit RegistryServer(const QString &folder = QStringLiteral("/usr/share/ieee-data"))
    {
        for (const QString &path : paths) {
            QFile file(folder + QLatin1Char('/') + path.section(QLatin1Char('/'), -1));
            if (file.open(QIODevice::ReadOnly))
                m_files.insert(path, file.readAll());
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    // http://127.0.0.1:<port>
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    void answer(const QString &path, Answer answer) { m_answers.insert(path, answer); }
    void answerAll(Answer answer)
    {
        for (const QString &path : paths)
            m_answers.insert(path, answer);
    }
    // What a path serves when answered in full.
    QByteArray file(const QString &path) const { return m_files.value(path); }
    void setFile(const QString &path, const QByteArray &bytes) { m_files.insert(path, bytes); }

    QList<Request> requests;

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            request.line = lines.value(0).trimmed();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            requests.append(request);
            respond(socket, QString::fromLatin1(request.line.split(' ').value(1)));
        });
    }

    static QByteArray head(int status, const QByteArray &reason, const QByteArray &type, qint64 length)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    }

    void respond(QTcpSocket *socket, const QString &path)
    {
        const QByteArray body = m_files.value(path);
        const Answer answer = m_files.contains(path) ? m_answers.value(path, Answer::registry) : Answer::notFound;
        const QByteArray csv = "text/csv";
        switch (answer) {
        case Answer::registry:
            socket->write(head(200, "OK", csv, body.size()) + body);
            socket->disconnectFromHost();
            break;
        case Answer::notFound: {
            const QByteArray page = "<html><body><h1>Not Found</h1></body></html>";
            socket->write(head(404, "Not Found", "text/html", page.size()) + page);
            socket->disconnectFromHost();
            break;
        }
        case Answer::htmlPage: {
            const QByteArray page = "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>\n"
                                    "<body><p>The registry is being updated, please try again later.</p></body></html>\n";
            socket->write(head(200, "OK", "text/html", page.size()) + page);
            socket->disconnectFromHost();
            break;
        }
        case Answer::latin1: {
            // A name in the second record with an accented letter written as
            // one Latin-1 byte, which is not UTF-8.
            QByteArray bytes = body;
            const qsizetype second = bytes.indexOf('\n') + 1;
            const qsizetype nameStart = bytes.indexOf(',', bytes.indexOf(',', second) + 1) + 1;
            bytes.insert(nameStart, "Soci\xE9t\xE9 ");
            socket->write(head(200, "OK", csv, bytes.size()) + bytes);
            socket->disconnectFromHost();
            break;
        }
        case Answer::cutOff:
            socket->write(head(200, "OK", csv, body.size()) + body.left(body.size() / 3));
            socket->disconnectFromHost();
            break;
        case Answer::stall:
            socket->write(head(200, "OK", csv, body.size()) + body.left(4096));
            break;
        case Answer::trickle: {
            socket->write(head(200, "OK", csv, body.size()));
            auto *timer = new QTimer(socket);
            QPointer<QTcpSocket> guard(socket);
            auto offset = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [guard, timer, offset, body] {
                const qsizetype end = body.indexOf('\n', *offset);
                const qsizetype next = end < 0 ? body.size() : end + 1;
                guard->write(body.mid(*offset, next - *offset));
                *offset = next;
                if (next >= body.size()) {
                    timer->stop();
                    guard->disconnectFromHost();
                }
            });
            timer->start(20);
            break;
        }
        }
    }

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QString, Answer> m_answers;
};

} // namespace fakes
