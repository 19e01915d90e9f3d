// The program's numbered skin catalogue: which resource holds which skin. Only number 20
// is supplied, since it is the only one the program ever installs.
#pragma once

#include "skin/skin_resources.h"

struct SkinCatalogueEntry {
    int number;
    int resourceId;
};

constexpr SkinCatalogueEntry SkinCatalogue[] = {
    {20, IDR_SKIN_20},
};

constexpr int kInstalledSkinNumber = 20;

// The resource id of a skin by its number; 0 for a number the catalogue lacks.
constexpr int SkinResourceOf(int number) {
    for (const SkinCatalogueEntry& entry : SkinCatalogue) {
        if (entry.number == number) return entry.resourceId;
    }
    return 0;
}
