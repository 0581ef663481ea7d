// The GUI in one include: the dialog resource manager, dialogs, controls and their events.
#pragma once

#include "gui/Controls.h"
#include "gui/Dialog.h"
#include "gui/DialogResourceManager.h"
#include "gui/GuiEvents.h"
