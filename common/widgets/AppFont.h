#pragma once

// The programs' application font: "微软雅黑" at 10 points. Where that family
// is missing, WenQuanYi Micro Hei draws the Chinese texts.
void SetApplicationFont();
