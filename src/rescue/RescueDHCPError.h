#pragma once

#include <QString>

#include <optional>

// Device Rescue's one error: the sentence the user sees.
struct RescueDHCPError {
    QString message;

    QString description() const { return message; }
    bool operator==(const RescueDHCPError &) const = default;
};

// A value, or the error that stopped it.
template <typename T>
struct RescueResult {
    std::optional<T> value;
    RescueDHCPError error;

    bool ok() const { return value.has_value(); }
    static RescueResult success(T v) { return {std::move(v), {}}; }
    static RescueResult failure(const QString &message) { return {std::nullopt, {message}}; }
};

// The outcome of an operation without a value: no error means it worked.
using RescueFailure = std::optional<RescueDHCPError>;
