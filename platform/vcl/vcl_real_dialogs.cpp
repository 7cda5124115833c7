// The real Qt dialogs shown for an interaction when no UI hook is installed.
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>

#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

namespace vcl {
namespace {

QMessageBox::Icon BoxIcon(UINT flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

// A message box sizes itself by its text only; a short text under a long caption would cut
// the caption off, so a spacer in its grid holds it open for the whole caption.
void WidenForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int titleBarExtras = 120;  // icon and buttons of the window frame
  const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + titleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {

// The buttons of a box style with the ID each returns.
std::vector<std::pair<QMessageBox::StandardButton, int>> BoxButtons(UINT flags) {
  using B = QMessageBox;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default: return {{B::Ok, IDOK}};
  }
}

// A box the window system minimised comes back, as the forms do.
class Box : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void changeEvent(QEvent* e) override {
    QMessageBox::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) UndoMinimiseWhileModal(this);
  }
};

int RealMessageBox(const UiRequest& r) {
  Box box(BoxIcon(r.flags), ToQString(r.caption), ToQString(r.text));
  const auto buttons = BoxButtons(r.flags);
  for (const auto& [button, id] : buttons) box.addButton(button);
  const std::size_t def = std::min<std::size_t>((r.flags >> 8) & 0x0F, buttons.size() - 1);
  box.setDefaultButton(buttons[def].first);
  WidenForCaption(box);
  const int clicked = box.exec();
  for (const auto& [button, id] : buttons)
    if (clicked == button) return id;
  return DefaultAnswer(r);
}

}  // namespace

// "Text|*.txt|All|*.*" -> "Text (*.txt);;All (*.*)"; a description that already shows its
// pattern ("Drawings(*.vq)|*.vq") is taken as it stands.
QString QtFilter(const AnsiString& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    if (parts[i].contains("(" + patterns + ")")) out << parts[i];
    else out << parts[i] + " (" + patterns + ")";
  }
  return out.join(";;");
}

namespace {

// The file list in Chinese as the rest of the dialog: Qt's file model words a folder's kind,
// a size and a date in the system's locale, which is seldom Chinese.
class ChineseFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
    enum Column { kName, kSize, kType, kDate };
    const QModelIndex file = mapToSource(index);
    const QLocale chinese;  // the application's
    switch (index.column()) {
      case kSize:
        if (!files->isDir(file)) return chinese.formattedDataSize(files->size(file));
        break;
      case kType:
        if (files->isDir(file)) return ToQString("文件夹");
        break;
      case kDate: return chinese.toString(files->lastModified(file), QLocale::ShortFormat);
      default: break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

int RealFileDialog(UiRequest& r, bool save) {
  const auto* component = dynamic_cast<const TOpenDialog*>(r.component);
  QString start = component ? ToQString(component->InitialDir()) : QString();
  if (!r.value.empty()) start = ToQString(r.value);
  QFileDialog dialog(nullptr, ToQString(r.caption), start, QtFilter(r.text));
  // Qt's own dialog, whose list is worded here; the layer asks about overwriting itself,
  // through the hook.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setProxyModel(new ChineseFileList(&dialog));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  r.value = FromQString(dialog.selectedFiles().constFirst());
  return 1;
}

int RealShow(UiRequest& r) {
  switch (r.kind) {
    case UiKind::MessageBox:
    case UiKind::ShowMessage:
    case UiKind::Exception:
      return RealMessageBox(r);
    case UiKind::OpenDialog: return RealFileDialog(r, false);
    case UiKind::SaveDialog: return RealFileDialog(r, true);
    case UiKind::ColorDialog: {
      const QColor c = QColorDialog::getColor(ToQColor(r.color));
      if (!c.isValid()) return 0;
      r.color = static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
      return 1;
    }
    case UiKind::InputQuery: {
      bool ok = false;
      const QString text = QInputDialog::getText(nullptr, ToQString(r.caption), ToQString(r.text),
                                                 QLineEdit::Normal, ToQString(r.value), &ok);
      if (ok) r.value = FromQString(text);
      return ok ? 1 : 0;
    }
    case UiKind::ShowModal: return mrCancel;
    case UiKind::PopupMenu: return 0;
  }
  return 0;
}

// Loading the widgets layer gives the hook its real dialogs.
[[maybe_unused]] const bool kRealDialogs = (SetRealUi(&RealShow), true);

}  // namespace

void CloseRealDialogsForTermination() {
  // A file dialog the platform shows natively keeps its own widget hidden: every dialog is
  // rejected, shown or not (one not executing only hides again).
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) menu->close();
  }
}

}  // namespace vcl
