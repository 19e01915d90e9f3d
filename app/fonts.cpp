/*
 * Makes the control fonts: GUI yields nullptr so that ShownFont falls back to the stock font, and
 * the other kinds a normal-weight font whose negative height asks for 19, 14 or 12 pixels of
 * character height.
 */
#include "app/fonts.h"

HFONT MakeFont(FontKind kind) {
    int height = 0;
    switch (kind) {
    case FontKind::GUI: return nullptr;
    case FontKind::F19: height = -19; break;
    case FontKind::F14: height = -14; break;
    case FontKind::F12: height = -12; break;
    }
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    return CreateFontIndirectA(&lf);
}

HFONT ShownFont(HFONT own) { return own ? own : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
