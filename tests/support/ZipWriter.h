#pragma once

// A small zip writer for archives built at test time: stored and deflated
// entries, the encryption flag (the data itself is left plain), names
// written as given (duplicates allowed) and a junk prefix before the first
// entry.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <array>

namespace testzip {

inline quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Raw deflate: zlib's stream without its two-byte header and checksum.
inline QByteArray deflate(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9); // 4-byte length, then the zlib stream
    return zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
}

class ZipWriter {
public:
    enum class Method { stored, deflated };

    struct Entry {
        QByteArray name;
        QByteArray data;
        Method method = Method::deflated;
        bool encrypted = false;
    };

    ZipWriter &add(const QString &name, const QByteArray &data, Method method = Method::deflated)
    {
        m_entries.append({name.toUtf8(), data, method, false});
        return *this;
    }
    ZipWriter &addEncrypted(const QString &name, const QByteArray &data)
    {
        m_entries.append({name.toUtf8(), data, Method::stored, true});
        return *this;
    }
    // Name bytes exactly as given (they need not be UTF-8).
    ZipWriter &addRawName(const QByteArray &name, const QByteArray &data)
    {
        m_entries.append({name, data, Method::stored, false});
        return *this;
    }
    // Junk before the first entry. With offsetsIncludePrefix the directory
    // points past it (as a self-extracting archive does); without, the
    // offsets are those of the archive without the junk.
    ZipWriter &setPrefix(const QByteArray &junk, bool offsetsIncludePrefix)
    {
        m_prefix = junk;
        m_offsetsIncludePrefix = offsetsIncludePrefix;
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray out = m_prefix;
        QByteArray directory;
        const quint32 base = m_offsetsIncludePrefix ? 0 : quint32(m_prefix.size());
        for (const Entry &e : m_entries) {
            const QByteArray stored = e.method == Method::deflated ? deflate(e.data) : e.data;
            const quint16 flags = (e.encrypted ? 0x0001 : 0) | 0x0800; // encrypted; UTF-8 names
            const quint16 method = e.method == Method::deflated ? 8 : 0;
            const quint32 crc = crc32(e.data);
            const quint32 offset = quint32(out.size()) - base;

            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, flags);
            put16(out, method);
            put16(out, 0);      // 00:00
            put16(out, 0x5A21); // 2025-01-01
            put32(out, crc);
            put32(out, quint32(stored.size()));
            put32(out, quint32(e.data.size()));
            put16(out, quint16(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += stored;

            put32(directory, 0x02014b50);
            put16(directory, 0x031E); // made by: Unix, 3.0
            put16(directory, 20);
            put16(directory, flags);
            put16(directory, method);
            put16(directory, 0);
            put16(directory, 0x5A21);
            put32(directory, crc);
            put32(directory, quint32(stored.size()));
            put32(directory, quint32(e.data.size()));
            put16(directory, quint16(e.name.size()));
            put16(directory, 0); // extra
            put16(directory, 0); // comment
            put16(directory, 0); // disk
            put16(directory, 0); // internal attributes
            put32(directory, 0100644u << 16);
            put32(directory, offset);
            directory += e.name;
        }
        const quint32 directoryOffset = quint32(out.size()) - base;
        out += directory;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, quint16(m_entries.size()));
        put16(out, quint16(m_entries.size()));
        put32(out, quint32(directory.size()));
        put32(out, directoryOffset);
        put16(out, 0);
        return out;
    }

    bool write(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes()) >= 0 && file.flush();
    }

private:
    static void put16(QByteArray &out, quint16 value)
    {
        char b[2];
        qToLittleEndian(value, b);
        out.append(b, 2);
    }
    static void put32(QByteArray &out, quint32 value)
    {
        char b[4];
        qToLittleEndian(value, b);
        out.append(b, 4);
    }

    QList<Entry> m_entries;
    QByteArray m_prefix;
    bool m_offsetsIncludePrefix = true;
};

} // namespace testzip
