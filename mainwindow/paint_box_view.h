// A paint box as the view a document paints on (CLayData::View). Owned by the form that
// owns the paint box, made after it, so it goes first.
#pragma once

#include "document/document_view.h"
#include "platform/vcl/vcl.h"

class PaintBoxView : public TComponent, public DocumentView {
 public:
  PaintBoxView(TComponent* owner, TPaintBox* box) : TComponent(owner), box_(box) {}
  AnsiString ClassName() const override { return "PaintBoxView"; }
  TCanvas* Canvas() override { return box_->Canvas; }
  void Invalidate() override { box_->Invalidate(); }

 private:
  TPaintBox* box_;
};
