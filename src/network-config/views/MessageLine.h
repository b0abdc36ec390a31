#pragma once

#include <QString>

#include <optional>

class NetworkConfigurator;
class QLabel;

// The configurator's shared messages on one caption line: its error in the
// standard red, else the view's own note (when it has one) in green, else
// its status in green, else nothing.
void renderMessageLine(QLabel *line, const NetworkConfigurator &configurator,
                       const std::optional<QString> &note = std::nullopt);
