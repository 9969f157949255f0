/*
 * Holds the program-wide current tool, which starts as the arrow.
 */
#include "document/tool.h"

int gTool = kToolArrow;
