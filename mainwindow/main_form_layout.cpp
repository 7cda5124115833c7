// The main window's form data: the menu bar, the tool bars, the status bar and the canvas.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "mainwindow/main_form.h"
#include "mainwindow/paint_box_view.h"

namespace {

// One item of a menu group; its name is the component name that MenuItem, FindComponent and
// BindClicks look it up by, so a renamed entry leaves its command unbound.
struct MenuEntry {
  const char* name;
  const char* caption;
  TShortCut shortCut;
  bool visible = true;
  bool checked = false;
};

// Joins the Ctrl flag to a key code, as in Ctrl('N') = scCtrl | 'N'; letters must be upper case,
// because that is their virtual-key code.
inline constexpr TShortCut Ctrl(char key) { return static_cast<TShortCut>(scCtrl | key); }

// A top-level or nested menu item with its children, in the order they appear.
struct MenuGroup {
  const char* name;
  const char* caption;
  std::initializer_list<MenuEntry> items;
};

// "FileExitItem" is also named in the run gate's list, so it must stay spelt exactly as there.
const MenuGroup kFileMenu{"mnuFile", "文件(&F)", {
    {"mnuFileNew", "新建", Ctrl('N')},
    {"mnuFileOpen", "打开", Ctrl('O')},
    {"mnuFileSave", "保存", VK_F2},
    {"mnuFileSaveAs", "另存为...", Ctrl('S')},
    {"mnuFileImport", "导入", Ctrl('I')},
    {"plt1", "引入plt", 0},
    {"FileExitItem", "退出", VK_F12}}};

// Ctrl takes a char, so the Ctrl+Del shortcut of "UnSelect" joins scCtrl to VK_DELETE directly;
// the undo item starts hidden.
const MenuGroup kEditMenu{"mnuEdit", "编辑(&E)", {
    {"mnuEditUndo", "取消", 0, false},
    {"mnuEditCut", "剪切", Ctrl('X')},
    {"mnuEditCopy", "复制", Ctrl('C')},
    {"mnuEditPaste", "粘贴", Ctrl('V')},
    {"Delete1", "删除", VK_DELETE},
    {"SelectAll", "全选", Ctrl('A')},
    {"UnSelect", "取消选择", static_cast<TShortCut>(scCtrl | VK_DELETE)}}};

const MenuGroup kDrawMenu{"mnuDraw", "绘图(&D)", {
    {"DrawLine", "直线", 0},
    {"DrawArcItem", "圆弧", 0},
    {"N24", "方框", 0},
    {"N14", "圆", 0},
    {"mnuEditText", "文本", 0},
    {"N35", "刻线", 0},
    {"mnuArcBrand", "弧排", 0},
    {"mmuBarcode", "条形码", 0},
    {"mmuAuto", "自动增量", 0},
    {"mmuDateTime", "时间日期", 0},
    {"mnuDistrabute", "分布", 0},
    {"mnuArray", "阵列", 0},
    {"mnuDuplicate", "偏移复制", Ctrl('D')}}};

// BuildMenus appends the align and centre groups as submenus after these six items.
const MenuGroup kModifyMenu{"mnuModify", "更改(&M)", {
    {"mnuCHPoint", "字体", 0},
    {"mnuRotateObj", "旋转", 0},
    {"N20", "属性", 0},
    {"N28", "尺寸位置", 0},
    {"mnuDeRect", "分解", 0},
    {"mnumUnionRect", "合并", 0}}};

const MenuGroup kAlignMenu{"mnuAlign", "对齐", {
    {"mnuAlignHorLeft", "左对齐", 0},
    {"mnuAlignHorCenter", "水平居中对齐", 0},
    {"mnuAlignHorRight", "右对齐", 0},
    {"mnuAlignVerUp", "上对齐", 0},
    {"mnuAlignVerCenter", "垂直居中对齐", 0},
    {"mnuAlignVerDown", "下对齐", 0}}};

const MenuGroup kCentreMenu{"mnuSetSenter", "自动居中", {
    {"N7", "自动居中", 0},
    {"mnuHorCenter", "水平自动居中", 0},
    {"mnuVerCenter", "垂直自动居中", 0}}};

// "N17", "ViewZoonOutItem", "ViewFullItem" and "View" are run-gate names; "menuShowLoopMark"
// starts hidden and checked.
const MenuGroup kViewMenu{"mnuView", "视图(&V)", {
    {"N17", "放大", VK_F3},
    {"ViewZoonOutItem", "缩小", VK_F4},
    {"ViewFullItem", "全图", 0},
    {"N19", "局部放大", 0},
    {"View", "显示刷新", 0},
    {"ViewPanItem", "自由移动", 0},
    {"menuShowLoopMark", "循环打标面板", 0, false, true}}};

const MenuGroup kOptionMenu{"mnuOption", "选项(&C)", {
    {"mnuPedalEnabled", "使用脚踏开关", Ctrl('K')},
    {"mnuTimesReset", "计数器清零", 0},
    {"mnuOpticalAdjust", "光学校正", 0},
    {"menuLaserOn", "激光开/关", Ctrl('Q')},
    {"menuStartMoni", "StartMoni", 0},
    {"menuUserMan", "用户", 0, false},
    {"mnuLaserType", "常用选项", 0},
    {"menuInitProj", "项目初始化", 0}}};

// "mnuStopMark" and "mnuPrevPosition" are run-gate names; the bitmap and preview items start
// hidden.
const MenuGroup kMarkMenu{"mnuMarkMenu", "标记(&K)", {
    {"mnuMarkTest", "标记", VK_F5},
    {"mnuMarkSelected", "标刻选择", VK_F10},
    {"mnuStopMark", "停止标记", VK_F11},
    {"menuMarkBmp", "标记位图", 0, false},
    {"mnuMarkParaAdjust", "参数调整", VK_F7},
    {"mnuPrevPosition", "范围定位", VK_F8},
    {"mnuPreview", "预览", VK_F9, false}}};

const MenuGroup kHelpMenu{"mnuHelp", "帮助(&H)", {
    {"HelpAboutItem", "关于...", 0}}};

// The canvas context menu; its handler sets what is enabled and shown each time it opens.
const MenuEntry kCanvasMenu[] = {
    {"popCopy", "复制", 0},
    {"Paste1", "粘贴", 0},
    {"popDelete", "删除", 0},
    {"N1", "-", 0},
    {"pmnuEdit", "编辑", 0},
    {"popSizePos", "尺寸和位置", 0},
    {"popRotate", "旋转", 0},
    {"popProperties", "属性", 0},
    {"N2", "-", 0},
    {"DeRect", "分解", 0},
    {"UnionRect", "合并", 0},
    {"FillBlocks", "填充", 0},
    {"ClearFillSeg", "清除填充", 0},
    {"RectCopy", "近似", 0},
    {"pmnuArray", "阵列", 0},
    {"N3", "-", 0},
    {"mlJHSX", "对象顺序", 0},
    {"ChooseGphy", "选择图形", 0}};

// The owner owns and frees the item; Add appends it, so the order of calls is the order on screen.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const AnsiString& name,
                   const AnsiString& caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// Returns the group's own item, so a caller can find or nest under it.
TMenuItem* AddGroup(TComponent* owner, TMenuItem* parent, const MenuGroup& group) {
  TMenuItem* menu = AddItem(owner, parent, group.name, group.caption);
  for (const MenuEntry& e : group.items) {
    TMenuItem* item = AddItem(owner, menu, e.name, e.caption);
    item->SetShortCut(e.shortCut);
    item->SetVisible(e.visible);
    item->SetChecked(e.checked);
  }
  return menu;
}

// A nonzero groupIndex is set on the button; zero leaves the default.
struct ButtonEntry {
  const char* name;
  const char* caption;
  const char* hint;
  int groupIndex = 0;
};

// Tool buttons of the top bar (file, edit, view, marking preview, about) and of the left
// bar (canvas tools and the text commands).
const ButtonEntry kTopButtons[] = {
    {"SpBnNew", "新建", "新建"},
    {"spbnOpenFile", "打开", "打开文件"},
    {"spbnSaveFile", "保存", "保存"},
    {"spbnImport", "导入", "导入"},
    {"spbnFullGraph", "全图", "查看全图"},
    {"spbnToolZoomIn", "放大", "视图放大"},
    {"spbnToolZoomOut", "缩小", "视图缩小"},
    {"spbnRefresh", "刷新", "刷新显示"},
    {"spbnUndo", "撤消", "撤消"},
    {"spbnRedo", "重做", "重做"},
    {"spbnEdit", "编辑", "编辑插入对象"},
    {"spbnInfo", "关于", "关于"},
    {"spbnCut", "剪切", "剪切"},
    {"spbnCopy", "复制", "复制"},
    {"spbnPaste", "粘贴", "粘贴"},
    {"spbnRotateObj", "旋转", "旋转"},
    {"spbnSizePos", "尺寸", "调整对象大小和位置"},
    {"spbnDistribute", "分布", "分布"},
    {"spbnProperty", "属性", "对象属性"},
    {"spbnArray", "阵列", "阵列"},
    {"SpbnDuplicate", "偏移复制", "偏移复制"},
    {"spbtnRedPreview", "预览", "预览"},
    {"spbnPrevRange", "范围", "预览打标范围", 213},
    {"btDataStatus", "数据错误", "指示数据状态"},
};
// The seven canvas tools share group 1, so pressing one raises the one that was down; the text and
// alignment buttons are outside the group.
const ButtonEntry kLeftButtons[] = {
    {"spbnToolArrow", "选择", "选择对象", 1},
    {"spbnToolHand", "移动", "自由移动视图", 1},
    {"spbnToolZoom", "局部", "局部放大", 1},
    {"spbnLines", "直线", "划线，Ctrl+ 画水平或垂直线", 1},
    {"spbnRectangle", "方框", "画方形，Ctrl+ 画正方", 1},
    {"spbnCircle", "圆", "画椭圆形，Ctrl+ 画圆形", 1},
    {"spbnArc", "圆弧", "画弧线", 1},
    {"spbtnTextt", "文本", "文本"},
    {"spbnAddText", "自动增量", "自动增量"},
    {"spbnArcBran", "弧排", "弧排"},
    {"spbnToolAlignH", "横向", "垂直方向中对齐"},
    {"spbnToolAlignV", "纵向", "水平方向中对齐"},
    {"spbnToolPosition", "居中", "自动居中"},
};
constexpr int kButtonHeight = 26;
constexpr int kLeftBarWidth = 68;

// Both width and height get size; the alignment then keeps only the dimension that matters: the
// height for alTop, the width for alLeft.
TPanel* MakePanel(TComponent* owner, TWinControl* parent, const char* name, TAlign align,
                  int size) {
  auto* panel = new TPanel(owner);
  panel->SetName(name);
  panel->SetParent(parent);
  panel->SetBounds(0, 0, size, size);
  panel->SetAlign(align);
  return panel;
}

// Wide enough for the caption: 13 pixels a Chinese character, 7 another, and a margin.
int CaptionWidth(const char* caption) {
  // Starts from the 16-pixel margin; "偏移复制" as four two-byte characters gives 16 + 4 × 13 = 68.
  int width = 16;
  for (const char* c = caption; *c; ++c) {
    // A high byte counts as the first of a two-byte character only when another byte follows, so a
    // lone high byte before the terminator counts 7 and the loop never steps past the end.
    if (static_cast<unsigned char>(*c) >= 0x80 && c[1]) {
      width += 13;
      ++c;
    } else {
      width += 7;
    }
  }
  // A one-character caption such as "圆" gives 29, raised to 40.
  return std::max(width, 40);
}

// A row lays buttons left to right at caption widths; otherwise they stack top to bottom at the
// bar's width less 4. Each step leaves a 2-pixel gap, so "新建" (42) sits at x = 2 and "打开" at x =
// 46.
template <std::size_t N>
void AddButtons(TComponent* owner, TPanel* bar, const ButtonEntry (&entries)[N], bool row) {
  int at = 2;
  for (const ButtonEntry& e : entries) {
    auto* button = new TSpeedButton(owner);
    button->SetName(e.name);
    button->SetParent(bar);
    button->SetCaption(e.caption);
    button->SetHint(e.hint);
    button->SetShowHint(true);
    if (e.groupIndex) button->SetGroupIndex(e.groupIndex);
    const int width = row ? CaptionWidth(e.caption) : kLeftBarWidth - 4;
    if (row) button->SetBounds(at, 2, width, kButtonHeight);
    else button->SetBounds(2, at, width, kButtonHeight);
    at += row ? width + 2 : kButtonHeight + 2;
  }
}

}  // namespace

// "mnuModify" exists only once the first loop has added it, so its submenus must be added between
// the two loops; the bar shows the groups in the order they are added.
void TMainForm::BuildMenus() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  TMenuItem* root = MainMenu1->Items;
  for (const MenuGroup* group : {&kFileMenu, &kEditMenu, &kDrawMenu, &kModifyMenu})
    AddGroup(this, root, *group);
  TMenuItem* modify = MenuItem("mnuModify");
  AddGroup(this, modify, kAlignMenu);
  AddGroup(this, modify, kCentreMenu);
  for (const MenuGroup* group : {&kViewMenu, &kOptionMenu, &kMarkMenu, &kHelpMenu})
    AddGroup(this, root, *group);
  SetMenu(MainMenu1);

  // The popup is made here because BuildCanvas attaches it to the paint box, so BuildMenus has to
  // run first.
  popmGraph = new TPopupMenu(this);
  popmGraph->SetName("popmGraph");
  for (const MenuEntry& e : kCanvasMenu) AddItem(this, popmGraph->Items, e.name, e.caption);
}

void TMainForm::BuildToolBars() {
  pnlToolTop = MakePanel(this, this, "pnlToolTop", alTop, 30);
  AddButtons(this, pnlToolTop, kTopButtons, true);
  // AddButtons has just made "btDataStatus"; Button returns null for a missing name, and this line
  // does not check for it.
  TSpeedButton* status = Button("btDataStatus");
  status->SetEnabled(false);
  status->SetVisible(false);
  // The second bar: the prompt, lime on black.
  pnlToolPrompt = MakePanel(this, this, "pnlToolPrompt", alTop, 28);
  // Puts the prompt bar right under the 30-pixel top bar.
  pnlToolPrompt->SetTop(30);
  stPrompt = new TStaticText(this);
  stPrompt->SetName("stPrompt");
  stPrompt->SetParent(pnlToolPrompt);
  stPrompt->SetBounds(4, 3, 300, 22);
  stPrompt->SetColor(clBlack);
  stPrompt->Font->Color = clLime;
  stPrompt->Font->Size = 12;  // 16 pixels

  pnlToolLeft = MakePanel(this, this, "pnlToolLeft", alLeft, kLeftBarWidth);
  AddButtons(this, pnlToolLeft, kLeftButtons, false);
  // The arrow tool starts as the pressed member of group 1.
  Button("spbnToolArrow")->SetDown(true);
}

void TMainForm::BuildStatusBar() {
  stabarMain = new TStatusBar(this);
  stabarMain->SetName("stabarMain");
  stabarMain->SetParent(this);
  stabarMain->SetBounds(0, 0, 800, 22);
  stabarMain->SetAlign(alBottom);
  struct PanelForm { const char* text; int width; TAlignment alignment; };
  // The panel indices follow the StatusPanel constants: 0 hint, 1 mark time, 2 count, 3 total
  // time, 5 clock; panel 4 has no constant and starts empty.
  const PanelForm panels[] = {{"Ready", 250, taLeftJustify}, {"Time", 80, taCenter},
                              {"Times", 80, taCenter},       {"TotalTime", 80, taCenter},
                              {"", 80, taCenter},            {"Date", 50, taLeftJustify}};
  for (const PanelForm& p : panels) {
    TStatusPanel* panel = stabarMain->Panels->Add();
    panel->SetText(p.text);
    panel->SetWidth(p.width);
    panel->SetAlignment(p.alignment);
  }
}

void TMainForm::BuildCanvas() {
  scrboxLayerPaint = new TScrollBox(this);
  scrboxLayerPaint->SetName("scrboxLayerPaint");
  scrboxLayerPaint->SetParent(this);
  scrboxLayerPaint->SetAlign(alClient);
  pboxLayer = new TPaintBox(this);
  pboxLayer->SetName("pboxLayer");
  pboxLayer->SetParent(scrboxLayerPaint);
  pboxLayer->SetBounds(0, 0, 400, 400);
  pboxLayer->SetPopupMenu(popmGraph);
  // Made after pboxLayer and owned by the form; the view paints on the box's canvas.
  LayerView = new PaintBoxView(this, pboxLayer);
  // The canvas has the keys from the start: Del and Ctrl+A act on the drawing, not on the
  // first text field of the project panel.
  SetActiveControl(scrboxLayerPaint);

  // Each timer starts disabled, so none fires before start-up enables it; the intervals are in
  // milliseconds.
  auto timer = [this](const char* name, unsigned interval) {
    auto* t = new TTimer(this);
    t->SetName(name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    return t;
  };
  timSystem = timer("timSystem", 100);
  timSleep = timer("timSleep", 500);
  timProcess = timer("timProcess", 1000);
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName("OpenDialog");
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName("SaveDialog");
  ImglstPaintDown = new TImageList(this);
  ImglstPaintDown->SetName("ImglstPaintDown");
}

// Null when no component has that name, or when the one that does is not a menu item.
TMenuItem* TMainForm::MenuItem(const AnsiString& name) const {
  return dynamic_cast<TMenuItem*>(FindComponent(name));
}

// Null when the name is absent or names a control that is not a speed button, such as a panel.
TSpeedButton* TMainForm::Button(const AnsiString& name) const {
  return dynamic_cast<TSpeedButton*>(FindComponent(name));
}
