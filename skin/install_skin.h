// Gives the program its skinned look: writes the skin engine next to the program and the
// skin into the temporary-files directory, then hands the skin to the engine.
#pragma once

void InstallSkin();
