/*
 * Buffers reads from one descriptor and splits them at newlines, and writes whole byte arrays to
 * another descriptor with send.
 */
#include "network-config/LineChannel.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

bool LineChannel::readLine(QByteArray &line)
{
    for (;;) {
        const qsizetype end = m_buffered.indexOf('\n');
        // A line of exactly the limit is accepted: with the 4096 default, a newline at index 4096
        // passes. 4097 buffered bytes without a newline fail, and the buffer is discarded.
        if (end > m_maxLineLength || (end < 0 && m_buffered.size() > m_maxLineLength)) {
            m_buffered.clear();
            return false;
        }
        if (end >= 0) {
            line = m_buffered.left(end);
            m_buffered.remove(0, end + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t got = ::read(m_readFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed. Any partial line stays buffered.
        if (got <= 0)
            return false;
        m_buffered.append(chunk, got);
    }
}

// Loops over partial sends until all bytes are out. A send that writes nothing counts as failure.
bool LineChannel::writeAll(const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // A gone peer must fail the write, not raise SIGPIPE in the app.
        const ssize_t written
            = ::send(m_writeFd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
