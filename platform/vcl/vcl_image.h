// The picture control: an image shown at its own size or stretched to the control, and
// the drive, folder and file lists a picture is chosen from.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/vcl_stdctrls.h"

class QImage;

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  AnsiString ClassName() const override { return "TImage"; }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  // The picture: pixels 0x00RRGGBB row by row, top row first; or dots (1 black, else
  // white), or a copy of another image's picture.
  void SetPicture(int width, int height, const std::uint32_t* rgb);
  void SetDotPicture(int width, int height, const std::uint8_t* dots);
  void AssignPicture(const TImage& other);
  void ClearPicture();
  int PictureWidth() const;
  int PictureHeight() const;
  // The colour of a picture pixel; -1 outside the picture.
  TColor PicturePixel(int x, int y) const;

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  std::unique_ptr<QImage> picture_;
  bool stretch_ = false;
};

// Folders are GBK paths with '/' and no trailing separator (the root is "/").

class TFileListBox;
class TDirectoryListBox;

// The file names of a folder that match a mask ("*.bmp", letter case ignored), sorted;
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

// The places pictures lie on: the root and the mounted media (folders of /media and /mnt).
class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TDriveComboBox"; }
  AnsiString Drive() const;
  // Reads the places again.
  void UpdateDrives();
  TDirectoryListBox* DirList = nullptr;
};
