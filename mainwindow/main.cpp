// brevix: the laser-marking program.
#include "mainwindow/main_form.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
