#pragma once

// Everything is declared by aeffect.h beside this file (FST keeps both halves
// of the interface in one header).
#include "aeffect.h"
