#pragma once

#include <QByteArray>

// One end of the app-helper socket pair: whole lines out, whole lines in.
// Both descriptors must be sockets.
// Interrupted calls are retried; a closed peer ends the stream, and so does a
// line longer than the limit (the peer is not speaking our protocol).
class LineChannel {
public:
    explicit LineChannel(int readFd = -1, int writeFd = -1, qsizetype maxLineLength = 4096)
        : m_readFd(readFd), m_writeFd(writeFd), m_maxLineLength(maxLineLength)
    {
    }

    void setDescriptors(int readFd, int writeFd)
    {
        m_readFd = readFd;
        m_writeFd = writeFd;
        m_buffered.clear();
    }
    // The next line without its line end; false at end of stream, on error,
    // or once a line runs past the limit.
    bool readLine(QByteArray &line);
    // Writes all of data; false when the peer is gone.
    bool writeAll(const QByteArray &data);

private:
    int m_readFd;
    int m_writeFd;
    qsizetype m_maxLineLength;
    QByteArray m_buffered;
};
