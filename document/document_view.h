// The window a document is shown in, as the model sees it: the canvas its objects are
// painted on and a request to repaint. The window side fills CLayData::View with one over
// its paint box; the model holds no widget.
#pragma once

class TCanvas;

class DocumentView {
 public:
  DocumentView() = default;
  virtual ~DocumentView() = default;
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;

  virtual TCanvas* Canvas() = 0;
  // Asks for a repaint of the whole view (after variable objects were rebuilt).
  virtual void Invalidate() = 0;
};
