#pragma once

#include <QString>

// Why a backup could not be written or read.
enum class SiteStoreError { invalidCSV, noSites };

// The sentence shown to the user.
QString description(SiteStoreError error);
