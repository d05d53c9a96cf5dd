/*
 * Builds the skin's 12-pixel font with a chosen weight and underline, trying the listed CJK
 * families in order.
 */
#include "SkinFont.h"

#include <QStringList>

QFont SkinFont(int weight, bool underline) {
    QFont font;
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    // Clamped to 1–1000, the range QFont::Weight accepts.
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    font.setUnderline(underline);
    return font;
}
