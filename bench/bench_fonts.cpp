// The fonts converted into the program folder's Fonts at build time: a line of 100 Chinese
// characters in "宋体.znf" laid out through the stroke-text code.
#include <benchmark/benchmark.h>

#include <string>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/object_data.h"
#include "textgeom/text_object.h"

namespace {

// 100 different GB2312 characters (GBK bytes), one line.
std::string ChineseLine() {
  const std::string pool =
      "激光标刻控制系统中文字体测试打标参数调整文件编辑绘图更改视图选项标记帮助新建打开保存"
      "另存为导入退出剪切复制粘贴删除全选取消选择直线圆弧方框刻线弧排条形码自动增量时间日期"
      "分布阵列偏移旋转属性尺寸位置分解合并对齐居中放大缩小全图局部显示刷新自由移动循环面板"
      "使用脚踏开关计数器清零光学校正激活用户常用项目初始化停止范围定位预览关于";
  std::string line;
  for (std::size_t i = 0; line.size() < 200; i += 2) {
    const std::string c = pool.substr(i, 2);
    if (line.find(c) == std::string::npos) line += c;
  }
  return line;
}

void BM_ChineseStrokeLine(benchmark::State& state) {
  ExePath = BREVIX_FONTS_PROGRAM_FOLDER "/";
  FieldWidthUm = 2000000000;  // one line, no wrap
  CObjectData object;
  object.FontName = "宋体.znf";
  object.TextHeight = 10;
  const std::string line = ChineseLine();
  for (auto _ : state) {
    object.ClearSegments();
    MakeText(&object, line, 0);
    benchmark::DoNotOptimize(object.SegmentCount);
  }
  state.counters["curves"] = object.SegmentCount;
  if (object.SegmentCount == 0) state.SkipWithError("宋体.znf missing from the program folder");
}
BENCHMARK(BM_ChineseStrokeLine)->Unit(benchmark::kMillisecond);

}  // namespace
