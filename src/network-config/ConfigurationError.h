#pragma once

#include <QString>

// The configurator's error; its description is always the sentence it carries.
struct ConfigurationError {
    enum class Kind {
        message,       // a read failed or the pipeline refused a change
        authorization, // a privileged command could not be started
    };

    Kind kind = Kind::message;
    QString text;

    static ConfigurationError message(const QString &text) { return {Kind::message, text}; }
    static ConfigurationError authorization(const QString &text) { return {Kind::authorization, text}; }

    QString description() const { return text; }

    bool operator==(const ConfigurationError &) const = default;
};
