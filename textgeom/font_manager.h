// The font manager's installing: stroke (".znf") and shape (".shx") font files chosen on
// any folder are copied into the Fonts folder and appended to StrokeFontList, each shape
// font with the index file the shape-font reader needs; TrueType files (".ttf") are
// registered for the running program where they lie. The dialog that chooses the files
// is the main window's (mainwindow/font_manager_form.h).
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// The shape index (kShapeIndexFileSize bytes) of a ".shx" file's content. Told apart by
// the header line: "bigfont" and "unifont" files by their own tables, the ordinary
// "shapes" form by its table of numbers and lengths; any other header by the byte after
// it. False, with index left empty, when the header line is longer than 37 characters
// or has no line end.
bool ShapeIndexOf(const std::string& shx, std::string& index);

// Installs one file (a full path) by its type; a file that cannot be installed is named
// in a box "添加新字体".
void InstallFontFile(const AnsiString& fileName);
// Writes the index file beside a ".shx" file (a system path); false when the font is
// unreadable or refused, or the index cannot be written.
bool BuildShapeIndex(const AnsiString& path);
