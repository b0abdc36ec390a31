/*
 * Shows at most one configurator message on a caption line, coloured by its kind, and hides the
 * line whenever no message applies so it takes no room.
 */
#include "network-config/views/MessageLine.h"

#include "app/AppTheme.h"
#include "network-config/NetworkConfigurator.h"

#include <QLabel>

void renderMessageLine(QLabel *line, const NetworkConfigurator &configurator, const std::optional<QString> &note)
{
    QString text;
    QString tone;
    // The error is checked first, so a note passed by the view can never hide an error.
    if (configurator.errorMessage()) {
        text = *configurator.errorMessage();
        tone = QStringLiteral("red");
    } else if (note || configurator.statusMessage()) {
        text = note ? *note : *configurator.statusMessage();
        tone = QStringLiteral("green");
    }
    line->setText(text);
    AppTheme::setTone(line, tone);
    // An empty text also passes an empty tone, and the label is hidden rather than left blank.
    line->setVisible(!text.isEmpty());
}
