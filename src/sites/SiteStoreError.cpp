/*
 * Maps each store error to its user sentence; invalidCSV breaks out of the switch and falls
 * through to the shared invalid-backup sentence.
 */
#include "sites/SiteStoreError.h"

QString description(SiteStoreError error)
{
    switch (error) {
    case SiteStoreError::invalidCSV:
        break;
    case SiteStoreError::noSites:
        return QStringLiteral("No sites were found in the selected backup.");
    }
    return QStringLiteral("The selected file is not a valid Sonvale site backup.");
}
