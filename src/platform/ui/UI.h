// The ui area's interface.
#pragma once
#include "platform/ui/Gui.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextBoxes.h"
