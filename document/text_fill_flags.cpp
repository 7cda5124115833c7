/*
 * Storage for both settings, each starting at 1.
 */
#include "document/text_fill_flags.h"

WORD FillTypeFlag = 1;
WORD MonoSpaceFlag = 1;
