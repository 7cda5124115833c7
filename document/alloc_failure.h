// The messages shown when memory runs out; the answers are not used, the program goes on.
#pragma once

// "Memory alloc Error! It is dangerous if you continue! Exit this program?" ("Serious Error").
void ReportAllocationFailure();
// "The memory alloc error, the routine is aboarted" ("Memory Error").
void ReportAlignmentAllocationFailure();
