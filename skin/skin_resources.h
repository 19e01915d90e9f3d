// Resource ids of the skin subsystem's two byte blocks (type RCDATA). Plain #defines, so
// that the resource compiler reads this file too.
#pragma once

#define IDR_VENEER_ENGINE 200  // the skin engine Veneer.dll, padded to 88,576 bytes
#define IDR_SKIN_20 220        // skin number 20 of SkinCatalogue, 24,409 bytes
