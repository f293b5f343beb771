#include "editor/Tarsel2PluginWindow.h"

#include "effect/Tarsel2.h"

void Tarsel2PluginWindow::buildMainPanel() {}
