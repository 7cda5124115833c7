// Tool-button pictures from the freedesktop icon theme (the setup installs Adwaita). The
// theme is looked up in the system's icon folders, also where no desktop names one, as on
// the offscreen platform of the tests.
#include <algorithm>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_qt.h"

namespace {

void PrepareIconTheme() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  QStringList paths = QIcon::themeSearchPaths();
  for (const char* folder : {"/usr/share/icons", "/usr/local/share/icons"})
    if (!paths.contains(folder)) paths << folder;
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon("document-open"))
    QIcon::setThemeName("Adwaita");
  if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("hicolor");
}

}  // namespace

bool TSpeedButton::SetIconName(const AnsiString& name) {
  vcl::EnsureQtApplication();
  PrepareIconTheme();
  icon_.reset();
  iconName_.clear();
  const QString themeName = QString::fromLatin1(name.c_str());
  if (name.empty() || !QIcon::hasThemeIcon(themeName)) {
    Invalidate();
    return false;
  }
  const int side = std::max(16, std::min(Width(), Height()) - 6);
  const QImage image = QIcon::fromTheme(themeName).pixmap(side, side).toImage();
  if (image.isNull()) {
    Invalidate();
    return false;
  }
  icon_ = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32));
  iconName_ = name;
  Invalidate();
  return true;
}

bool TSpeedButton::HasIcon() const { return icon_ != nullptr; }
