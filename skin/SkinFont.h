#pragma once

#include <QFont>

// The skin's font: "微软雅黑" where installed, else the CJK faces Linux desktops ship.
// Windows' "height −12" is a 12-pixel character height.
QFont SkinFont(int weight = 400, bool underline = false);
