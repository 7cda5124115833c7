// The keyboard walk through a form: each parent's tab list, the next control for Tab and
// Shift+Tab (and for a form that opens), and the frame a focused control draws.
#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

void TWinControl::GetTabOrderList(std::vector<TControl*>& list) const {
  for (TControl* c : tabList_) {
    list.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->GetTabOrderList(list);
  }
}

int TControl::TabOrder() const {
  if (!parent_) return -1;
  const auto& tabs = parent_->tabList_;
  return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TControl::SetTabOrder(int order) {
  if (!parent_) return;
  auto& tabs = parent_->tabList_;
  tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
  order = std::clamp(order, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + order, this);
}

namespace vcl {
namespace {

// Whether Tab stops at c now: a stop that it and its parents up to root leave visible and
// enabled, whose widget (or the widget it hosts) takes the focus by Tab.
bool StopsAt(const TControl* c, const TWinControl* root) {
  if (!c->TabStop()) return false;
  for (const TControl* p = c; p && p != root; p = p->Parent())
    if (!p->Visible() || !p->Enabled()) return false;
  const QWidget* w = c->Widget()->focusProxy() ? c->Widget()->focusProxy() : c->Widget();
  return (w->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

std::vector<TControl*> TabStops(TWinControl* root) {
  std::vector<TControl*> all, stops;
  root->GetTabOrderList(all);
  for (TControl* c : all)
    if (StopsAt(c, root)) stops.push_back(c);
  return stops;
}

void TakeBackLostFocus(TControl* enabled) {
  TForm* form = GetParentForm(enabled);
  if (!form || form == enabled) return;
  QWidget* window = form->Widget();
  if (!window->isWindow() || !window->isActiveWindow() || QApplication::focusWidget()) return;
  if (StopsAt(enabled, form)) form->SelectNext(nullptr, true);
}

void DrawFocusFrame(QPainter& painter, const QRect& r) {
  painter.save();
  QPen pen(ToQColor(clBlack));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.restore();
}

bool ControlWidget::focusNextPrevChild(bool next) {
  auto* form = dynamic_cast<TForm*>(control_);
  if (!form || !isWindow()) return QWidget::focusNextPrevChild(next);
  // The walk is the forms' own; Tab never leaves the window.
  bool moved = false;
  RunHandler([&] { moved = form->SelectNext(ControlOf(focusWidget()), next); });
  return moved;
}

}  // namespace vcl

bool TForm::SelectNext(TControl* current, bool forward) {
  std::vector<TControl*> all;
  GetTabOrderList(all);
  if (!forward) std::reverse(all.begin(), all.end());
  const auto at = std::find(all.begin(), all.end(), current);
  // From just after current round to current itself, which is the last one tried.
  const std::size_t start = at == all.end() ? 0 : static_cast<std::size_t>(at - all.begin()) + 1;
  TControl* target = nullptr;
  for (std::size_t i = 0; i < all.size() && !target; ++i) {
    TControl* c = all[(start + i) % all.size()];
    if (vcl::StopsAt(c, this)) target = c;
  }
  if (!target) return false;
  const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  if (auto* w = dynamic_cast<TWinControl*>(target)) {
    // In the active window the focus change makes it the active control (and a text
    // field selects its text); elsewhere Qt reports no change.
    if (Widget()->isActiveWindow()) w->Widget()->setFocus(reason);
    else SetActiveControl(w);
  } else {
    // A control without a window of its own (a speed button) is no active control; an
    // exit rule that kept the focus where it was wins.
    SetActiveControl(nullptr);
    if (!ActiveControl()) target->Widget()->setFocus(reason);
  }
  return true;
}
