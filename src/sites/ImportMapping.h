#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which column of an import table feeds which field of a network: a
// zero-based column position, or -1 when the field is not mapped. Any
// number of fields may share a column.
struct ImportMapping {
    int site = -1;
    int network = -1;
    int location = -1;
    int branch = -1;
    int area = -1;
    int subnet = -1;
    int mask = -1;
    int gateway = -1;
    int deviceIP = -1;
    int hostname = -1;
    int mac = -1;
    int vendor = -1;

    ImportMapping() = default;
    // The automatic mapping: each field takes the leftmost header whose
    // normalised text is one of its keywords.
    explicit ImportMapping(const QStringList &headers);

    // One mappable field: its picker label and its keywords (normalised).
    struct Field {
        int ImportMapping::*member;
        QString label;
        QStringList keywords;
    };
    // In declaration order.
    static const QList<Field> &fields();
    // The mapping grid's order: four rows of three.
    static const QList<Field> &gridOrder();

    bool operator==(const ImportMapping &) const = default;
};
