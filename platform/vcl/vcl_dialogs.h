// The common dialogs and the input query; each is shown through the UI hook.
#pragma once

#include "platform/vcl/vcl_controls.h"

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
                   ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
                   ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
                   ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
                   ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing };
using TOpenOptions = TSet<TOpenOption>;

// Open and save dialogs. Filter is "Text|*.txt|All|*.*"; FileName is the choice. A chosen
// name without extension gets DefaultExt. With ofOverwritePrompt a save dialog asks, by a
// message box through the hook, before it returns a file that exists; No shows the dialog
// again. With ofFileMustExist an open dialog refuses a missing file the same way.
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString ClassName() const override { return "TOpenDialog"; }

  // True when a file was chosen (FileName holds it).
  virtual bool Execute();

  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& name) { fileName_ = name; }
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& filter) { filter_ = filter; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  const AnsiString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& dir) { initialDir_ = dir; }
  const AnsiString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const AnsiString& ext) { defaultExt_ = ext; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions options) { options_ = options; }

 protected:
  bool ExecuteAs(vcl::UiKind kind);

 private:
  AnsiString WithDefaultExt(const AnsiString& name) const;
  // True when the chosen name may be returned (asks where the options say so).
  bool Confirm(vcl::UiKind kind, const AnsiString& name) const;

  AnsiString fileName_, filter_, initialDir_, defaultExt_, title_;
  int filterIndex_ = 1;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  AnsiString ClassName() const override { return "TSaveDialog"; }
  bool Execute() override { return ExecuteAs(vcl::UiKind::SaveDialog); }
};

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString ClassName() const override { return "TColorDialog"; }
  bool Execute();
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  TColor color_ = clBlack;
};

// Asks for a text; value is the proposal and, when the user confirms, the answer.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
