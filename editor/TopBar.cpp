#include "editor/Tarsel2PluginWindow.h"

#include "effect/Tarsel2.h"

void Tarsel2PluginWindow::loadButtonImages() {}
void Tarsel2PluginWindow::buildTopBar() {}
