#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <mutex>
#include <optional>

// Which organisation made a device, from the IEEE registries of MAC address
// blocks (24-, 28- and 36-bit assignments). The root view creates the one
// table and hands it to everything that looks up or reloads manufacturers;
// lookups come from background threads, reloads from the GUI thread. The
// table is rebuilt outside the lock and swapped in whole.
class VendorDatabase {
public:
    // The answer for a locally administered (randomised) address.
    static inline const QString privateAddressName = QStringLiteral("Private / randomised MAC");

    // The whole text of one registry CSV file and the number of hex digits
    // of its assignments (6, 7 or 9).
    struct Registry {
        QString text;
        int prefixLength = 0;
    };

    VendorDatabase() = default;
    VendorDatabase(const VendorDatabase &) = delete;
    VendorDatabase &operator=(const VendorDatabase &) = delete;

    // Parses every registry and puts the result in place of the whole table;
    // a later registry of the same prefix length replaces an earlier one.
    void replace(const QList<Registry> &registries);

    // Assignments held, over every prefix length.
    int count() const;

    // The organisation for "00:1A:2B:3C:4D:5E" (longest block first), the
    // private-address answer when the first octet has the locally
    // administered bit, or none.
    std::optional<QString> manufacturer(QStringView macAddress) const;

    // One registry's assignment table: the header line is dropped; of every
    // record with three fields or more, the second field (trimmed, upper case)
    // maps to the third (trimmed) when the former has exactly prefixLength
    // characters and the latter is not empty. Later records win.
    static QHash<QString, QString> values(QStringView text, int prefixLength);

    // One CSV line split at commas outside double quotes; a doubled quote
    // inside quotes is one quote, other quotes are dropped. Never empty.
    static QStringList csvFields(QStringView line);

private:
    // One prefix length's assignments. Hex prefixes (all real ones) are
    // kept as numbers, which hash quickly; anything else as text.
    struct Table {
        QHash<quint64, QString> hex;
        QHash<QString, QString> other;
        // The same reading as values(), straight into the two tables.
        static Table read(QStringView text, int prefixLength);
    };

    // The longest block of the key (the address without ":", upper case).
    std::optional<QString> lookup(QStringView key) const;

    mutable std::mutex m_lock;
    QHash<int, Table> m_manufacturers; // prefix length -> its assignments
};
