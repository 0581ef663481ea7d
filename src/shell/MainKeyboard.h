// The keyboard turns and moves the patient: Q/E cant, W/S cran/caud, A/D oblique (1 degree,
// 2 with Alt), J/L and I/K move the volume along x and z, T puts everything back to zero.
#pragma once

#include "os/WinTypes.h"

void KeyboardProc(UINT key, bool keyDown, bool altDown, void* userContext);
