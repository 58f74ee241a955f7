#pragma once
// Embedded pictures the UI kit draws itself.

namespace WidgetResources {
inline constexpr const char* kStripArrow = ":/resources/images/arrow_left.png";
inline constexpr const char* kScrollLeft = ":/Resources/arrowLeft.png";
inline constexpr const char* kScrollRight = ":/Resources/arrowRight.png";
} // namespace WidgetResources
