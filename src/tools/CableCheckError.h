#pragma once

#include <QString>

// The link check's error; its description is the sentence it carries.
struct CableCheckError {
    QString text;

    static CableCheckError message(const QString &text) { return {text}; }
    QString description() const { return text; }

    bool operator==(const CableCheckError &) const = default;
};
