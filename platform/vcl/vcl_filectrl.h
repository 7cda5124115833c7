// The file-selection controls of the class library's sample set: a list of a folder's files
// matching a mask, a list of folders that drives it, and a drive box that drives the
// folder list. Folders are system paths (GBK, '/' or '\' separated); this file system has
// one drive, its root.
#pragma once

#include "platform/vcl/vcl_stdctrls.h"

// The files of Directory whose names match Mask ("*.shx;*.znf", case ignored), sorted by
// name without case; names GBK cannot hold are left out.
class TFileListBox : public TListBox {
 public:
  explicit TFileListBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TFileListBox"; }
  const AnsiString& Mask() const { return mask_; }
  void SetMask(const AnsiString& mask);
  // The folder with a trailing separator.
  const AnsiString& Directory() const { return directory_; }
  void SetDirectory(const AnsiString& directory);
  // Lists the folder again.
  void Update();
  // The full path of the line at ItemIndex; empty when none.
  AnsiString FileName() const;

 private:
  AnsiString mask_ = "*.*";
  AnsiString directory_;
};

// The folder Directory as a list: the parent ("..", but not at the root) and the
// sub-folders. A double click on a line, or OpenItem, moves into it; the linked file list
// follows.
class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TDirectoryListBox"; }
  const AnsiString& Directory() const { return directory_; }
  void SetDirectory(const AnsiString& directory);
  TFileListBox* FileList() const { return fileList_; }
  void SetFileList(TFileListBox* list);
  void OpenItem(int index);

 private:
  AnsiString directory_;
  TFileListBox* fileList_ = nullptr;
};

// The drives: only the root "/" here. Choosing it sets the linked folder list to it.
class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TDriveComboBox"; }
  TDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* list) { dirList_ = list; }

 private:
  TDirectoryListBox* dirList_ = nullptr;
};
