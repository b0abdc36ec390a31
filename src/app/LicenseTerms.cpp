/*
 * Holds the full licence text, built once on the first call to text. It consists of a heading that
 * carries currentVersion, a blank line, and then nine numbered sections separated by blank lines.
 * Every call returns a reference to the same static string. The content can change only through
 * these section literals or currentVersion, so editing either changes what users are shown and
 * agree to.
 */
#include "LicenseTerms.h"

#include <QStringList>

namespace LicenseTerms {

// Returning a const reference avoids copying the long text on each call, and the referenced string
// lives until the program exits.
const QString &text()
{
    // Built once; a function-local static is initialised exactly once even
    // with concurrent first readers.
    static const QString terms = [] {
        // Each section holds its number and heading, one newline, and then the body paragraph. To
        // add or reorder a section, edit this list and keep the numbering in the headings
        // consistent, because nothing renumbers them. The typographic quotes and apostrophes are
        // non-ASCII characters, which QStringLiteral keeps intact as long as the source is
        // compiled as UTF-8.
        const QStringList sections = {
            QStringLiteral("1. Who this is for\n"
                           "Sonvale is a professional tool for engineers who install and support audio-visual "
                           "and IT networks. By using it you confirm that you use it in the course of a "
                           "business, trade or profession."),
            QStringLiteral("2. Licence\n"
                           "You are granted a non-exclusive, non-transferable right to use the software. You "
                           "may not resell, sublicense or reverse engineer it."),
            QStringLiteral("3. Authorised use only\n"
                           "You may only scan, probe, ping or change networks and devices that you own or that "
                           "their owner has authorised you to work on. You alone are responsible for obtaining "
                           "that authorisation and for complying with the law that applies to you, including "
                           "the Computer Misuse Act 1990."),
            QStringLiteral("4. Network changes are your responsibility\n"
                           "Sonvale can change this computer’s Wi-Fi and Ethernet settings and can run a "
                           "temporary DHCP server (Device Rescue). These actions can interrupt network access "
                           "for you and for other equipment. Review each change before you apply it; you accept "
                           "responsibility for its effects."),
            QStringLiteral("5. No warranty\n"
                           "The software is provided “as is” and “as available”, without warranties of any "
                           "kind, including fitness for a particular purpose, the accuracy of scan results, "
                           "device identification or link measurements, and uninterrupted operation. Results "
                           "are indicative and must be verified before you rely on them."),
            QStringLiteral("6. Limitation of liability\n"
                           "To the fullest extent permitted by law, we are not liable for loss of data, network "
                           "downtime, disruption to equipment or services, loss of business, revenue, profit or "
                           "goodwill, or any indirect or consequential loss. Our total liability is limited to "
                           "the amount you paid for the software. Nothing in these terms limits liability that "
                           "cannot be limited by law, such as for death or personal injury caused by negligence, "
                           "or for fraud."),
            QStringLiteral("7. Your data\n"
                           "Scan results, device lists, sites and settings are stored only on your computer and "
                           "are not sent to us. You are responsible for any personal data, such as device names "
                           "or MAC addresses, that you collect with the software."),
            QStringLiteral("8. Updates and termination\n"
                           "We may update the software and these terms. If you break these terms, your right to "
                           "use the software ends and you must stop using it."),
            QStringLiteral("9. Law\n"
                           "These terms are governed by the law of England and Wales, whose courts have "
                           "exclusive jurisdiction."),
        };
        // With currentVersion "1" the text begins "Sonvale Licence Terms, version 1", then two
        // newlines, then section 1. Because the join also uses two newlines, every section ends up
        // as its own paragraph divided by a blank line from the next.
        return QStringLiteral("Sonvale Licence Terms, version ") + currentVersion + QStringLiteral("\n\n")
            + sections.join(QStringLiteral("\n\n"));
    }();
    // Repeated calls return the same object, so a caller can keep the reference instead of calling
    // again.
    return terms;
}

} // namespace LicenseTerms
