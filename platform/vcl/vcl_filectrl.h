// The file-selection controls: a folder's files matching a mask, the folder list that
// drives it, and the drive box that drives the folder list.
#pragma once

#include "platform/vcl/vcl_stdctrls.h"

// Folders are GBK paths with '/' and no trailing separator (the root is "/").

class TFileListBox;
class TDirectoryListBox;

// The file names of a folder that match a mask ("*.bmp", or several as "*.shx;*.znf",
// letter case ignored), sorted;
// a folder that cannot be read lists nothing.
class TFileListBox : public TListBox {
 public:
  explicit TFileListBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TFileListBox"; }
  const AnsiString& Mask() const { return mask_; }
  void SetMask(const AnsiString& mask);
  const AnsiString& Directory() const { return directory_; }
  void SetDirectory(const AnsiString& directory);
  void Update();
  // The full path of the selected file; empty when none is selected.
  AnsiString FileName() const;

 private:
  AnsiString mask_ = "*.*";
  AnsiString directory_ = "/";
};

// A folder's ancestors from the root down, the folder, then its subfolders; a double-click
// opens the line's folder. A folder that cannot be read shows no subfolders.
class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TDirectoryListBox"; }
  const AnsiString& Directory() const { return directory_; }
  void SetDirectory(const AnsiString& directory);
  // The folder a line stands for.
  AnsiString LineDirectory(int index) const;
  void OpenLine(int index);
  TFileListBox* FileList = nullptr;
  TNotifyEvent OnChange;

 private:
  AnsiString directory_ = "/";
  int depth_ = 0;  // lines before the subfolders, the folder's own included
};

// The places files lie on: the root and the mounted media (folders of /media and /mnt).
class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TDriveComboBox"; }
  AnsiString Drive() const;
  // Reads the places again.
  void UpdateDrives();
  TDirectoryListBox* DirList = nullptr;
};
